#include "core/engine/tweak_engine.h"
#include "core/logger.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/registry_backend.h"
#include "support/test_root.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <stdexcept>

namespace {

struct Calls
{
    int values = 0;
    int applies = 0;
    QList<std::optional<RawValues>> restores;
};

// A tweak whose every step can be watched, and made to fail.
class FakeTweak final : public BaseTweak
{
public:
    FakeTweak(TweakMeta meta, std::shared_ptr<Calls> calls, QString fail = {})
        : BaseTweak(std::move(meta)), m_calls(std::move(calls)), m_fail(std::move(fail))
    {
    }
    TweakStatus get_current_state() const override
    {
        if (m_fail == "state")
            throw std::runtime_error("state check broke");
        return m_fail == "applied" ? TweakStatus::APPLIED : TweakStatus::DEFAULT;
    }
    RawValues get_current_values() const override
    {
        ++m_calls->values;
        if (m_fail == "values")
            throw std::runtime_error("cannot read values");
        return {{"HKCU\\Software\\Fake\\" + meta.id, 1}};
    }
    TweakResult apply() const override
    {
        ++m_calls->applies;
        if (m_fail == "apply")
            throw std::runtime_error("apply broke");
        if (m_fail == "refuse")
            return TweakResult(false, "refused");
        return TweakResult(true, "applied " + meta.id);
    }
    TweakResult restore(const std::optional<RawValues> &original_values) const override
    {
        m_calls->restores.append(original_values);
        return TweakResult(true, "restored " + meta.id);
    }

private:
    std::shared_ptr<Calls> m_calls;
    QString m_fail;
};

class FakeRestorePoint final : public RestorePointCreator
{
public:
    explicit FakeRestorePoint(QStringList *descriptions, bool ok) : m_descriptions(descriptions), m_ok(ok) {}
    std::pair<bool, QString> create_restore_point(const QString &description) override
    {
        m_descriptions->append(description);
        return {m_ok, m_ok ? "created" : "System Restore is off"};
    }

private:
    QStringList *m_descriptions;
    bool m_ok;
};

TweakMeta meta(const QString &id, const QString &name, bool admin = false, const QString &category = "Test")
{
    return TweakMeta{id, name, "About " + id, category, "", "", "", "", admin, false, true, true};
}

struct Report
{
    QString message;
    int current;
    int total;
    bool operator==(const Report &o) const { return message == o.message && current == o.current && total == o.total; }
};

QString logText()
{
    QFile f(get_log_path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestTweakEngine final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_engine.reset(); m_root.reset(); }

    void reportSequenceOfABatch();
    void nothingToApply_data();
    void nothingToApply();
    void repeatedIdIsProcessedTwice();
    void withoutRightsNoRestorePointAndGatedTweak();
    void failedRestorePointDoesNotStopTheBatch();
    void noBackupWhenNotWanted_data();
    void noBackupWhenNotWanted();
    void failuresBecomeResults_data();
    void failuresBecomeResults();
    void throwingCallbackChangesNothing();
    void adminIsAskedAtEveryCheck();
    void restoreChecks_data();
    void restoreChecks();
    void restoreUsesLatestBackup();
    void restoreFromBadBackups_data();
    void restoreFromBadBackups();
    void registryAndLookups();
    void appliedCountSkipsFailingChecks();
    void registryTweakThroughTheEngine();
    void appliedByProgramFromBackupsOrThisRun();

private:
    TweakPtr fake(const QString &id, const QString &name, bool admin = false, const QString &fail = {},
                  const QString &category = "Test")
    {
        return std::make_shared<FakeTweak>(meta(id, name, admin, category), m_calls, fail);
    }
    QStringList backupFiles() const
    {
        return QDir(m_root->file("backups")).entryList({"*.json"}, QDir::Files, QDir::Name);
    }

    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<TweakEngine> m_engine;
    std::shared_ptr<Calls> m_calls;
    QStringList m_restorePoints;
    QList<Report> m_reports;
    bool m_admin = true;
    int m_adminQuestions = 0;
};

void TestTweakEngine::init()
{
    m_root = std::make_unique<TestRoot>();
    m_calls = std::make_shared<Calls>();
    m_restorePoints.clear();
    m_reports.clear();
    m_admin = true;
    m_adminQuestions = 0;
    m_engine = std::make_unique<TweakEngine>(std::make_unique<FakeRestorePoint>(&m_restorePoints, true), [this] {
        ++m_adminQuestions;
        return m_admin;
    });
    m_engine->set_progress_callback([this](const QString &m, int c, int t) { m_reports.append({m, c, t}); });
}

void TestTweakEngine::reportSequenceOfABatch()
{
    m_engine->register_many({fake("a", "Alpha"), fake("b", "Beta", true)});
    const QList<TweakResult> results = m_engine->apply_tweaks({"a", "b"});
    const QList<Report> expected = {
        {"Creating Windows System Restore Point...", 0, 2},
        {"Preparing: Alpha", 1, 2},
        {"Creating backup for Alpha...", 1, 2},
        {"Applying: Alpha", 1, 2},
        {"Preparing: Beta", 2, 2},
        {"Creating backup for Beta...", 2, 2},
        {"Applying: Beta", 2, 2},
        {"Completed.", 2, 2},
    };
    QCOMPARE(m_reports.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(m_reports.at(i) == expected.at(i), qPrintable(m_reports.at(i).message));
    QCOMPARE(m_restorePoints, QStringList{"TOVIK'S OPTIMIZER - Before applying selected tweaks"});
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).message, QString("applied a"));
    QCOMPARE(results.at(1).message, QString("applied b"));
    QCOMPARE(backupFiles().size(), 2);
    const QString log = logText();
    QVERIFY(log.contains("| INFO     | TweakEngine | [1/2] Applying: Alpha"));
    QVERIFY(log.contains("| INFO     | TweakEngine | Applied successfully: b"));
}

