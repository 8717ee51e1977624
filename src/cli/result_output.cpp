#include "cli/result_output.h"

#include "cli/exit_code.h"

namespace result_output {

CliContext::Json results_json(const QList<TweakOutcome> &outcomes)
{
    CliContext::Json list = CliContext::Json::array();
    int failed = 0;
    bool restart = false;
    for (const TweakOutcome &o : outcomes) {
        failed += o.failed() ? 1 : 0;
        restart = restart || (!o.failed() && o.restart_required);
        list.push_back({{"id", o.id.toStdString()},
                        {"name", o.name.toStdString()},
                        {"outcome", o.outcome.toStdString()},
                        {"changes", o.changes},
                        {"message", o.message.toStdString()},
                        {"details", o.details.toStdString()},
                        {"restart_required", o.restart_required}});
    }
    return {{"results", list},
            {"succeeded", int(outcomes.size()) - failed},
            {"failed", failed},
            {"restart_required", restart}};
}

void print_results(CliContext &context, const QList<TweakOutcome> &outcomes)
{
    int failed = 0;
    bool restart = false;
    for (const TweakOutcome &o : outcomes) {
        failed += o.failed() ? 1 : 0;
        restart = restart || (!o.failed() && o.restart_required);
        context.print(QStringLiteral("%1  %2  %3").arg(o.outcome.leftJustified(9), o.id, o.message));
    }
    context.print(QStringLiteral("%1 succeeded, %2 failed.").arg(outcomes.size() - failed).arg(failed));
    if (restart)
        context.print(QStringLiteral("Restart recommended for some tweaks."));
}

int exit_code(const QList<TweakOutcome> &outcomes)
{
    for (const TweakOutcome &o : outcomes)
        if (o.failed())
            return ExitFailed;
    return ExitOk;
}

} // namespace result_output
