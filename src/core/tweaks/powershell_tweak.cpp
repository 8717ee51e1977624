#include "core/tweaks/powershell_tweak.h"

#include "platform/powershell_block_run.h"
#include "platform/process_runner.h"

#include <tuple>

namespace {

constexpr int PowerShellLimitMs = 60000;

QString quoted(const QString &answer)
{
    return answer.isEmpty() ? QStringLiteral("nothing") : QLatin1Char('"') + answer + QLatin1Char('"');
}

struct Part
{
    bool ok = false;
    QString text;
};

// The parts after each marker line, in order.
QList<Part> parts_after(const QString &output, const QString &marker)
{
    QList<Part> parts;
    const QString head = marker + u' ';
    qsizetype at = output.indexOf(head);
    while (at >= 0) {
        const qsizetype word = at + head.size();
        const qsizetype next = output.indexOf(head, word);
        const QString body = output.mid(word, next < 0 ? -1 : next - word);
        const qsizetype line_end = body.indexOf(u'\n');
        const QString status = body.left(line_end < 0 ? body.size() : line_end).trimmed();
        parts.append({status == QLatin1String("OK"), line_end < 0 ? QString() : body.mid(line_end + 1).trimmed()});
        at = next;
    }
    return parts;
}

QString powershell_name() { return QStringLiteral("powershell"); }

QStringList powershell_options()
{
    return {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"), QStringLiteral("-Command")};
}

// (exit code was 0, the trimmed output, or the trimmed error output when the output is empty), or (false, why).
std::pair<bool, QString> answer_of(const platform::ProcessResult &r)
{
    if (r.outcome != platform::ProcessResult::Outcome::Finished)
        return {false, r.error_text};
    QString answer = r.output.trimmed();
    if (answer.isEmpty())
        answer = r.error_output.trimmed();
    return {r.exit_code == 0, answer.isEmpty() ? r.error_text : answer};
}

} // namespace

const QString PowerShellTweak::StepMarker = QStringLiteral("@@TOVIK-STEP");
const QString PowerShellTweak::CheckMarker = QStringLiteral("@@TOVIK-CHECK");

QString PowerShellTweak::single_quoted(const QString &text)
{
    // Inside '...' only the single quotes (four characters) are special: each doubled stands for itself.
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\'' || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A) || c == QChar(0x201B))
            out += c;
        out += c;
    }
    return out;
}

QString PowerShellTweak::checked_script(const QString &step, const QString &check)
{
    return QStringLiteral("$tovikBlock = [ScriptBlock]::Create('%1')\n").arg(single_quoted(step)) + platform::block_run_script()
           + platform::block_marker_line(StepMarker)
           + QStringLiteral("$tovikBlock = [ScriptBlock]::Create('%1')\n").arg(single_quoted(check)) + platform::block_run_script()
           + platform::block_marker_line(CheckMarker);
}

QString PowerShellTweak::checks_script(const QStringList &checks)
{
    QStringList blocks;
    for (const QString &check : checks)
        blocks.append(QStringLiteral("[ScriptBlock]::Create('%1')").arg(single_quoted(check)));
    return platform::checks_script(blocks);
}

PowerShellTweak::Checked PowerShellTweak::run_checked(const QString &step, const QString &check)
{
    Checked run;
    const QStringList options{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
                              QStringLiteral("-Command")};
    const platform::ProcessResult r =
        platform::run_tool(QStringLiteral("powershell"), options + QStringList{checked_script(step, check)},
                           PowerShellLimitMs);
    if (r.outcome != platform::ProcessResult::Outcome::Finished) {
        // Named as the step it ran, not the frame around it.
        const QString powershell = QStringLiteral("powershell");
        run.answer = QString(r.error_text)
                         .replace(platform::describe_command(powershell, options + QStringList{checked_script(step, check)}),
                                  platform::describe_command(powershell, options + QStringList{step}));
        return run;
    }
    const QString output = r.output + u'\n' + r.error_output;
    const QList<Part> steps = parts_after(output, StepMarker);
    if (steps.isEmpty()) {
        // The step ended the process (or it printed nothing that can be read): its exit code is its answer.
        QString answer = r.output.trimmed();
        if (answer.isEmpty())
            answer = r.error_output.trimmed();
        run.ok = r.exit_code == 0;
        run.answer = answer.isEmpty() ? r.error_text : answer;
        if (!run.ok)
            return run;
    } else {
        const QString step_part = output.left(output.indexOf(CheckMarker + u' '));
        const QList<Part> own = parts_after(step_part, StepMarker);
        run.ok = own.first().ok;
        run.answer = own.first().text;
    }
    const QList<Part> checks = parts_after(output, CheckMarker);
    if (!checks.isEmpty()) {
        run.checked = checks.first().ok;
        run.check_answer = checks.first().text;
        run.check_ran = true;
    } else if (!check.isEmpty()) {
        const platform::ProcessResult alone = platform::run_tool(powershell_name(), powershell_options() + QStringList{check},
                                                                 PowerShellLimitMs);
        const auto [ok, answer] = answer_of(alone);
        run.checked = ok;
        run.check_answer = answer;
        run.check_ran = alone.outcome == platform::ProcessResult::Outcome::Finished;
    }
    return run;
}