void TestTweakEngine::nothingToApply_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("empty selection") << QStringList{};
    QTest::newRow("unknown ids only") << QStringList{"nope", "gone"};
}

void TestTweakEngine::nothingToApply()
{
    QFETCH(QStringList, ids);
    m_engine->register_tweak(fake("a", "Alpha"));
    QVERIFY(m_engine->apply_tweaks(ids).isEmpty());
    QVERIFY(m_reports.isEmpty());
    QVERIFY(m_restorePoints.isEmpty());
}

void TestTweakEngine::repeatedIdIsProcessedTwice()
{
    m_engine->register_tweak(fake("a", "Alpha"));
    const QList<TweakResult> results = m_engine->apply_tweaks({"a", "unknown", "a"}, false);
    QCOMPARE(results.size(), 2);
    QCOMPARE(m_calls->applies, 2);
    QCOMPARE(m_reports.first(), (Report{"Preparing: Alpha", 1, 2}));
    QCOMPARE(m_reports.last(), (Report{"Completed.", 2, 2}));
    // Both backups are kept, even within one second.
    QCOMPARE(backupFiles().size(), 2);
}

void TestTweakEngine::withoutRightsNoRestorePointAndGatedTweak()
{
    m_admin = false;
    m_engine->register_many({fake("needs", "Needs Rights", true), fake("free", "Free")});
    const QList<TweakResult> results = m_engine->apply_tweaks({"needs", "free"});
    QVERIFY(m_restorePoints.isEmpty());
    QCOMPARE(m_reports.first(), (Report{"Preparing: Needs Rights", 1, 2}));
    QCOMPARE(results.size(), 2);
    QVERIFY(!results.at(0).success);
    QCOMPARE(results.at(0).message, QString("'Needs Rights' requires Administrator privileges."));
    QCOMPARE(results.at(0).details, QString("Please restart the application as Administrator."));
    QVERIFY(results.at(1).success);
    QCOMPARE(m_calls->values, 1); // only the free tweak was read
    QCOMPARE(backupFiles(), QStringList{backupFiles().value(0)});
    QVERIFY(backupFiles().value(0).startsWith("free_"));
}

