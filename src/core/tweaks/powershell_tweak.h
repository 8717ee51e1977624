#pragma once

#include "core/engine/base_tweak.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

/// A change made by a Windows PowerShell script, undone by a second one, with a
/// third whose output tells the state. Keeps no state: every call starts one
/// process; a change and the check that confirms it run in the same one.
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
    /// apply() with the values read before it (get_current_values()); one process.
    TweakResult apply_from(RawValues originals) const override;
    /// The state get_current_values() showed.
    TweakStatus state_in(const RawValues &values) const override;
    /// restore(): a script keeps no value backup.
    TweakResult restore_from_backup(const BackupRead &newest) const override;
    std::optional<TweakScripts> scripts() const override;
    /// Runs the restore script, then (with a check script) the check: success
    /// only when the check answers without the indicator. The argument is not used.
    TweakResult restore(const std::optional<RawValues> &original_values) const override;

    /// Runs the script as one -Command argument (60 s): (exit code was 0, the
    /// trimmed standard output, or the trimmed standard error when the output
    /// is empty), or (false, the failure's text).
    static std::pair<bool, QString> run_ps(const QString &script);

    /// What one run of a step followed by its check printed.
    struct Checked
    {
        bool ok = false;         // the step ended without error
        QString answer;          // what the step printed (or why it failed)
        bool checked = false;    // the check ran and ended without error
        QString check_answer;    // what the check printed
        bool check_ran = false;  // the check was run to its end, with or without error
    };
    /// One process: the step, then the check, each as a script block of its
    /// own; what each printed comes back after a marker line. A step that ends
    /// the process itself (exit) leaves no markers: its own exit code and
    /// output count, and the check runs in a second process.
    static Checked run_checked(const QString &step, const QString &check);
    /// The script run_checked runs.
    static QString checked_script(const QString &step, const QString &check);
    /// The text as the content of a single-quoted PowerShell string.
    static QString single_quoted(const QString &text);

    /// One check's end in a run of several.
    struct CheckRun
    {
        bool ran = false; // it ran to its end (false: it hung, or PowerShell could not start)
        bool ok = false;  // it ended without error
        QString answer;   // what it printed, or why it did not run to its end
    };
    /// The check scripts of several tweaks in one process; the answers in the
    /// same order. Each answer is its own check's: a check that ends the
    /// process is asked again alone, one that hangs is stopped and answers for
    /// itself alone (ran false), and the checks after it run in a new process.
    static QList<CheckRun> run_checks(const QStringList &checks);
    static QString checks_script(const QStringList &checks);

    static const QString StepMarker;
    static const QString CheckMarker;

private:
    /// Nothing when there is no check script or the check confirms expected;
    /// otherwise why the outcome is not confirmed (what: what it should show).
    std::optional<QString> unconfirmed(const Checked &run, TweakStatus expected, const QString &what) const;
    /// The state the run's check read, as get_current_state() tells it; nothing when the check did not run.
    std::optional<TweakStatus> state_after(const Checked &run) const;

public:
    const QString apply_script;
    const QString restore_script;     // empty: the tweak cannot be restored
    const QString state_check_script; // empty: the state is unknown
    const QString applied_indicator;
};
