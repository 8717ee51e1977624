#include "core/tweaks/powershell_tweak.h"

#include "platform/process_runner.h"

namespace {

constexpr int PowerShellLimitMs = 60000;

QString quoted(const QString &answer)
{
    return answer.isEmpty() ? QStringLiteral("nothing") : QLatin1Char('"') + answer + QLatin1Char('"');
}

} // namespace

PowerShellTweak::PowerShellTweak(TweakMeta meta, QString apply_script, QString restore_script,
                                 QString state_check_script, QString applied_indicator)
    : BaseTweak(std::move(meta))
    , apply_script(std::move(apply_script))
    , restore_script(std::move(restore_script))
    , state_check_script(std::move(state_check_script))
    , applied_indicator(std::move(applied_indicator))
{
}

std::pair<bool, QString> PowerShellTweak::_run_ps(const QString &script)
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
    const auto [ok, answer] = _run_ps(state_check_script);
    return ok && answer.contains(applied_indicator) ? TweakStatus::APPLIED : TweakStatus::DEFAULT;
}

RawValues PowerShellTweak::get_current_values() const
{
    if (state_check_script.isEmpty())
        return {};
    const auto [ok, answer] = _run_ps(state_check_script);
    return {{QStringLiteral("state"), ok ? answer : QStringLiteral("unknown")}};
}

std::optional<QString> PowerShellTweak::unconfirmed(TweakStatus expected, const QString &what) const
{
    if (state_check_script.isEmpty())
        return std::nullopt;
    // A script that ends well has not necessarily changed anything; no answer
    // from the check is no evidence either way.
    const auto [ok, answer] = _run_ps(state_check_script);
    if (ok && !answer.isEmpty() && answer.contains(applied_indicator) == (expected == TweakStatus::APPLIED))
        return std::nullopt;
    return QStringLiteral("the script ended without error, but the check afterwards does not show %1 (it answered %2).")
        .arg(what, quoted(answer));
}

TweakResult PowerShellTweak::apply() const
{
    RawValues originals = get_current_values();
    const auto [ok, answer] = _run_ps(apply_script);
    if (!ok)
        return TweakResult(false, QStringLiteral("Apply failed: ") + answer, QString(), false, std::move(originals));
    if (const auto doubt = unconfirmed(TweakStatus::APPLIED, QStringLiteral("the change")))
        return TweakResult(false, QStringLiteral("Apply failed: ") + *doubt, answer, false, std::move(originals));
    return TweakResult(true, QStringLiteral("'%1' applied.").arg(meta.name), answer, meta.restart_required,
                       std::move(originals));
}

TweakResult PowerShellTweak::restore(const std::optional<RawValues> &) const
{
    if (restore_script.isEmpty())
        return TweakResult(false, QStringLiteral("No restore script defined for this tweak."));
    const auto [ok, answer] = _run_ps(restore_script);
    if (!ok)
        return TweakResult(false, QStringLiteral("Restore failed: ") + answer);
    if (const auto doubt = unconfirmed(TweakStatus::DEFAULT, QStringLiteral("the original state")))
        return TweakResult(false, QStringLiteral("Restore failed: ") + *doubt, answer);
    return TweakResult(true, QStringLiteral("'%1' restored.").arg(meta.name), answer);
}