QList<PowerShellTweak::CheckRun> PowerShellTweak::run_checks(const QStringList &checks)
{
    QList<CheckRun> runs(checks.size());
    const auto alone = [&](qsizetype i) {
        const platform::ProcessResult r =
            platform::run_tool(powershell_name(), powershell_options() + QStringList{checks.at(i)}, PowerShellLimitMs);
        const auto [ok, answer] = answer_of(r);
        runs[i] = {r.outcome == platform::ProcessResult::Outcome::Finished, ok, answer};
    };
    QList<qsizetype> pending;
    for (qsizetype i = 0; i < checks.size(); ++i)
        pending.append(i);
    while (!pending.isEmpty()) {
        QStringList round;
        for (const qsizetype i : std::as_const(pending))
            round.append(checks.at(i));
        const QStringList arguments = powershell_options() + QStringList{checks_script(round)};
        const platform::ProcessResult r = platform::run_tool(powershell_name(), arguments, PowerShellLimitMs);
        if (r.outcome == platform::ProcessResult::Outcome::FailedToStart) {
            for (const qsizetype i : std::as_const(pending))
                runs[i] = {false, false, r.error_text};
            break;
        }
        // Each numbered marker line ("@@TOVIK-CHECK#3 OK"), and what follows it up to the next one.
        const QStringList lines = (r.output + u'\n' + r.error_output).split(u'\n');
        QList<bool> answered(round.size(), false);
        bool any = false;
        qsizetype current = -1;
        bool ok = false;
        QStringList text;
        const auto take = [&] {
            if (current < 0 || current >= round.size() || answered[current])
                return;
            answered[current] = true;
            any = true;
            runs[pending[current]] = {true, ok, text.join(u'\n').trimmed()};
        };
        const QString head = QStringLiteral("@@TOVIK-CHECK#");
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(head)) {
                const qsizetype space = line.indexOf(u' ');
                bool number = false;
                const qsizetype at = line.mid(head.size(), space < 0 ? -1 : space - head.size()).toLongLong(&number);
                const QString word = space < 0 ? QString() : line.mid(space + 1);
                if (number && (word == QLatin1String("OK") || word == QLatin1String("FAILED"))) {
                    take();
                    current = at;
                    ok = word == QLatin1String("OK");
                    text.clear();
                    continue;
                }
            }
            if (current >= 0)
                text.append(raw);
        }
        take();
        const qsizetype stopped = answered.indexOf(false);
        if (stopped < 0)
            break;
        QList<qsizetype> rest;
        for (qsizetype place = stopped + 1; place < round.size(); ++place)
            if (!answered[place])
                rest.append(pending[place]);
        if (!any) {
            // No check answered (a PowerShell that prints nothing, or one stopped before
            // the first answer): which one is to blame cannot be told, so each is asked alone.
            for (qsizetype place = stopped; place < round.size(); ++place)
                alone(pending[place]);
            break;
        }
        if (r.outcome == platform::ProcessResult::Outcome::Finished) {
            alone(pending[stopped]); // it ended the process: its own exit code and output are its answer
        } else {
            runs[pending[stopped]] = {false, false,
                                      QStringLiteral("The check did not finish within %1 s and was stopped.")
                                          .arg(PowerShellLimitMs / 1000)};
        }
        pending = rest;
    }
    return runs;
}

PowerShellTweak::PowerShellTweak(TweakMeta meta, QString apply_script, QString restore_script,
                                 QString state_check_script, QString applied_indicator)
    : BaseTweak(std::move(meta))
    , apply_script(std::move(apply_script))
    , restore_script(std::move(restore_script))
    , state_check_script(std::move(state_check_script))
    , applied_indicator(std::move(applied_indicator))
{
}

