#include "core/system/machine_state.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "support/test_root.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QThread>
#include <QtTest>

using platform::sim::SimulatedMachine;

class TestSimulatedMachine final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(); }
    void cleanup() { m_root.reset(); }

    void damagedMachineIsMovedAsideAndMadeAnew_data();
    void damagedMachineIsMovedAsideAndMadeAnew();
    void healthyMachineIsKept();
    void settingReadOnceIsFreshAndLeavesNoConnection();

private:
    QString dbPath() const { return QDir(m_root->sim_dir()).filePath("machine.db"); }
    QByteArray readFile(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TestRoot> m_root;
};

void TestSimulatedMachine::damagedMachineIsMovedAsideAndMadeAnew_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a database") << QByteArray("this is no SQLite file, just some text\n").repeated(200);
    // The first page of a database and then nothing: its tables are gone.
    QByteArray header("SQLite format 3\0", 16);
    QTest::newRow("cut off after the header") << header + QByteArray(4096 - 16, '\0');
}

void TestSimulatedMachine::damagedMachineIsMovedAsideAndMadeAnew()
{
    QFETCH(QByteArray, content);
    QDir().mkpath(m_root->sim_dir());
    QFile f(dbPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    const QStringList problems = machine_state::problems_at_open();
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().startsWith("The simulated Windows machine at " + QDir::toNativeSeparators(dbPath())
                                         + " was damaged ("),
             qPrintable(problems.first()));
    const QStringList aside = QDir(m_root->sim_dir()).entryList({"machine.db.damaged-*"});
    QCOMPARE(aside.size(), 1);
    QVERIFY(problems.first().contains("moved to " + QDir::toNativeSeparators(QDir(m_root->sim_dir()).filePath(aside.first()))));
    QCOMPARE(readFile(QDir(m_root->sim_dir()).filePath(aside.first())), content); // kept as it was

    // A fresh machine with Windows defaults, not made-up facts.
    const auto product = platform::registry().read("HKLM", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName");
    QVERIFY(product);
    QCOMPARE(product->data.toString(), QString("Windows 10 Pro"));
    QVERIFY(SimulatedMachine::set_setting("elevated", "1"));
    QCOMPARE(SimulatedMachine::setting("elevated"), QString("1"));
}

void TestSimulatedMachine::healthyMachineIsKept()
{
    QVERIFY(SimulatedMachine::set_setting("marker", "kept"));
    QVERIFY(machine_state::problems_at_open().isEmpty());
    QVERIFY(QDir(m_root->sim_dir()).entryList({"machine.db.damaged-*"}).isEmpty());
    QCOMPARE(SimulatedMachine::setting("marker"), QString("kept"));
}

// A thread that only asks for a setting (a pool thread starting a tool) sees
// every change made before it asks, and keeps no connection afterwards.
void TestSimulatedMachine::settingReadOnceIsFreshAndLeavesNoConnection()
{
    const auto onThread = [](const QString &key) {
        QString value;
        std::unique_ptr<QThread> thread(QThread::create([&] { value = SimulatedMachine::setting_once(key, "none"); }));
        thread->start();
        thread->wait();
        return value;
    };

    QCOMPARE(onThread("tool_time_limit_ms"), QString("none"));
    QVERIFY(!QFile::exists(dbPath())); // asking makes no machine

    QVERIFY(SimulatedMachine::set_setting("tool_time_limit_ms", "300"));
    const QStringList connections = QSqlDatabase::connectionNames();
    QCOMPARE(onThread("tool_time_limit_ms"), QString("300"));
    QVERIFY(SimulatedMachine::set_setting("tool_time_limit_ms", "400"));
    QCOMPARE(onThread("tool_time_limit_ms"), QString("400"));
    QCOMPARE(SimulatedMachine::setting_once("tool_time_limit_ms"), QString("400"));
    QCOMPARE(onThread("no_such_setting"), QString("none"));
    QCOMPARE(QSqlDatabase::connectionNames(), connections);
}

QTEST_GUILESS_MAIN(TestSimulatedMachine)
#include "tst_simulated_machine.moc"
