// Runs the real toviks-cli on a fresh program root and simulated machine.

#include "core/instance_lock.h"
#include "core/presets/preset_store.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "support/cli_run.h"
#include "support/test_root.h"
#include "ui/widgets/presets_dialog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

namespace {

using Run = CliRun;

QString hide_file_ext()
{
    const auto data = platform::registry().read("HKCU", "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                                                "HideFileExt");
    return data ? data->data.toString() : QStringLiteral("absent");
}

// The window's presets dialog with its file question answered.
class ScriptedPresets final : public PresetsDialog
{
public:
    using PresetsDialog::PresetsDialog;
    QString save_path;
    QString name;

protected:
    std::optional<QString> ask_text(const QString &, const QString &, const QString &) override { return name; }
    QString ask_save_file(const QString &) override { return save_path; }
};

} // namespace

class TestToviksCli final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commands_data();
    void commands();
    void jsonErrorsAreOneDocument();
    void applyWritesAndRestoreReturns();
    void presetRoundTrip();
    void evidenceInListAndStatus();
    void historyUndoDrift();
    void foreignJournalIsRefusedUntouched();
    void readOnlyJournalIsCalledReadOnly_data();
    void readOnlyJournalIsCalledReadOnly();
    void badPresetInputIsRefusedAlike_data();
    void badPresetInputIsRefusedAlike();
    void asksOnATerminal_data();
    void asksOnATerminal();

private:
    Run run(const QStringList &args) const;
    QString cli() const { return m_root->file(QStringLiteral("toviks-cli")); }

    std::unique_ptr<TestRoot> m_root;
};

void TestToviksCli::init()
{
    m_root = std::make_unique<TestRoot>();
    const QString bin = TestRoot::program_dir();
    QVERIFY(QFile::copy(bin + "/toviks-cli", cli()));
    QVERIFY(QFile::link(bin + "/tools", m_root->file("tools")));
    platform::sim::SimulatedMachine::set_setting("elevated", "0");
    QCOMPARE(hide_file_ext(), QStringLiteral("1")); // the registry is made from its seed
}

void TestToviksCli::cleanup()
{
    m_root.reset();
}

Run TestToviksCli::run(const QStringList &args) const
{
    return run_cli(*m_root, args);
}

