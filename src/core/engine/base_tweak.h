#pragma once

#include "core/engine/raw_values.h"
#include "core/engine/tweak_meta.h"
#include "core/engine/tweak_result.h"
#include "core/engine/tweak_status.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct RegistryValue;
struct StoredValue;
struct ValueKey;

/// The service whose start type a tweak sets, and the start type it sets
/// ("auto", "manual" or "disabled").
struct ServiceSetting
{
    QString service;
    QString start_type;
};

/// The scripts of a tweak that a script changes: the change, its undo (empty:
/// none), the check (empty: the state is unknown) and what the check prints
/// when the change is in place.
struct TweakScripts
{
    QString apply;
    QString restore;
    QString check;
    QString applied_indicator;
};

/// One small, reversible change to the system. Created once by the catalog,
/// immutable afterwards; the state is read from the system at every call.
///
/// Callers never ask which kind of tweak they hold: what a kind changes and
/// how the engine goes about it are answered by the virtual functions below.
/// A tweak that writes values (registry values, a service's start type) has
/// them backed up, journaled, written and read back one by one by the engine;
/// any other tweak changes the system through apply() and is known by its state.
class BaseTweak
{
public:
    /// The newest readable value backup of a tweak, with the registry types it kept.
    using BackupRead = std::function<std::optional<RawValues>(QHash<QString, quint32> *types)>;

    explicit BaseTweak(TweakMeta meta) : meta(std::move(meta)) {}
    virtual ~BaseTweak() = default;

    BaseTweak(const BaseTweak &) = delete;
    BaseTweak &operator=(const BaseTweak &) = delete;

    /// The state of the tweak on this system now.
    virtual TweakStatus get_current_state() const = 0;
    /// The current values apply would overwrite, for the backup.
    virtual RawValues get_current_values() const = 0;
    virtual TweakResult apply() const = 0;
    /// Returns to original_values, or to the kind's fallback without them.
    virtual TweakResult restore(const std::optional<RawValues> &original_values) const = 0;
    virtual bool is_available() const { return true; }

    // The values the engine writes itself.

    /// Whether the engine writes value_keys() itself instead of calling apply().
    virtual bool writes_values() const { return false; }
    /// The values the tweak changes, as the journal names them.
    virtual QList<ValueKey> value_keys() const;
    /// What apply leaves in each of value_keys(), in that order, in the form a
    /// read gives back; throws RegistryDataError for data of the wrong form.
    virtual QList<StoredValue> target_values() const;
    /// The value backup of an apply, from what value_keys() held before it: by
    /// key text, with the registry type of each present value in types.
    virtual RawValues value_backup(const QList<StoredValue> &before, QHash<QString, quint32> *types) const;
    /// What follows once every value is written and read back (a service is
    /// stopped or started).
    virtual void after_values_written() const {}
    /// The message of an apply whose values were all written and read back.
    virtual QString applied_message() const;

    // A tweak that applies itself.

    /// apply(), given what get_current_values() read just before.
    virtual TweakResult apply_from(RawValues originals) const;
    /// The state get_current_values() showed; UNKNOWN when they do not tell.
    virtual TweakStatus state_in(const RawValues &values) const;
    /// Restores from the newest value backup, read through newest when the kind
    /// uses backups at all.
    virtual TweakResult restore_from_backup(const BackupRead &newest) const;

    // What the tweak changes, for plans, exports and shared values.

    /// The registry values it sets (empty for a tweak of another kind), and the
    /// defaults it goes back to without a backup.
    virtual QList<RegistryValue> registry_values() const;
    virtual QList<RegistryValue> registry_defaults() const;
    /// The service and start type it sets, if it sets one.
    virtual std::optional<ServiceSetting> service_setting() const { return std::nullopt; }
    /// Its scripts, if a script makes its change.
    virtual std::optional<TweakScripts> scripts() const { return std::nullopt; }
    /// Whether asking for its state may start a child process (a registry read does not).
    virtual bool state_check_starts_process() const { return true; }

    const TweakMeta meta;
};

using TweakPtr = std::shared_ptr<BaseTweak>;
