// Undo and restore put values below HKEY_CURRENT_USER back only into the hive
// of the account whose run changed them: another account's undo or restore is
// refused, with nothing changed, and stays possible for its own account.
#include "core/engine/tweak_engine.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "support/test_root.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using platform::sim::SimulatedMachine;

namespace {

const QString Key = QStringLiteral("Software\\TovikTest");
const QString Ann = QStringLiteral("S-1-5-21-7-7-7-1001");
const QString Bob = QStringLiteral("S-1-5-21-7-7-7-1002");

} // namespace

class TestAccountHives final : public QObject
{
    Q_OBJECT

private slots:
    void anotherAccountsUserValues_data();
    void anotherAccountsUserValues();
    void restoreOfAnotherAccountsTweak();
};

void TestAccountHives::anotherAccountsUserValues_data()
{
    QTest::addColumn<QString>("hive");
    QTest::addColumn<bool>("recorded"); // the journal knows whose run it was
    QTest::addColumn<bool>("refused");
    QTest::newRow("HKCU of another account") << "HKCU" << true << true;
    QTest::newRow("HKLM is the same for both") << "HKLM" << true << false;
    // A run from before the journal kept accounts cannot be told apart.
    QTest::newRow("HKCU, account not recorded") << "HKCU" << false << false;
}

void TestAccountHives::anotherAccountsUserValues()
{
    QFETCH(QString, hive);
    QFETCH(bool, recorded);
    QFETCH(bool, refused);
    TestRoot root;
    SimulatedMachine::set_setting("elevated", "1");
    SimulatedMachine::set_setting("account", Ann);
    TweakEngine engine;
    TweakMeta meta{"t", "Test", "About", "Test", "", "", "", "", false, false, true, true};
    engine.register_tweak(std::make_shared<RegistryTweak>(meta, QList<RegistryValue>{{hive, Key, "V", 1, platform::RegDword}}));
    QVERIFY(engine.apply_tweaks({"t"}, false).front().success);
    const qint64 run = *engine.journal().last_undoable_run();
    QCOMPARE(engine.journal().run_account(run), Ann);
    if (!recorded) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "forget_account");
        db.setDatabaseName(ChangeJournal::default_path());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("DELETE FROM run_accounts"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("forget_account");
    }

    SimulatedMachine::set_setting("account", Bob);
    const UndoReport asBob = engine.undo_run(run);
    QCOMPARE(asBob.success, !refused);
    if (!refused)
        return;
    QVERIFY2(asBob.message.contains(Ann) && asBob.message.contains(Bob) && asBob.message.contains("Nothing was undone"),
             qPrintable(asBob.message));
    QCOMPARE(platform::registry().read(hive, Key, "V")->data, QVariant(qulonglong(1)));
    QCOMPARE(engine.journal().run(run)->undone_by, 0);

    SimulatedMachine::set_setting("account", Ann);
    const UndoReport asAnn = engine.undo_run(run);
    QVERIFY2(asAnn.success, qPrintable(asAnn.message));
    QVERIFY(!platform::registry().read(hive, Key, "V"));
}

void TestAccountHives::restoreOfAnotherAccountsTweak()
{
    TestRoot root;
    SimulatedMachine::set_setting("elevated", "1");
    SimulatedMachine::set_setting("account", Ann);
    TweakEngine engine;
    TweakMeta meta{"t", "Test", "About", "Test", "", "", "", "", false, false, true, true};
    engine.register_tweak(std::make_shared<RegistryTweak>(meta, QList<RegistryValue>{{"HKCU", Key, "V", 1, platform::RegDword}}));
    QVERIFY(engine.apply_tweaks({"t"}, false).front().success);

    SimulatedMachine::set_setting("account", Bob);
    const TweakResult asBob = engine.restore_tweak("t");
    QVERIFY(!asBob.success);
    QVERIFY2(asBob.message.contains(Ann) && asBob.message.contains("Nothing was restored"), qPrintable(asBob.message));
    QCOMPARE(platform::registry().read("HKCU", Key, "V")->data, QVariant(qulonglong(1)));
    QVERIFY(engine.journal().is_applied("t"));

    SimulatedMachine::set_setting("account", Ann);
    const TweakResult asAnn = engine.restore_tweak("t");
    QVERIFY2(asAnn.success, qPrintable(asAnn.message));
    QVERIFY(!platform::registry().read("HKCU", Key, "V"));
}

QTEST_GUILESS_MAIN(TestAccountHives)
#include "tst_account_hives.moc"
