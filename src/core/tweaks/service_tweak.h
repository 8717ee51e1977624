#pragma once

#include "core/engine/base_tweak.h"

#include <utility>

/// A Windows service whose start type is changed through the platform's service
/// manager, and which is then stopped or started. Keeps no state: the system is
/// the state.
class ServiceTweak final : public BaseTweak
{
public:
    ServiceTweak(TweakMeta meta, QString service_name, QString desired_start_type = QStringLiteral("disabled"),
                 QString desired_state = QStringLiteral("stopped"));

    TweakStatus get_current_state() const override;
    /// "service" -> the name; "start_type" -> the start type as current_start
    /// names it, or "unknown".
    RawValues get_current_values() const override;
    TweakResult apply() const override;
    /// Sets the start type back to the one recorded in original_values (a
    /// backup of this machine), else to Windows' own for the service, else to
    /// manual (demand).
    TweakResult restore(const std::optional<RawValues> &original_values) const override;

    bool writes_values() const override { return true; }
    /// The start type, under ServiceHive.
    QList<ValueKey> value_keys() const override;
    /// desired_start(), as current_start reads it back.
    QList<StoredValue> target_values() const override;
    /// What get_current_values() read before.
    RawValues value_backup(const QList<StoredValue> &before, QHash<QString, quint32> *types) const override;
    /// take_desired_state().
    void after_values_written() const override;
    /// "Service 'NAME' configured successfully."
    QString applied_message() const override;
    std::optional<ServiceSetting> service_setting() const override;

    /// The start type in the words "sc config" takes ("boot", "system", "auto",
    /// "delayed-auto", "demand", "disabled"); empty when it cannot be read.
    static QString current_start(const QString &service_name);
    /// Sets the start type (a word of current_start): (the service manager
    /// took it, the failure's text otherwise). The caller reads it back.
    static std::pair<bool, QString> set_start(const QString &service_name, const QString &start);
    /// set_start, then the start type read back: true only when the service holds it.
    static std::pair<bool, QString> set_confirmed(const QString &service_name, const QString &start);
    /// The start word apply sets.
    QString desired_start() const;
    /// Stops the service, or starts it, as desired_state asks; what the service
    /// manager answers is logged, not reported: the start type is the change.
    void take_desired_state() const;

    const QString service_name;
    const QString desired_start_type; // "auto", "manual" or "disabled"
    const QString desired_state;      // "stopped" stops the service; anything else starts it
};