void TestTweakEngine::failedRestorePointDoesNotStopTheBatch()
{
    m_engine->set_restore_point(std::make_unique<FakeRestorePoint>(&m_restorePoints, false));
    m_engine->register_many({fake("a", "Alpha"), fake("b", "Beta")});
    const QList<TweakResult> results = m_engine->apply_tweaks({"a", "b"});
    QCOMPARE(m_restorePoints.size(), 1);
    QCOMPARE(results.size(), 2);
    QVERIFY(results.at(0).success && results.at(1).success);
    QVERIFY(logText().contains("| WARNING  | TweakEngine | Restore point skipped/failed: System Restore is off"));
}

void TestTweakEngine::noBackupWhenNotWanted_data()
{
    QTest::addColumn<bool>("createBackup");
    QTest::addColumn<bool>("backupAvailable");
    QTest::newRow("backups switched off") << false << true;
    QTest::newRow("tweak without backups") << true << false;
}

void TestTweakEngine::noBackupWhenNotWanted()
{
    QFETCH(bool, createBackup);
    QFETCH(bool, backupAvailable);
    TweakMeta m = meta("a", "Alpha");
    m.backup_available = backupAvailable;
    m_engine->register_tweak(std::make_shared<FakeTweak>(m, m_calls));
    QCOMPARE(m_engine->apply_tweaks({"a"}, false, createBackup).size(), 1);
    QVERIFY(backupFiles().isEmpty());
    for (const Report &r : std::as_const(m_reports))
        QVERIFY(!r.message.startsWith("Creating backup"));
    QCOMPARE(m_reports.size(), 3);
}

void TestTweakEngine::failuresBecomeResults_data()
{
    QTest::addColumn<QString>("fail");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");
    QTest::newRow("values cannot be read") << "values" << "Error applying 'Alpha'" << "cannot read values";
    QTest::newRow("apply throws") << "apply" << "Error applying 'Alpha'" << "apply broke";
    QTest::newRow("apply refuses") << "refuse" << "refused" << "";
}

void TestTweakEngine::failuresBecomeResults()
{
    QFETCH(QString, fail);
    QFETCH(QString, message);
    QFETCH(QString, details);
    m_engine->register_many({fake("a", "Alpha", false, fail), fake("b", "Beta")});
    const QList<TweakResult> results = m_engine->apply_tweaks({"a", "b"}, false);
    QCOMPARE(results.size(), 2);
    QVERIFY(!results.at(0).success);
    QCOMPARE(results.at(0).message, message);
    QCOMPARE(results.at(0).details, details);
    QVERIFY(results.at(1).success);
    const QString log = logText();
    if (fail == "refuse")
        QVERIFY(log.contains("| WARNING  | TweakEngine | Apply failed for a: refused"));
    else
        QVERIFY(log.contains("| ERROR    | TweakEngine | Unhandled error applying a\n" + details));
}

void TestTweakEngine::throwingCallbackChangesNothing()
{
    m_engine->register_many({fake("a", "Alpha"), fake("b", "Beta")});
    int calls = 0;
    m_engine->set_progress_callback([&calls](const QString &, int, int) {
        ++calls;
        throw std::runtime_error("observer broke");
    });
    const QList<TweakResult> results = m_engine->apply_tweaks({"a", "b"});
    QCOMPARE(calls, 8);
    QCOMPARE(results.size(), 2);
    QVERIFY(results.at(0).success && results.at(1).success);
    m_engine->set_progress_callback(nullptr);
    QCOMPARE(m_engine->apply_tweaks({"a"}, false).size(), 1);
}

void TestTweakEngine::adminIsAskedAtEveryCheck()
{
    m_engine->register_many({fake("a", "Alpha", true), fake("b", "Beta", true), fake("c", "Free")});
    m_engine->apply_tweaks({"a", "b", "c"});
    QCOMPARE(m_adminQuestions, 3); // restore point, a, b
}

