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
    return QStringLiteral("foreach ($tovikBlock in @(\n") + blocks.join(QStringLiteral(",\n"))
           + QStringLiteral("\n)) {\n") + platform::block_run_script() + platform::block_marker_line(CheckMarker) + QStringLiteral("}\n");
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
    } else if (!check.isEmpty()) {
        const auto [ok, answer] = run_ps(check);
        run.checked = ok;
        run.check_answer = answer;
    }
    return run;
}

std::optional<QList<std::optional<QString>>> PowerShellTweak::run_checks(const QStringList &checks)
{
    if (checks.isEmpty())
        return QList<std::optional<QString>>();
    const platform::ProcessResult r = platform::run_tool(
        QStringLiteral("powershell"),
        {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
         QStringLiteral("-Command"), checks_script(checks)},
        PowerShellLimitMs);
    if (r.outcome != platform::ProcessResult::Outcome::Finished)
        return std::nullopt;
    const QList<Part> parts = parts_after(r.output + u'\n' + r.error_output, CheckMarker);
    if (parts.size() != checks.size())
        return std::nullopt; // a check ended the process: each is asked alone
    QList<std::optional<QString>> answers;
    for (const Part &part : parts)
        answers.append(part.ok && !part.text.isEmpty() ? std::optional<QString>(part.text) : std::nullopt);
    return answers;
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
    const platform::ProcessResult r = platform::run_tool(
        QStringLiteral("powershell"),
        {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
         QStringLiteral("-Command"), script},
        PowerShellLimitMs);
    if (r.outcome != platform::ProcessResult::Outcome::Finished)
        return {false, r.error_text};
    QString answer = r.output.trimmed();
    if (answer.isEmpty())
        answer = r.error_output.trimmed();
    return {r.exit_code == 0, answer.isEmpty() ? r.error_text : answer};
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
    if (!alone.ok)
        return TweakResult(false, QStringLiteral("Apply failed: ") + alone.answer, QString(), false, std::move(originals));
    if (const auto doubt = unconfirmed(alone, TweakStatus::APPLIED, QStringLiteral("the change")))
        return TweakResult(false, QStringLiteral("Apply failed: ") + *doubt, alone.answer, false, std::move(originals));
    return TweakResult(true, QStringLiteral("'%1' applied.").arg(meta.name), alone.answer, meta.restart_required,
                       std::move(originals));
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
    if (!run.ok)
        return TweakResult(false, QStringLiteral("Restore failed: ") + run.answer);
    if (const auto doubt = unconfirmed(run, TweakStatus::DEFAULT, QStringLiteral("the original state")))
        return TweakResult(false, QStringLiteral("Restore failed: ") + *doubt, run.answer);
    return TweakResult(true, QStringLiteral("'%1' restored.").arg(meta.name), run.answer);
}

TweakResult PowerShellTweak::restore_from_backup(const BackupRead &) const
{
    return restore(std::nullopt);
}

std::optional<TweakScripts> PowerShellTweak::scripts() const
{
    return TweakScripts{apply_script, restore_script, state_check_script, applied_indicator};
}
