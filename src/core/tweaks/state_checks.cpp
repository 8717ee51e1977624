#include "core/tweaks/state_checks.h"

#include "core/tweaks/powershell_tweak.h"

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

QList<StateAnswer> check_states(const QList<TweakPtr> &tweaks)
{
    QList<StateAnswer> answers(tweaks.size());
    QList<qsizetype> scripts;
    QStringList checks;
    QStringList indicators;
    QList<qsizetype> others;
    for (qsizetype i = 0; i < tweaks.size(); ++i) {
        const std::optional<TweakScripts> script = tweaks.at(i)->scripts();
        if (script && !script->check.isEmpty()) {
            scripts.append(i);
            checks.append(script->check);
            indicators.append(script->applied_indicator);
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
            const auto answered = PowerShellTweak::run_checks(checks);
            for (qsizetype s = 0; s < scripts.size(); ++s) {
                if (!answered) {
                    answers[scripts[s]] = checked(*tweaks.at(scripts[s]));
                    continue;
                }
                const std::optional<QString> &answer = answered->at(s);
                const bool applied = answer && answer->contains(indicators[s]);
                answers[scripts[s]] = {status_text(applied ? TweakStatus::APPLIED : TweakStatus::DEFAULT), QString()};
            }
        });
    }
    for (const qsizetype i : std::as_const(others))
        pool.start([&answers, &tweaks, i] { answers[i] = checked(*tweaks.at(i)); });
    pool.waitForDone();
    return answers;
}
