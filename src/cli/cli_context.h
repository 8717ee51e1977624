#pragma once

#include "core/plan/change_planner.h"
#include "core/program_paths.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class ConfigManager;
class InstanceLock;
class PresetStore;
class QCommandLineParser;
class TweakEngine;

/// What every command shares: the engine with the catalog, the settings, the
/// presets, the lock, and the two outputs. With --json, standard output gets
/// exactly one JSON document and every message goes to standard error.
class CliContext
{
public:
    using Json = nlohmann::ordered_json;

    explicit CliContext(bool json);
    ~CliContext();

    bool json() const { return m_json; }

    TweakEngine &engine();
    ConfigManager &config();
    PresetStore &presets();
    ChangePlanner planner();

    /// Text for standard output (nothing in JSON mode).
    void print(const QString &text);
    /// A message for standard error.
    void message(const QString &text);
    /// The one JSON document (only in JSON mode).
    void print_json(const Json &document);
    /// Reports a refusal: the message on standard error and, in JSON mode,
    /// {"error": {"exit_code": code, "message": …}} as the document. Answers code.
    int refuse(int code, const QString &text);
    /// Whether a document has been written.
    bool wrote_document() const { return m_wrote_document; }

    /// The positional ids and --preset FILE_OR_NAME that selection() reads.
    static void add_selection_arguments(QCommandLineParser &parser);
    /// The ids asked for: the positional ids, or the tweaks of --preset. An
    /// unknown id or a bad preset answers false with the reason.
    bool selection(const QCommandLineParser &parser, QStringList *ids, QString *preset_name, QString *error);
    /// Takes the program's lock for a command that writes; false with the reason.
    bool take_lock(QString *error);
    /// The exit code for the last take_lock() that failed: the lock is held,
    /// or a data folder cannot be written.
    int lock_failure_code() const { return m_lock_failure; }
    /// The journal's newest run (the one a command just made), or null.
    Json last_run_id();
    /// Whether the process has administrator rights.
    bool is_admin() const;
    /// When some of the tweaks need administrator rights and the process has
    /// none: the message naming them ("Nothing was <done>."); else empty.
    QString missing_admin(const QStringList &ids, const QString &done);
    /// The refusal for tweaks that need administrator rights ("Nothing was <done>.").
    static QString admin_refusal(const QStringList &needing, const QString &done);

    enum class Consent { Given, Declined, NoTerminal };
    /// yes given: Given. Otherwise asks on the terminal (question on standard
    /// error, "y" or "yes" agrees); without a terminal: NoTerminal.
    Consent ask(const QString &question, bool yes);

private:
    /// Makes and checks the data folders once, before the journal is first
    /// opened, and says what was moved aside; the folder that failed, if any.
    std::optional<ProgramPaths::Problem> prepare_folders();

    bool m_json;
    bool m_wrote_document = false;
    std::unique_ptr<TweakEngine> m_engine;
    std::unique_ptr<ConfigManager> m_config;
    std::unique_ptr<PresetStore> m_presets;
    std::unique_ptr<InstanceLock> m_lock;
    int m_lock_failure = 4;
    bool m_folders_checked = false;
    std::optional<ProgramPaths::Problem> m_folder_problem;
};
