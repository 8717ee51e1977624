#include "core/tweaks/shared_values.h"

#include "core/tweaks/powershell_tweak.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/registry_names.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

QString folded_key(const RegistryValue &value)
{
    return platform::canonical_hive(value.hive) + u'\\' + platform::registry_fold(value.path) + u'\\'
           + platform::registry_fold(value.name);
}

// A script changes what its first command and that command's first argument
// name ("powercfg /setactive", "Disable-MMAgent -MemoryCompression"): the
// catalog's scripts for one setting all begin alike.
QString script_key(const PowerShellTweak &script)
{
    const QString first = script.apply_script.trimmed().section(QRegularExpression(QStringLiteral("[;\n]")), 0, 0);
    const QStringList words = first.simplified().split(u' ');
    return QStringLiteral("SCRIPT\\") + platform::registry_fold(words.mid(0, 2).join(u' '));
}

QStringList keys_of(const BaseTweak &tweak)
{
    QStringList keys;
    if (const auto *registry = dynamic_cast<const RegistryTweak *>(&tweak)) {
        for (const RegistryValue &value : registry->values_to_set)
            keys.append(folded_key(value));
    } else if (const auto *script = dynamic_cast<const PowerShellTweak *>(&tweak)) {
        keys.append(script_key(*script));
    }
    return keys;
}

} // namespace

SharedValues::SharedValues(const QList<TweakPtr> &tweaks)
{
    for (int i = 0; i < tweaks.size(); ++i) {
        const QString &id = tweaks.at(i)->meta.id;
        m_position.insert(id, i);
        for (const QString &key : keys_of(*tweaks.at(i))) {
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