std::pair<bool, QString> PowerShellTweak::run_ps(const QString &script)
{
    return answer_of(platform::run_tool(powershell_name(), powershell_options() + QStringList{script}, PowerShellLimitMs));
}

TweakStatus PowerShellTweak::get_current_state() const
{
    if (state_check_script.isEmpty())
        return TweakStatus::UNKNOWN;
    const auto [ok, answer] = run_ps(state_check_script);
    return ok && answer.contains(applied_indicator) ? TweakStatus::APPLIED : TweakStatus::DEFAULT;
}

RawValues PowerShellTweak::get_current_values() const
{
    if (state_check_script.isEmpty())
        return {};
    const auto [ok, answer] = run_ps(state_check_script);
    return {{QStringLiteral("state"), ok ? answer : QStringLiteral("unknown")}};
}

TweakStatus PowerShellTweak::state_in(const RawValues &values) const
{
    if (state_check_script.isEmpty())
        return TweakStatus::UNKNOWN;
    for (const auto &[key, value] : values)
        if (key == QLatin1String("state"))
            return value.toString() != QLatin1String("unknown") && value.toString().contains(applied_indicator)
                       ? TweakStatus::APPLIED
                       : TweakStatus::DEFAULT;
    return TweakStatus::DEFAULT;
}

std::optional<QString> PowerShellTweak::unconfirmed(const Checked &run, TweakStatus expected, const QString &what) const
{
    if (state_check_script.isEmpty())
        return std::nullopt;
    // A script that ends well has not necessarily changed anything; no answer
    // from the check is no evidence either way.
    if (run.checked && !run.check_answer.isEmpty()
        && run.check_answer.contains(applied_indicator) == (expected == TweakStatus::APPLIED))
        return std::nullopt;
    return QStringLiteral("the script ended without error, but the check afterwards does not show %1 (it answered %2).")
        .arg(what, quoted(run.check_answer));
}

std::optional<TweakStatus> PowerShellTweak::state_after(const Checked &run) const
{
    if (!run.check_ran)
        return std::nullopt;
    return run.checked && run.check_answer.contains(applied_indicator) ? TweakStatus::APPLIED : TweakStatus::DEFAULT;
}

TweakResult PowerShellTweak::apply() const
{
    return apply_from(get_current_values());
}

TweakResult PowerShellTweak::apply_from(RawValues originals) const
{
    const Checked run = state_check_script.isEmpty() ? Checked{} : run_checked(apply_script, state_check_script);
    Checked alone = run;
    if (state_check_script.isEmpty())
        std::tie(alone.ok, alone.answer) = run_ps(apply_script);
    const auto with_state = [&](TweakResult result) {
        result.state_after = state_after(alone);
        return result;
    };
    if (!alone.ok)
        return with_state(TweakResult(false, QStringLiteral("Apply failed: ") + alone.answer, QString(), false,
                                      std::move(originals)));
    if (const auto doubt = unconfirmed(alone, TweakStatus::APPLIED, QStringLiteral("the change")))
        return with_state(
            TweakResult(false, QStringLiteral("Apply failed: ") + *doubt, alone.answer, false, std::move(originals)));
    return with_state(TweakResult(true, QStringLiteral("'%1' applied.").arg(meta.name), alone.answer,
                                  meta.restart_required, std::move(originals)));
}

TweakResult PowerShellTweak::restore(const std::optional<RawValues> &) const
{
    if (restore_script.isEmpty())
        return TweakResult(false, QStringLiteral("No restore script defined for this tweak."));
    Checked run;
    if (state_check_script.isEmpty())
        std::tie(run.ok, run.answer) = run_ps(restore_script);
    else
        run = run_checked(restore_script, state_check_script);
    TweakResult result = !run.ok ? TweakResult(false, QStringLiteral("Restore failed: ") + run.answer)
                                 : TweakResult(true, QStringLiteral("'%1' restored.").arg(meta.name), run.answer);
    if (run.ok)
        if (const auto doubt = unconfirmed(run, TweakStatus::DEFAULT, QStringLiteral("the original state")))
            result = TweakResult(false, QStringLiteral("Restore failed: ") + *doubt, run.answer);
    result.state_after = state_after(run);
    return result;
}

TweakResult PowerShellTweak::restore_from_backup(const BackupRead &) const
{
    return restore(std::nullopt);
}

std::optional<TweakScripts> PowerShellTweak::scripts() const
{
    return TweakScripts{apply_script, restore_script, state_check_script, applied_indicator};
}