void TestToviksCli::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("settings"); // machine settings "key=value" first
    QTest::addColumn<bool>("hold_lock");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("text");    // in the text output (standard output for 0 and 1, standard error else)
    QTest::addColumn<QString>("json_key"); // a key of the JSON document

    const QStringList none;
    QTest::newRow("list") << QStringList{"list"} << none << false << 0 << "game_hags" << "tweaks";
    QTest::newRow("list a category") << QStringList{"list", "--category", "gaming"} << none << false << 0 << "game_mode_enable" << "tweaks";
    QTest::newRow("status") << QStringList{"status", "game_hags"} << none << false << 0 << "default" << "tweaks";
    QTest::newRow("preview") << QStringList{"preview", "game_mode_enable"} << none << false << 0 << "AllowAutoGameMode" << "tweaks";
    QTest::newRow("preview of a preset") << QStringList{"preview", "--preset", "gaming"} << none << false << 0 << "game_hags" << "conflicts";
    QTest::newRow("preview shows a conflict") << QStringList{"preview", "input_mouse_hover_time", "inp_menu_delay"} << none << false << 0
                                              << "CONFLICT: input_mouse_hover_time and inp_menu_delay" << "conflicts";
    QTest::newRow("apply") << QStringList{"apply", "ui_show_extensions", "--yes"} << none << false << 0 << "applied" << "results";
    QTest::newRow("restore of a default tweak") << QStringList{"restore", "sys_visual_effects_best"} << none << false << 0 << "restored" << "results";
    QTest::newRow("apply as Administrator") << QStringList{"apply", "game_hags", "--yes"} << QStringList{"elevated=1"} << false << 0
                                            << "applied" << "results";
    QTest::newRow("one tweak fails, the other is applied")
        << QStringList{"apply", "power_high_performance", "ui_show_extensions", "--yes", "--no-restore-point"}
        << QStringList{"tool_exit_code.powershell=1"} << false << 1 << "1 succeeded, 1 failed." << "results";
    QTest::newRow("preset list") << QStringList{"preset", "list"} << none << false << 0 << "Lean desktop" << "presets";
    QTest::newRow("preset show") << QStringList{"preset", "show", "Privacy"} << none << false << 0 << "priv_advertising_id" << "preset";
    QTest::newRow("version") << QStringList{"--version"} << none << false << 0 << "toviks-cli 1." << "version";

    QTest::newRow("unknown command") << QStringList{"frobnicate"} << none << false << 2 << "unknown command" << "error";
    QTest::newRow("unknown option") << QStringList{"list", "--frob"} << none << false << 2 << "Unknown option" << "error";
    QTest::newRow("unexpected argument") << QStringList{"list", "game_hags"} << none << false << 2 << "unexpected argument" << "error";
    QTest::newRow("unknown id") << QStringList{"status", "nope"} << none << false << 2 << "unknown tweak id: nope" << "error";
    QTest::newRow("unknown id in apply") << QStringList{"apply", "ui_show_extensions", "nope", "--yes"} << none << false << 2 << "nope" << "error";
    QTest::newRow("unknown category") << QStringList{"list", "--category", "nope"} << none << false << 2 << "unknown category" << "error";
    QTest::newRow("no such preset") << QStringList{"apply", "--preset", "nope", "--yes"} << none << false << 2 << "no preset of that name" << "error";
    QTest::newRow("ids and a preset") << QStringList{"apply", "game_hags", "--preset", "gaming"} << none << false << 2 << "not both" << "error";
    QTest::newRow("no terminal, no --yes") << QStringList{"apply", "ui_show_extensions"} << none << false << 2 << "pass --yes" << "error";
    QTest::newRow("conflict refused") << QStringList{"apply", "input_mouse_hover_time", "inp_menu_delay", "--yes"} << none << false << 2
                                      << "input_mouse_hover_time and inp_menu_delay both write HKCU\\Control Panel\\Desktop\\MenuShowDelay"
                                      << "error";
    QTest::newRow("needs administrator") << QStringList{"apply", "ui_show_extensions", "game_hags", "--yes"} << none << false << 3
                                         << "needed for game_hags" << "error";
    QTest::newRow("machine-wide value needs administrator") << QStringList{"apply", "priv_activity_history", "--yes"} << none << false << 3
                                                            << "priv_activity_history" << "error";
    QTest::newRow("restore needs administrator") << QStringList{"restore", "game_hags"} << none << false << 3 << "game_hags" << "error";
    QTest::newRow("lock held") << QStringList{"apply", "ui_show_extensions", "--yes"} << none << true << 4
                               << "(cli_tst_toviks_cli) holds the lock" << "error";
    QTest::newRow("lock held for restore") << QStringList{"restore", "ui_show_extensions"} << none << true << 4 << "holds the lock" << "error";
    QTest::newRow("lock held for preset save") << QStringList{"preset", "save", "Mine", "game_hags"} << none << true << 4 << "holds the lock" << "error";
    QTest::newRow("bad preset save") << QStringList{"preset", "save", "Mine", "game_hags", "game_hags"} << none << false << 2
                                     << "duplicate id" << "error";
    QTest::newRow("preset without action") << QStringList{"preset"} << none << false << 2 << "expected list" << "error";
    QTest::newRow("control characters are shown escaped")
        << QStringList{"apply", "\x1b]0;X\x07", "--yes"} << none << false << 2 << "unknown tweak id: \\e]0;X\\x07" << "error";
    QTest::newRow("preset name of two lines") << QStringList{"preset", "save", "A\nB", "game_hags"} << none << false << 2
                                              << "one line of printable characters" << "error";
    QTest::newRow("preset name with a control character")
        << QStringList{"preset", "save", "A\x01", "game_hags"} << none << false << 2 << "one line of printable" << "error";
}

