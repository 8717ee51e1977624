#include "core/tweaks/state_checks.h"

#include "core/tweaks/powershell_tweak.h"
#include "core/tweaks/registry_tweak.h"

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
    QList<qsizetype> others;
    for (qsizetype i = 0; i < tweaks.size(); ++i) {
        const auto *script = dynamic_cast<const PowerShellTweak *>(tweaks.at(i).get());
        if (script && !script->state_check_script.isEmpty()) {
            scripts.append(i);
            checks.append(script->state_check_script);
        } else if (dynamic_cast<const RegistryTweak *>(tweaks.at(i).get())) {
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
                const auto &tweak = static_cast<const PowerShellTweak &>(*tweaks.at(scripts[s]));
                if (!answered) {
                    answers[scripts[s]] = checked(tweak);
                    continue;
                }
                const std::optional<QString> &answer = answered->at(s);
                const bool applied = answer && answer->contains(tweak.applied_indicator);
                answers[scripts[s]] = {status_text(applied ? TweakStatus::APPLIED : TweakStatus::DEFAULT), QString()};
            }
        });
    }
    for (const qsizetype i : std::as_const(others))
        pool.start([&answers, &tweaks, i] { answers[i] = checked(*tweaks.at(i)); });
    pool.waitForDone();
    return answers;
}
