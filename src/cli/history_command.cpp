#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/exit_code.h"
#include "core/engine/tweak_engine.h"
#include "core/journal/change_journal.h"

#include <QCommandLineParser>

namespace {

using Json = CliContext::Json;

Json time_json(const QDateTime &when)
{
    return when.isValid() ? Json(when.toUTC().toString(Qt::ISODate).toStdString()) : Json(nullptr);
}

class HistoryCommand final : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("history"); }
    QString summary() const override { return QStringLiteral("The change journal's runs, newest first."); }
    bool takes_arguments() const override { return false; }
    void describe(QCommandLineParser &parser) const override
    {
        parser.addOption({QStringLiteral("limit"), QStringLiteral("At most this many runs (200)."), QStringLiteral("N"),
                          QStringLiteral("200")});
    }
    int run(CliContext &context, const QCommandLineParser &parser) const override
    {
        bool ok = false;
        const int limit = parser.value(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 1)
            return context.refuse(ExitUsage, QStringLiteral("history: --limit takes a number above 0"));
        ChangeJournal &journal = context.engine().journal();
        if (!journal.ensure_open())
            return context.refuse(ExitFailed, QStringLiteral("the change journal cannot be read: ") + journal.error_text());
        Json list = Json::array();
        for (const JournalRun &run : journal.runs(limit)) {
            Json tweaks = Json::array();
            for (const QString &id : run.tweak_ids)
                tweaks.push_back(id.toStdString());
            list.push_back({{"id", run.id},
                            {"started", time_json(run.started)},
                            {"finished", time_json(run.finished)},
                            {"kind", run_kind_text(run.kind).toStdString()},
                            {"who", run.who.toStdString()},
                            {"tweaks", tweaks},
                            {"outcome", run.outcome.toStdString()},
                            {"unfinished", run.unfinished},
                            {"undone_by", run.undone_by},
                            {"restore_point", run.restore_point.toStdString()}});
            QString state = run.unfinished ? QStringLiteral("unfinished") : run.outcome;
            if (run.undone_by != 0)
                state += QStringLiteral(" (undone by run %1)").arg(run.undone_by);
            context.print(QStringLiteral("%1  %2  %3  %4  %5")
                              .arg(QString::number(run.id).rightJustified(5), run.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                   run_kind_text(run.kind).leftJustified(7), state,
                                   run.tweak_ids.join(QStringLiteral(", "))));
        }
        if (list.empty())
            context.print(QStringLiteral("No runs yet."));
        context.print_json({{"runs", list}});
        return ExitOk;
    }
};

} // namespace

std::unique_ptr<CliCommand> make_history_command()
{
    return std::make_unique<HistoryCommand>();
}
