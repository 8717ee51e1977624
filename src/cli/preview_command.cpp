#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/exit_code.h"
#include "cli/plan_output.h"

#include <QCommandLineParser>

namespace {

class PreviewCommand final : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("preview"); }
    QString summary() const override
    {
        return QStringLiteral("Shows every change applying the tweaks would make, conflicts included.");
    }
    void describe(QCommandLineParser &parser) const override
    {
        CliContext::add_selection_arguments(parser);
    }
    int run(CliContext &context, const QCommandLineParser &parser) const override
    {
        QStringList ids;
        QString preset, error;
        if (!context.selection(parser, &ids, &preset, &error))
            return context.refuse(ExitUsage, error);
        const ChangePlan plan = context.planner().plan(ids);
        CliContext::Json document = plan_output::plan_json(plan);
        document["preset"] = preset.isEmpty() ? CliContext::Json(nullptr) : CliContext::Json(preset.toStdString());
        context.print(plan_output::plan_text(plan));
        context.print_json(document);
        return ExitOk;
    }
};

} // namespace

std::unique_ptr<CliCommand> make_preview_command()
{
    return std::make_unique<PreviewCommand>();
}
