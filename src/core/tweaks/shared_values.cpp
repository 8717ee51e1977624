#include "core/tweaks/shared_values.h"

#include "core/tweaks/registry_value.h"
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
QString script_key(const TweakScripts &script)
{
    const QString first = script.apply.trimmed().section(QRegularExpression(QStringLiteral("[;\n]")), 0, 0);
    const QStringList words = first.simplified().split(u' ');
    return QStringLiteral("SCRIPT\\") + platform::registry_fold(words.mid(0, 2).join(u' '));
}

QStringList keys_of(const BaseTweak &tweak)
{
    QStringList keys;
    for (const RegistryValue &value : tweak.registry_values())
        keys.append(folded_key(value));
    if (const std::optional<TweakScripts> script = tweak.scripts())
        keys.append(script_key(*script));
    return keys;
}

} // namespace

QString SharedValues::script_key(const BaseTweak &tweak)
{
    const std::optional<TweakScripts> script = tweak.scripts();
    return script ? ::script_key(*script) : QString();
}

SharedValues::SharedValues(const QList<TweakPtr> &tweaks)
{
    QHash<QString, QStringList> ids_by_value; // folded value key -> ids, in order
    QHash<QString, QStringList> values_by_id; // id -> folded value keys
    QHash<QString, int> position;              // id -> index in the list given
    for (int i = 0; i < tweaks.size(); ++i) {
        const QString &id = tweaks.at(i)->meta.id;
        position.insert(id, i);
        for (const QString &key : keys_of(*tweaks.at(i))) {
            QStringList &ids = ids_by_value[key];
            if (!ids.contains(id))
                ids.append(id);
            values_by_id[id].append(key);
        }
    }
    for (auto it = values_by_id.cbegin(); it != values_by_id.cend(); ++it) {
        QSet<QString> seen{it.key()};
        QStringList others;
        for (const QString &key : it.value()) {
            for (const QString &id : ids_by_value.value(key)) {
                if (!seen.contains(id)) {
                    seen.insert(id);
                    others.append(id);
                }
            }
        }
        if (others.isEmpty())
            continue;
        std::sort(others.begin(), others.end(),
                  [&position](const QString &a, const QString &b) { return position.value(a) < position.value(b); });
        m_sharing.insert(it.key(), others);
    }
}

QStringList SharedValues::sharing_with(const QString &tweak_id) const
{
    return m_sharing.value(tweak_id);
}
