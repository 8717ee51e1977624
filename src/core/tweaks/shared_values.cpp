#include "core/tweaks/shared_values.h"

#include "core/tweaks/registry_tweak.h"
#include "platform/registry_names.h"

#include <QSet>

#include <algorithm>

namespace {

QString folded_key(const RegistryValue &value)
{
    return platform::canonical_hive(value.hive) + u'\\' + platform::registry_fold(value.path) + u'\\'
           + platform::registry_fold(value.name);
}

} // namespace

SharedValues::SharedValues(const QList<TweakPtr> &tweaks)
{
    for (int i = 0; i < tweaks.size(); ++i) {
        const auto *registry = dynamic_cast<const RegistryTweak *>(tweaks.at(i).get());
        if (!registry)
            continue;
        const QString &id = registry->meta.id;
        m_position.insert(id, i);
        for (const RegistryValue &value : registry->values_to_set) {
            const QString key = folded_key(value);
            QStringList &ids = m_ids_by_value[key];
            if (!ids.contains(id))
                ids.append(id);
            m_values_by_id[id].append(key);
        }
    }
}

QStringList SharedValues::sharing_with(const QString &tweak_id) const
{
    QSet<QString> seen{tweak_id};
    QStringList out;
    for (const QString &key : m_values_by_id.value(tweak_id)) {
        for (const QString &id : m_ids_by_value.value(key)) {
            if (!seen.contains(id)) {
                seen.insert(id);
                out.append(id);
            }
        }
    }
    std::sort(out.begin(), out.end(),
              [this](const QString &a, const QString &b) { return m_position.value(a) < m_position.value(b); });
    return out;
}
