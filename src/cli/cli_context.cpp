#include "cli/cli_context.h"

#include "catalog/engine_factory.h"
#include "cli/exit_code.h"
#include "core/admin.h"
#include "core/config_manager.h"
#include "core/engine/tweak_engine.h"
#include "core/instance_lock.h"
#include "core/journal/change_journal.h"
#include "core/shown_text.h"
#include "core/presets/preset_store.h"
#include "core/program_console.h"
#include "core/program_paths.h"

#include <QCommandLineParser>
#include <QDir>

#include <cstdio>
#include <optional>

namespace {

void write_to(std::FILE *stream, const QString &text)
{
    ProgramConsole::write(stream == stderr ? ProgramConsole::Stream::Error : ProgramConsole::Stream::Output, text);
}

} // namespace

CliContext::CliContext(bool json) : m_json(json) {}

CliContext::~CliContext() = default;

TweakEngine &CliContext::engine()
{
    if (!m_engine) {
        prepare_folders(); // a folder that cannot be written is told by take_lock()
        m_engine = EngineFactory::make(QStringLiteral("toviks-cli"));
        m_engine->set_retention([this] { return Retention::from(config()); });
    }
    return *m_engine;
}

ConfigManager &CliContext::config()
{
    if (!m_config)
        m_config = std::make_unique<ConfigManager>();
    return *m_config;
}

PresetStore &CliContext::presets()
{
    if (!m_presets)
        m_presets = PresetStore::for_engine(engine());
    return *m_presets;
}

ChangePlanner CliContext::planner()
{
    return ChangePlanner::with_journal(engine());
}

// Ids, preset names and file names come from outside: their control
// characters reach the terminal as escapes, never as commands.
void CliContext::print(const QString &text)
{
    if (!m_json)
        write_to(stdout, shown_text(text.endsWith(u'\n') ? text : text + u'\n', true));
}

void CliContext::message(const QString &text)
{
    write_to(stderr, shown_text(text.endsWith(u'\n') ? text : text + u'\n', true));
}

void CliContext::print_json(const Json &document)
{
    if (!m_json || m_wrote_document)
        return;
    m_wrote_document = true;
    write_to(stdout, QString::fromStdString(document.dump(2)) + u'\n');
}

int CliContext::refuse(int code, const QString &text)
{
    message(text);
    Json error = Json::object();
    error["exit_code"] = code;
    error["message"] = text.toStdString();
    print_json(Json{{"error", error}});
    return code;
}

void CliContext::add_selection_arguments(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("ids"), QStringLiteral("Tweak ids."), QStringLiteral("ID..."));
    parser.addOption({QStringLiteral("preset"), QStringLiteral("The tweaks of a preset (a file or a name)."),
                      QStringLiteral("FILE_OR_NAME")});
}

bool CliContext::selection(const QCommandLineParser &parser, QStringList *ids, QString *preset_name, QString *error)
{
    const QStringList positional = parser.positionalArguments();
    const bool preset = parser.isSet(QStringLiteral("preset"));
    if (preset && !positional.isEmpty()) {
        *error = QStringLiteral("give either tweak ids or --preset, not both");
        return false;
    }
    if (preset) {
        const PresetRead read = presets().find(parser.value(QStringLiteral("preset")));
        if (!read.ok()) {
            *error = read.error;
            return false;
        }
        // An empty preset is refused the same way by every command.
        if (read.preset.tweaks.isEmpty()) {
            *error = QStringLiteral("%1: the preset holds no tweaks").arg(parser.value(QStringLiteral("preset")));
            return false;
        }
        *ids = read.preset.tweaks;
        *preset_name = read.preset.name;
        return true;
    }
    if (positional.isEmpty()) {
        *error = QStringLiteral("no tweak ids given (see --help)");
        return false;
    }
    QStringList unknown;
    for (const QString &id : positional)
        if (!engine().get(id))
            unknown << shown_text(id);
    if (!unknown.isEmpty()) {
        *error = QStringLiteral("unknown tweak id: %1").arg(unknown.join(QStringLiteral(", ")));
        return false;
    }
    *ids = positional;
    return true;
}

std::optional<ProgramPaths::Problem> CliContext::prepare_folders()
{
    if (!m_folders_checked) {
        m_folders_checked = true;
        m_folder_problem = ProgramPaths::prepare();
        for (const QString &notice : ProgramPaths::notices())
            message(notice);
    }
    return m_folder_problem;
}

bool CliContext::take_lock(QString *error)
{
    m_lock_failure = ExitLocked;
    if (!m_lock) {
        // An unwritable folder is said as such, not as a lock somebody holds.
        if (const std::optional<ProgramPaths::Problem> problem = prepare_folders()) {
            m_lock_failure = ExitDataFolder;
            *error = ProgramPaths::describe(*problem);
            if (error->endsWith(u'.'))
                error->chop(1);
            return false;
        }
        m_lock = std::make_unique<InstanceLock>();
    }
    if (m_lock->is_locked() || m_lock->try_lock(0))
        return true;
    // The holder (id and program) or the cause, with the lock file named.
    *error = m_lock->holder_pid() > 0 ? QStringLiteral("another %1; close it and try again").arg(m_lock->failure_text())
                                      : m_lock->failure_text();
    return false;
}

CliContext::Json CliContext::last_run_id()
{
    const QList<JournalRun> runs = engine().journal().runs(1);
    return runs.isEmpty() ? Json(nullptr) : Json(runs.front().id);
}

bool CliContext::is_admin() const
{
    return admin::is_admin();
}

QString CliContext::missing_admin(const QStringList &ids, const QString &done)
{
    if (is_admin())
        return {};
    QStringList needing;
    for (const QString &id : ids)
        if (const TweakPtr tweak = engine().get(id); tweak && ChangePlanner::needs_admin(*tweak))
            needing << id;
    return needing.isEmpty() ? QString() : admin_refusal(needing, done);
}

QString CliContext::admin_refusal(const QStringList &needing, const QString &done)
{
    return QStringLiteral("administrator rights are needed for %1; run the tool as Administrator. Nothing was %2.")
        .arg(needing.join(QStringLiteral(", ")), done);
}

CliContext::Consent CliContext::ask(const QString &question, bool yes)
{
    if (yes)
        return Consent::Given;
    if (!ProgramConsole::input_is_terminal())
        return Consent::NoTerminal;
    write_to(stderr, question + QStringLiteral(" [y/N] "));
    const QString answer = ProgramConsole::read_line().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes") ? Consent::Given : Consent::Declined;
}
