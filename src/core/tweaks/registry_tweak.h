#pragma once

#include "core/engine/base_tweak.h"
#include "core/tweaks/registry_value.h"

#include <QHash>
#include <QList>

#include <optional>

/// A tweak that sets registry values. Its state comes from the first value
/// alone; restore writes back a backup's values or else the default values.
class RegistryTweak final : public BaseTweak
{
public:
    RegistryTweak(TweakMeta meta, QList<RegistryValue> values_to_set, QList<RegistryValue> default_values = {});

    TweakStatus get_current_state() const override;
    /// Value key text -> data read now (null when unreadable), in values_to_set order.
    RawValues get_current_values() const override;
    TweakResult apply() const override;
    /// Only entries naming a value of values_to_set are written back; others
    /// are skipped with a warning (a backup file is outside input).
    TweakResult restore(const std::optional<RawValues> &original_values) const override;

    bool writes_values() const override { return true; }
    QList<ValueKey> value_keys() const override;
    QList<StoredValue> target_values() const override;
    /// restore_typed with the newest backup and its types.
    TweakResult restore_from_backup(const BackupRead &newest) const override;
    QList<RegistryValue> registry_values() const override { return values_to_set; }
    QList<RegistryValue> registry_defaults() const override { return default_values; }
    bool state_check_starts_process() const override { return false; }

    /// restore with the registry type of each key where the backup kept it.
    TweakResult restore_typed(const std::optional<RawValues> &original_values,
                              const QHash<QString, quint32> &types) const;
    /// A backup's data in the form of the first type it fits: the stored type,
    /// the current value's type, the tweak's own type.
    static std::optional<platform::RegistryData> typed_backup_data(const QVariant &data, quint32 stored_type,
                                                                   const std::optional<platform::RegistryData> &current,
                                                                   quint32 tweak_type);

    const QList<RegistryValue> values_to_set;
    const QList<RegistryValue> default_values;

private:
    const RegistryValue *_value_for(const QString &hive, const QString &path, const QString &name) const;
};