void TestTweakEngine::restoreChecks_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("reversible");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown id") << "missing" << true << true << "Tweak not found.";
    QTest::newRow("not reversible") << "a" << false << true << "This tweak is not marked as reversible.";
    QTest::newRow("rights missing") << "a" << true << false
                                    << "Administrator privileges required to restore this tweak.";
}

void TestTweakEngine::restoreChecks()
{
    QFETCH(QString, id);
    QFETCH(bool, reversible);
    QFETCH(bool, admin);
    QFETCH(QString, message);
    TweakMeta m = meta("a", "Alpha", true);
    m.reversible = reversible;
    m_engine->register_tweak(std::make_shared<FakeTweak>(m, m_calls));
    m_admin = admin;
    const TweakResult result = m_engine->restore_tweak(id);
    QVERIFY(!result.success);
    QCOMPARE(result.message, message);
    QVERIFY(result.details.isEmpty());
    QVERIFY(m_calls->restores.isEmpty());
}

void TestTweakEngine::restoreUsesLatestBackup()
{
    m_engine->register_tweak(fake("a", "Alpha"));
    TweakResult result = m_engine->restore_tweak("a");
    QCOMPARE(result.message, QString("restored a"));
    QCOMPARE(m_calls->restores.size(), 1);
    QVERIFY(!m_calls->restores.at(0)); // never backed up

    m_engine->backup().create_backup("a", {{"HKCU\\K\\v", 1}});
    m_engine->backup().create_backup("a", {{"HKCU\\K\\v", 2}});
    m_engine->restore_tweak("a");
    m_engine->restore_tweak("a"); // the backup stays and is used again
    QCOMPARE(m_calls->restores.size(), 3);
    QCOMPARE(*m_calls->restores.at(1), RawValues({{"HKCU\\K\\v", qlonglong(2)}}));
    QCOMPARE(*m_calls->restores.at(2), RawValues({{"HKCU\\K\\v", qlonglong(2)}}));
    QVERIFY(logText().contains("| INFO     | TweakEngine | Restore result for a: restored a"));
}

void TestTweakEngine::restoreFromBadBackups_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folderIsFile");
    QTest::addColumn<QString>("message"); // empty: the tweak's restore ran with null
    QTest::newRow("damaged file") << QByteArray("{\"original_values\": {") << false << "";
    QTest::newRow("empty document") << QByteArray("{}") << false << "";
    QTest::newRow("array at the top") << QByteArray("[1, 2]") << false << "Restore failed";
    QTest::newRow("values not an object") << QByteArray("{\"original_values\": [1]}") << false << "Restore failed";
    QTest::newRow("folder cannot be listed") << QByteArray() << true << "Restore failed";
}

void TestTweakEngine::restoreFromBadBackups()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folderIsFile);
    QFETCH(QString, message);
    m_engine->register_tweak(fake("a", "Alpha"));
    QFile file(folderIsFile ? m_root->file("backups") : m_root->file("backups/a_20250101_120000.json"));
    if (folderIsFile)
        QVERIFY(QDir(m_root->file("backups")).removeRecursively()); // the engine made it at its creation
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const TweakResult result = m_engine->restore_tweak("a");
    if (message.isEmpty()) {
        QVERIFY(result.success);
        QCOMPARE(m_calls->restores.size(), 1);
        QVERIFY(!m_calls->restores.at(0));
    } else {
        QVERIFY(!result.success);
        QCOMPARE(result.message, message);
        QVERIFY(!result.details.isEmpty());
        QVERIFY(m_calls->restores.isEmpty());
        QVERIFY(logText().contains("| ERROR    | TweakEngine | Error restoring a\n"));
    }
}