void TestToviksCli::commands()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, settings);
    QFETCH(bool, hold_lock);
    QFETCH(int, exit_code);
    QFETCH(QString, text);
    QFETCH(QString, json_key);

    for (const QString &setting : settings)
        platform::sim::SimulatedMachine::set_setting(setting.section('=', 0, 0), setting.section('=', 1));
    InstanceLock lock;
    if (hold_lock)
        QVERIFY(lock.try_lock());

    for (const bool json : {false, true}) {
        if (json && exit_code == 0 && args.contains("apply")) {
            cleanup(); // the second run starts again from a fresh machine
            init();
            for (const QString &setting : settings)
                platform::sim::SimulatedMachine::set_setting(setting.section('=', 0, 0), setting.section('=', 1));
        }
        const QStringList before = simulated_registry_rows();
        const Run r = run(json ? args + QStringList{"--json"} : args);
        QCOMPARE(r.exit_code, exit_code);
        if (json) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + ": " + r.out));
            QVERIFY2(doc.object().contains(json_key), r.out.constData());
            if (exit_code >= 2)
                QCOMPARE(doc.object().value("error").toObject().value("exit_code").toInt(), exit_code);
        } else {
            const QString shown = QString::fromUtf8(exit_code >= 2 ? r.err : r.out);
            QVERIFY2(shown.contains(text), qPrintable(shown + " | " + r.err));
        }
        if (exit_code >= 2)
            QCOMPARE(simulated_registry_rows(), before); // nothing was done
    }
}

void TestToviksCli::jsonErrorsAreOneDocument()
{
    // Messages go to standard error; standard output holds the document alone.
    const Run r = run({"apply", "game_hags", "--json", "--yes"});
    QCOMPARE(r.exit_code, 3);
    QVERIFY(r.err.contains("administrator rights"));
    const QJsonObject error = QJsonDocument::fromJson(r.out).object().value("error").toObject();
    QVERIFY(error.value("message").toString().contains("game_hags"));

    const Run help = run({"apply", "--help"});
    QCOMPARE(help.exit_code, 0);
    QVERIFY(help.out.startsWith("Usage: toviks-cli apply"));
    QVERIFY(help.out.contains("--no-restore-point"));
    QVERIFY(help.out.contains("--json"));
}

void TestToviksCli::applyWritesAndRestoreReturns()
{
    QCOMPARE(hide_file_ext(), QStringLiteral("1"));
    const Run applied = run({"apply", "ui_show_extensions", "sys_visual_effects_best", "--yes", "--json"});
    QCOMPARE(applied.exit_code, 0);
    const QJsonObject doc = QJsonDocument::fromJson(applied.out).object();
    const QJsonArray results = doc.value("results").toArray();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).toObject().value("id").toString(), QStringLiteral("ui_show_extensions"));
    QCOMPARE(results.at(0).toObject().value("outcome").toString(), QStringLiteral("applied"));
    QCOMPARE(results.at(0).toObject().value("changes").toInt(), 1);
    QCOMPARE(doc.value("succeeded").toInt(), 2);
    QCOMPARE(hide_file_ext(), QStringLiteral("0"));

    const Run status = run({"status", "ui_show_extensions", "--json"});
    QCOMPARE(QJsonDocument::fromJson(status.out).object().value("tweaks").toArray().at(0).toObject().value("state").toString(),
             QStringLiteral("applied"));
    const Run preview = run({"preview", "ui_show_extensions", "--json"});
    const QJsonObject value = QJsonDocument::fromJson(preview.out).object().value("tweaks").toArray().at(0).toObject()
                                  .value("values").toArray().at(0).toObject();
    QCOMPARE(value.value("changes").toBool(), false);
    QCOMPARE(value.value("now").toObject().value("data").toInt(), 0);

    const Run restored = run({"restore", "ui_show_extensions"});
    QCOMPARE(restored.exit_code, 0);
    QVERIFY(restored.out.contains("restored"));
    QCOMPARE(hide_file_ext(), QStringLiteral("1"));
}

void TestToviksCli::evidenceInListAndStatus()
{
    const QJsonArray listed = QJsonDocument::fromJson(run({"list", "--json"}).out).object().value("tweaks").toArray();
    QCOMPARE(listed.size(), 230);
    QJsonObject telemetry;
    for (const QJsonValue &row : listed)
        if (row.toObject().value("id").toString() == QLatin1String("priv_telemetry_basic"))
            telemetry = row.toObject().value("evidence").toObject();
    QCOMPARE(telemetry.value("grade").toString(), QStringLiteral("documented"));
    QVERIFY(telemetry.value("source").toString().startsWith("https://learn.microsoft.com/"));

    const QString text = QString::fromUtf8(run({"list", "--category", "gaming"}).out);
    const QString gpu = text.section(QStringLiteral("game_gpu_priority"), 1, 1).section(u'\n', 0, 0);
    QVERIFY2(gpu.endsWith("(No effect here)"), qPrintable(gpu));

    const QJsonArray status = QJsonDocument::fromJson(run({"status", "game_gpu_priority", "--json"}).out).object().value("tweaks").toArray();
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).toObject().value("evidence").toString(), QStringLiteral("no_effect"));
}

