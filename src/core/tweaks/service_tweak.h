#pragma once

#include "core/engine/base_tweak.h"

#include <QStringList>

#include <utility>

/// A Windows service whose start type is changed through the sc tool, and
/// which is stopped or started with it. Keeps no state: the system is the state.
class ServiceTweak final : public BaseTweak
{
public:
    ServiceTweak(TweakMeta meta, QString service_name, QString desired_start_type = QStringLiteral("disabled"),
                 QString desired_state = QStringLiteral("stopped"));

    TweakStatus get_current_state() const override;
    /// "service" -> the name; "query" -> the trimmed sc qc output, or "unknown".
    RawValues get_current_values() const override;
    TweakResult apply() const override;
    /// Sets the start type back to the one recorded in original_values (a
    /// backup of this machine), else to Windows' own for the service, else to
    /// manual (demand).
    TweakResult restore(const std::optional<RawValues> &original_values) const override;

    bool writes_values() const override { return true; }
    /// The start type, under ServiceHive.
    QList<ValueKey> value_keys() const override;
    /// desired_start(), as sc qc reads it back.
    QList<StoredValue> target_values() const override;
    /// What sc qc answered before (get_current_values()).
    RawValues value_backup(const QList<StoredValue> &before, QHash<QString, quint32> *types) const override;
    /// Stops or starts the service, as desired_state says.
    void after_values_written() const override;
    /// "Service 'NAME' configured successfully."
    QString applied_message() const override;
    std::optional<ServiceSetting> service_setting() const override;

    /// Runs sc with these arguments (30 s): (exit code was 0, standard output
    /// followed by standard error, trimmed), or (false, the failure's text).
    static std::pair<bool, QString> run_sc(const QStringList &args);

    /// The start type as sc config takes it ("boot", "system", "auto",
    /// "delayed-auto", "demand", "disabled"), read through sc qc; empty when unknown.
    static QString current_start(const QString &service_name);
    /// Sets the start type (a word of current_start); (ok, sc's answer).
    static std::pair<bool, QString> set_start(const QString &service_name, const QString &start);
    /// The start word apply sets.
    QString desired_start() const;
    /// The start word in the output of sc qc; empty when there is none.
    static QString start_word(const QString &query_output);

    const QString service_name;
    const QString desired_start_type; // "auto", "manual" or "disabled"
    const QString desired_state;      // "stopped" stops the service; anything else starts it
};
