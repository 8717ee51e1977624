#include "core/engine/base_tweak.h"

#include "core/journal/journal_types.h"
#include "core/tweaks/registry_value.h"

QList<ValueKey> BaseTweak::value_keys() const
{
    return {};
}

QList<StoredValue> BaseTweak::target_values() const
{
    return {};
}

RawValues BaseTweak::value_backup(const QList<StoredValue> &before, QHash<QString, quint32> *types) const
{
    RawValues original;
    const QList<ValueKey> keys = value_keys();
    for (qsizetype i = 0; i < keys.size() && i < before.size(); ++i) {
        set_raw_value(original, keys[i].text(), before[i].present ? before[i].data : QVariant());
        if (before[i].present)
            types->insert(keys[i].text(), before[i].type);
    }
    return original;
}

QString BaseTweak::applied_message() const
{
    return u'\'' + meta.name + QStringLiteral("' applied successfully.");
}

TweakResult BaseTweak::apply_from(RawValues) const
{
    return apply();
}

TweakStatus BaseTweak::state_in(const RawValues &) const
{
    return TweakStatus::UNKNOWN;
}

TweakResult BaseTweak::restore_from_backup(const BackupRead &newest) const
{
    QHash<QString, quint32> types;
    return restore(newest(&types));
}

QList<RegistryValue> BaseTweak::registry_values() const
{
    return {};
}

QList<RegistryValue> BaseTweak::registry_defaults() const
{
    return {};
}