void TestToviksCli::presetRoundTrip()
{
    const Run saved = run({"preset", "save", "Work PC", "ui_show_extensions", "sys_visual_effects_best", "--description", "mine"});
    QCOMPARE(saved.exit_code, 0);
    QVERIFY(QFile::exists(m_root->file("config/presets/work_pc.json")));
    QVERIFY(run({"preset", "list"}).out.contains("Work PC"));
    const Run shown = run({"preset", "show", "work pc", "--json"});
    const QJsonObject preset = QJsonDocument::fromJson(shown.out).object().value("preset").toObject();
    QCOMPARE(preset.value("tweaks").toArray().size(), 2);
    QCOMPARE(preset.value("description").toString(), QStringLiteral("mine"));
    QCOMPARE(preset.value("built_in").toBool(), false);

    // The window exports it; the tool applies the exported file.
    PresetStore store([](const QString &) { return true; });
    ScriptedPresets dialog(&store, {});
    dialog.save_path = m_root->file("exported.json");
    QVERIFY(dialog.select("Work PC"));
    dialog.export_current();
    QVERIFY2(QFile::exists(dialog.save_path), qPrintable(dialog.status()->text()));
    QVERIFY(run({"preset", "show", dialog.save_path}).out.contains("sys_visual_effects_best"));
    const Run applied = run({"apply", "--preset", dialog.save_path, "--yes", "--json"});
    QCOMPARE(applied.exit_code, 0);
    QCOMPARE(QJsonDocument::fromJson(applied.out).object().value("preset").toString(), QStringLiteral("Work PC"));
    QCOMPARE(hide_file_ext(), QStringLiteral("0"));

    // A broken file is refused by name, and nothing is applied.
    const QString broken = m_root->file("broken.json");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"name": "x", "tweaks": ["ui_show_hidden", "nope"]})");
    file.close();
    const QStringList before = simulated_registry_rows();
    const Run refused = run({"apply", "--preset", broken, "--yes"});
    QCOMPARE(refused.exit_code, 2);
    QVERIFY(refused.err.contains(broken.toUtf8() + ": unknown id \"nope\""));
    QCOMPARE(simulated_registry_rows(), before);
}

