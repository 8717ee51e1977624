#include "core/tweaks/state_checks.h"

#include "core/tweaks/powershell_tweak.h"
#include "platform/process_runner.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

StateAnswer checked(const BaseTweak &tweak)
{
    try {
        return {status_text(tweak.get_current_state()), QString()};
    } catch (const std::exception &e) {
        return {QStringLiteral("error"), QString::fromUtf8(e.what())};
    } catch (...) {
        return {QStringLiteral("error"), QStringLiteral("the state check failed")};
    }
}

} // namespace

bool checked_by_script(const BaseTweak &tweak)
{
    const std::optional<TweakScripts> script = tweak.scripts();
    return script && !script->check.isEmpty();
}

QList<StateAnswer> script_states(const QList<TweakPtr> &tweaks, bool background)
{
    QList<StateAnswer> answers;
    QStringList checks;
    QList<std::optional<TweakScripts>> scripts;
    for (const TweakPtr &tweak : tweaks) {
        scripts.append(tweak->scripts());
        checks.append(scripts.last() ? scripts.last()->check : QString());
    }
    QList<PowerShellTweak::CheckRun> runs;
    try {
        std::optional<platform::BackgroundTools> below;
        if (background)
            below.emplace();
        runs = PowerShellTweak::run_checks(checks);
    } catch (const std::exception &e) {
        return QList<StateAnswer>(tweaks.size(), {QStringLiteral("error"), QString::fromUtf8(e.what())});
    } catch (...) {
        return QList<StateAnswer>(tweaks.size(), {QStringLiteral("error"), QStringLiteral("the state check failed")});
    }
    for (qsizetype i = 0; i < tweaks.size(); ++i) {
        const std::optional<TweakScripts> &script = scripts.at(i);
        const PowerShellTweak::CheckRun &run = runs.at(i);
        if (!script || script->check.isEmpty())
            answers.append({status_text(TweakStatus::UNKNOWN), QString()});
        else if (!run.ran)
            answers.append({QStringLiteral("error"), run.answer});
        else
            answers.append({status_text(run.ok && run.answer.contains(script->applied_indicator) ? TweakStatus::APPLIED
                                                                                                  : TweakStatus::DEFAULT),
                            QString()});
    }
    return answers;
}

QList<StateAnswer> check_states(const QList<TweakPtr> &tweaks)
{
    QList<StateAnswer> answers(tweaks.size());
    QList<qsizetype> scripts;
    QList<TweakPtr> scripted;
    QList<qsizetype> others;
    for (qsizetype i = 0; i < tweaks.size(); ++i) {
        if (checked_by_script(*tweaks.at(i))) {
            scripts.append(i);
            scripted.append(tweaks.at(i));
        } else if (!tweaks.at(i)->state_check_starts_process()) {
            answers[i] = checked(*tweaks.at(i)); // a registry read: no process
        } else {
            others.append(i);
        }
    }

    QThreadPool pool;
    pool.setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
    if (!scripts.isEmpty()) {
        pool.start([&] {
            const QList<StateAnswer> answered = script_states(scripted);
            for (qsizetype s = 0; s < scripts.size(); ++s)
                answers[scripts[s]] = answered.at(s);
        });
    }
    for (const qsizetype i : std::as_const(others))
        pool.start([&answers, &tweaks, i] { answers[i] = checked(*tweaks.at(i)); });
    pool.waitForDone();
    return answers;
}
