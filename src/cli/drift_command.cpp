#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/exit_code.h"
#include "core/engine/tweak_engine.h"

#include <QCommandLineParser>

namespace {

class DriftCommand final : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("drift"); }
    QString summary() const override { return QStringLiteral("Applied tweaks that this machine no longer shows applied."); }
    bool takes_arguments() const override { return false; }
    void describe(QCommandLineParser &) const override {}
    int run(CliContext &context, const QCommandLineParser &) const override
    {
        CliContext::Json list = CliContext::Json::array();
        const QList<DriftItem> drift = context.engine().check_drift();
        for (const DriftItem &item : drift) {
            list.push_back({{"id", item.tweak_id.toStdString()},
                            {"name", item.name.toStdString()},
                            {"state", item.state.toStdString()},
                            {"run", item.run_id},
                            {"applied_at", item.applied_at.toUTC().toString(Qt::ISODate).toStdString()}});
            context.print(QStringLiteral("%1  %2  (applied in run %3, now %4)")
                              .arg(item.tweak_id.leftJustified(32), item.name)
                              .arg(item.run_id)
                              .arg(item.state));
        }
        if (drift.isEmpty())
            context.print(QStringLiteral("Every applied tweak is still applied."));
        context.print_json({{"drift", list}});
        return ExitOk;
    }
};

} // namespace

std::unique_ptr<CliCommand> make_drift_command()
{
    return std::make_unique<DriftCommand>();
}