void TestToviksCli::historyUndoDrift()
{
    QCOMPARE(run({"history"}).out, QByteArray("No runs yet.\n"));
    QCOMPARE(run({"undo", "--yes"}).exit_code, 2);
    QCOMPARE(run({"apply", "ui_show_extensions", "game_mode_enable", "--yes"}).exit_code, 0);
    const auto game_mode = [] { return platform::registry().read("HKCU", "Software\\Microsoft\\GameBar", "AllowAutoGameMode").has_value(); };
    QVERIFY(game_mode());

    const Run history = run({"history", "--json"});
    QCOMPARE(history.exit_code, 0);
    const QJsonArray runs = QJsonDocument::fromJson(history.out).object().value("runs").toArray();
    QCOMPARE(runs.size(), 1);
    const QJsonObject first = runs.at(0).toObject();
    QCOMPARE(first.value("kind").toString(), QStringLiteral("batch"));
    QCOMPARE(first.value("who").toString(), QStringLiteral("toviks-cli"));
    QCOMPARE(first.value("tweaks").toArray().size(), 2);
    QCOMPARE(first.value("unfinished").toBool(), false);
    const int run_id = first.value("id").toInt();
    QVERIFY(run({"history"}).out.contains("ui_show_extensions, game_mode_enable"));

    // Drift: something else puts a value back.
    QCOMPARE(QJsonDocument::fromJson(run({"drift", "--json"}).out).object().value("drift").toArray().size(), 0);
    QVERIFY(run({"drift"}).out.contains("still applied"));
    QVERIFY(platform::registry().write("HKCU", "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                                       "HideFileExt", {platform::RegDword, qulonglong(5)}));
    const QJsonArray drift = QJsonDocument::fromJson(run({"drift", "--json"}).out).object().value("drift").toArray();
    QCOMPARE(drift.size(), 1);
    QCOMPARE(drift.at(0).toObject().value("id").toString(), QStringLiteral("ui_show_extensions"));
    QCOMPARE(drift.at(0).toObject().value("run").toInt(), run_id);
    QVERIFY(run({"drift"}).out.contains("ui_show_extensions"));

    // Undo asks first, leaves a value changed since alone unless forced.
    const QStringList before = simulated_registry_rows();
    QCOMPARE(run({"undo"}).exit_code, 2);
    QCOMPARE(run({"undo", "abc", "--yes"}).exit_code, 2);
    QCOMPARE(run({"undo", "999", "--yes"}).exit_code, 2);
    InstanceLock lock;
    QVERIFY(lock.try_lock());
    QCOMPARE(run({"undo", "--yes"}).exit_code, 4);
    lock.unlock();
    QCOMPARE(simulated_registry_rows(), before);

    const Run partly = run({"undo", "--yes", "--json"});
    QCOMPARE(partly.exit_code, 1);
    const QJsonObject report = QJsonDocument::fromJson(partly.out).object();
    QCOMPARE(report.value("run").toInt(), run_id);
    QCOMPARE(report.value("outcome").toString(), QStringLiteral("partly undone"));
    QVERIFY(report.value("changed_by_others").toArray().at(0).toString().contains("HideFileExt"));
    QVERIFY(!game_mode());

    const Run forced = run({"undo", QString::number(run_id), "--yes", "--force"});
    QCOMPARE(forced.exit_code, 0);
    QVERIFY(forced.out.contains("was undone"));
    QCOMPARE(hide_file_ext(), QStringLiteral("1"));
    QCOMPARE(run({"undo", QString::number(run_id), "--yes"}).exit_code, 2); // already undone
    QVERIFY(run({"history"}).out.contains("undone by run"));

    // Undoing a machine-wide change needs the rights too.
    platform::sim::SimulatedMachine::set_setting("elevated", "1");
    QCOMPARE(run({"apply", "game_hags", "--yes"}).exit_code, 0);
    platform::sim::SimulatedMachine::set_setting("elevated", "0");
    QCOMPARE(run({"undo", "--yes"}).exit_code, 3);
}

void TestToviksCli::foreignJournalIsRefusedUntouched()
{
    // The simulated machine's own database put where the journal belongs.
    QVERIFY(QDir().mkpath(m_root->file("journal")));
    QSqlQuery(platform::sim::SimulatedMachine::database()).exec("PRAGMA wal_checkpoint(TRUNCATE)");
    QVERIFY(QFile::copy(platform::sim::SimulatedMachine::database_path(), m_root->file("journal/journal.db")));
    QFile file(m_root->file("journal/journal.db"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QStringList rows = simulated_registry_rows();
    for (const QStringList &args : {QStringList{"apply", "ui_show_extensions", "--yes"}, QStringList{"history"}}) {
        const Run r = run(args);
        QCOMPARE(r.exit_code, 1);
        QVERIFY2(r.err.contains(m_root->file("journal/journal.db").toUtf8()) && r.err.contains("another program's database"),
                 r.err.constData());
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(simulated_registry_rows(), rows);
}

void TestToviksCli::readOnlyJournalIsCalledReadOnly_data()
{
    QTest::addColumn<bool>("journal_there");
    QTest::newRow("a journal in a read-only folder") << true;
    QTest::newRow("no journal yet, its folder read-only") << false;
}

void TestToviksCli::readOnlyJournalIsCalledReadOnly()
{
    // Root ignores file modes, so the folder is made read-only the way a
    // read-only volume is: a read-only bind mount in a mount namespace of the
    // tool's own.
    QFETCH(bool, journal_there);
    if (QProcess::execute("unshare", {"-m", "--propagation", "private", "true"}) != 0)
        QSKIP("this machine gives no private mount namespace (unshare -m needs CAP_SYS_ADMIN)");
    const QString folder = m_root->file("journal");
    if (journal_there)
        QCOMPARE(run({"apply", "ui_show_extensions", "--yes"}).exit_code, 0);
    else
        QVERIFY(QDir().mkpath(folder));
    const QStringList before_files = QDir(folder).entryList(QDir::Files);
    QFile journal(m_root->file("journal/journal.db"));
    const QByteArray before = journal.open(QIODevice::ReadOnly) ? journal.readAll() : QByteArray();
    journal.close();
    const QStringList rows = simulated_registry_rows();

    for (const QStringList &args : {QStringList{"apply", "inp_menu_delay", "--yes"}, QStringList{"history"}}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOVIK_SIM_DIR", m_root->sim_dir());
        env.remove("TOVIK_SIM_ELEVATED");
        process.setProcessEnvironment(env);
        process.start("unshare", QStringList{"-m", "--propagation", "private", "--", "sh", "-c",
                                             "mount --bind -o ro \"$1\" \"$1\" || exit 97; shift; exec \"$@\"", "sh",
                                             folder, cli()}
                                     + args);
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(120000));
        const QByteArray err = process.readAllStandardError();
        if (process.exitCode() == 97)
            QSKIP(qPrintable("a read-only bind mount cannot be made here: " + QString::fromUtf8(err)));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(QDir::toNativeSeparators(m_root->file("journal/journal.db")).toUtf8())
                     && err.contains("is read-only"),
                 err.constData());
        QVERIFY2(!err.contains("damaged") && !err.contains("move it away"), err.constData());
    }
    QVERIFY(!journal.open(QIODevice::ReadOnly) || journal.readAll() == before);
    QCOMPARE(QDir(folder).entryList(QDir::Files), before_files);
    QCOMPARE(simulated_registry_rows(), rows);
}

void TestToviksCli::badPresetInputIsRefusedAlike_data()
{
    // Each bad --preset input gets the same refusal (exit 2, the text named)
    // from every command that takes one.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("no tweaks") << "empty.json" << "the preset holds no tweaks";
    QTest::newRow("a key twice") << "twice.json" << "the key \"name\" is written twice";
    QTest::newRow("a folder") << "folder" << "a folder, not a regular file";
    QTest::newRow("a pipe") << "pipe" << "a device, pipe or socket, not a regular file";
    QTest::newRow("/dev/zero") << "/dev/zero" << "a device, pipe or socket, not a regular file";
}

void TestToviksCli::badPresetInputIsRefusedAlike()
{
    QFETCH(QString, input);
    QFETCH(QString, message);
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(m_root->file(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    };
    write("empty.json", R"({"name": "Nothing", "tweaks": []})");
    write("twice.json", R"({"name": "One", "name": "Two", "tweaks": ["ui_show_extensions"]})");
    QVERIFY(QDir().mkpath(m_root->file("folder")));
    QCOMPARE(QProcess::execute("mkfifo", {m_root->file("pipe")}), 0);
    const QString path = input.startsWith('/') ? input : m_root->file(input);
    const QStringList rows = simulated_registry_rows();
    for (const QStringList &args : {QStringList{"apply", "--preset", path, "--yes"}, QStringList{"preview", "--preset", path},
                                    QStringList{"restore", "--preset", path},
                                    QStringList{"export", "--format", "reg", "--preset", path, "-o", m_root->file("o.reg")}}) {
        const Run r = run(args);
        QCOMPARE(r.exit_code, 2);
        QVERIFY2(r.err.contains(message.toUtf8()) && r.err.contains(path.toUtf8()), r.err.constData());
    }
    QCOMPARE(simulated_registry_rows(), rows);
    QVERIFY(!QFile::exists(m_root->file("o.reg")));
}

void TestToviksCli::asksOnATerminal_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("after");
    QTest::newRow("yes") << QByteArray("y\n") << 0 << "0";
    QTest::newRow("no") << QByteArray("n\n") << 1 << "1";
    QTest::newRow("nothing") << QByteArray("\n") << 1 << "1";
}

void TestToviksCli::asksOnATerminal()
{
    // script(1) gives the tool a terminal of its own.
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty())
        QSKIP("script(1) is not installed");
    QFETCH(QByteArray, answer);
    QFETCH(int, exit_code);
    QFETCH(QString, after);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TOVIK_SIM_DIR", m_root->sim_dir());
    process.setProcessEnvironment(env);
    process.start(script, {"-qec", cli() + " apply ui_show_extensions", "/dev/null"});
    QVERIFY(process.waitForStarted());
    QByteArray shown;
    QTRY_VERIFY_WITH_TIMEOUT((shown += process.readAllStandardOutput()).contains("[y/N]") || process.state() != QProcess::Running,
                             30000);
    QVERIFY(shown.contains("ui_show_extensions")); // the plan came first
    process.write(answer);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), exit_code);
    QCOMPARE(hide_file_ext(), after);
}

QTEST_MAIN(TestToviksCli)
#include "tst_toviks_cli.moc"
