#pragma once

#include "cli/cli_context.h"

#include <QList>
#include <QString>

/// One tweak's outcome in apply, restore and undo.
struct TweakOutcome
{
    QString id;
    QString name;
    QString outcome; // "applied", "restored", "failed", …
    int changes = 0;
    QString message;
    QString details;
    bool restart_required = false;
    bool failed() const { return outcome == QLatin1String("failed"); }
};

namespace result_output {

/// {"results": [{"id", "name", "outcome", "changes", "message", "details", "restart_required"}],
///  "succeeded": n, "failed": n, "restart_required": b}
CliContext::Json results_json(const QList<TweakOutcome> &outcomes);
/// One line per outcome and a summary, as text.
void print_results(CliContext &context, const QList<TweakOutcome> &outcomes);
/// ExitFailed when any outcome failed, else ExitOk.
int exit_code(const QList<TweakOutcome> &outcomes);

} // namespace result_output