void TestTweakEngine::registryAndLookups()
{
    TweakEngine empty(nullptr, [] { return false; });
    QVERIFY(empty.get_categories().isEmpty());
    QVERIFY(empty.get_all().isEmpty());
    QVERIFY(!empty.get("x"));

    m_engine->register_many({fake("a", "Alpha", false, {}, "Gaming"), fake("b", "Beta", false, {}, "GPU AMD"),
                             fake("c", "Gamma", false, {}, "Gaming")});
    const TweakPtr replacement = fake("a", "Alpha 2", false, {}, "Zed");
    m_engine->register_tweak(replacement);
    QStringList ids;
    for (const TweakPtr &t : m_engine->get_all())
        ids.append(t->meta.id);
    QCOMPARE(ids, QStringList({"a", "b", "c"}));
    QCOMPARE(m_engine->get("a"), replacement);
    QCOMPARE(m_engine->get_categories(), QStringList({"GPU AMD", "Gaming", "Zed"}));
    QCOMPARE(m_engine->get_by_category("Gaming").size(), 1);
    QVERIFY(m_engine->get_by_category("gaming").isEmpty());
}

void TestTweakEngine::appliedCountSkipsFailingChecks()
{
    m_engine->register_many({fake("a", "A", false, "applied"), fake("b", "B", false, "state"),
                             fake("c", "C", false, "applied"), fake("d", "D")});
    QCOMPARE(m_engine->get_applied_count(), 2);
}

void TestTweakEngine::registryTweakThroughTheEngine()
{
    const QString path = "Software\\Microsoft\\GameBar";
    m_engine->register_many({
        std::make_shared<RegistryTweak>(meta("game_mode_enable", "Game Mode"),
                                        QList<RegistryValue>{{"HKCU", path, "AutoGameModeEnabled", 1, platform::RegDword}},
                                        QList<RegistryValue>{{"HKCU", path, "AutoGameModeEnabled", 0, platform::RegDword}}),
        std::make_shared<RegistryTweak>(meta("bad_data", "Bad Data"),
                                        QList<RegistryValue>{{"HKCU", path, "Bad", "not a number", platform::RegDword}}),
    });
    const QList<TweakResult> results = m_engine->apply_tweaks({"game_mode_enable", "bad_data"});
    QVERIFY(results.at(0).success);
    QCOMPARE(m_engine->get("game_mode_enable")->get_current_state(), TweakStatus::APPLIED);
    QVERIFY(!results.at(1).success);
    QCOMPARE(results.at(1).message, QString("Error applying 'Bad Data'"));
    QVERIFY(results.at(1).details.contains("REG_DWORD"));
    QCOMPARE(m_engine->get_applied_count(), 1);

    // The value did not exist before: restoring to the original removes it again.
    QCOMPARE(m_engine->restore_tweak("game_mode_enable").message, QString("'Game Mode' restored to its original values."));
    QVERIFY(!platform::registry().read("HKCU", path, "AutoGameModeEnabled"));
    QCOMPARE(m_engine->get("game_mode_enable")->get_current_state(), TweakStatus::DEFAULT);
}

void TestTweakEngine::appliedByProgramFromBackupsOrThisRun()
{
    m_engine->register_many({fake("kept", "Kept"), fake("fresh", "Fresh"), fake("refused", "Refused", false, "refuse"),
                             fake("here", "Here")});
    QVERIFY(m_engine->backup().create_backup("kept", {})); // from an earlier run
    QVERIFY(m_engine->was_applied_by_program("kept"));
    QVERIFY(!m_engine->was_applied_by_program("fresh"));

    // Applied now without a backup, or refused with one.
    m_engine->apply_tweaks({"here"}, false, false);
    m_engine->apply_tweaks({"refused"}, false, false);
    QVERIFY(m_engine->was_applied_by_program("here"));
    QVERIFY(!m_engine->was_applied_by_program("refused"));
    QVERIFY(!m_engine->was_applied_by_program("fresh"));
}

QTEST_GUILESS_MAIN(TestTweakEngine)
#include "tst_tweak_engine.moc"
