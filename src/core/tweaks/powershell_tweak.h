#pragma once

#include "core/engine/base_tweak.h"

#include <optional>
#include <utility>

/// A change made by a Windows PowerShell script, undone by a second one, with a
/// third whose output tells the state. Keeps no state: every call starts a process.
class PowerShellTweak final : public BaseTweak
{
public:
    PowerShellTweak(TweakMeta meta, QString apply_script, QString restore_script = QString(),
                    QString state_check_script = QString(), QString applied_indicator = QStringLiteral("APPLIED"));

    /// UNKNOWN without a check script; APPLIED when the check exits with 0 and its
    /// answer contains applied_indicator; DEFAULT otherwise (a failed check too).
    TweakStatus get_current_state() const override;
    /// "state" -> the check's answer, or "unknown"; empty without a check script.
    RawValues get_current_values() const override;
    /// Runs the script, then (with a check script) the check: success only when
    /// the check then answers with the indicator.
    TweakResult apply() const override;
    /// Runs the restore script, then (with a check script) the check: success
    /// only when the check answers without the indicator. The argument is not used.
    TweakResult restore(const std::optional<RawValues> &original_values) const override;

    /// Runs the script as one -Command argument (60 s): (exit code was 0, the
    /// trimmed standard output, or the trimmed standard error when the output
    /// is empty), or (false, the failure's text).
    static std::pair<bool, QString> _run_ps(const QString &script);

private:
    /// Nothing when there is no check script or the check confirms expected;
    /// otherwise why the outcome is not confirmed (what: what it should show).
    std::optional<QString> unconfirmed(TweakStatus expected, const QString &what) const;

public:
    const QString apply_script;
    const QString restore_script;     // empty: the tweak cannot be restored
    const QString state_check_script; // empty: the state is unknown
    const QString applied_indicator;
};
