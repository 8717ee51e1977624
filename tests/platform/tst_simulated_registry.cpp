#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "support/test_root.h"

#include <QProcess>
#include <QThread>
#include <QtTest>

using platform::RegistryData;
using platform::RegistryError;
using platform::registry;
using platform::sim::SimulatedMachine;

namespace {

constexpr const char *ChildEnv = "TOVIK_TEST_REGISTRY_WRITER";
constexpr int ChildValues = 150;

// Run as a second process: writes its own values while the parent writes too.
int writerChild(const QString &tag)
{
    for (int i = 0; i < ChildValues; ++i)
        if (!registry().write("HKCU", "Software\\Shared\\" + tag, QString::number(i),
                              {platform::RegDword, QVariant::fromValue<qulonglong>(i)}))
            return 1;
    return 0;
}

} // namespace

class TestSimulatedRegistry final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(); }
    void cleanup() { m_root.reset(); }

    void seedHoldsWindowsDefaults_data();
    void seedHoldsWindowsDefaults();
    void writesAndReadsBackEachType_data();
    void writesAndReadsBackEachType();
    void namesCompareAsWindowsDoes_data();
    void namesCompareAsWindowsDoes();
    void keysExistApartFromValues();
    void refusals_data();
    void refusals();
    void machineWideHivesNeedElevation();
    void threadsShareTheMachine();
    void processesShareTheMachine();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestSimulatedRegistry::seedHoldsWindowsDefaults_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QVariant>("data");
    const QString cv = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    QTest::newRow("product name") << cv << "ProductName" << quint32(platform::RegSz) << QVariant("Windows 10 Pro");
    QTest::newRow("build") << cv << "CurrentBuild" << quint32(platform::RegSz) << QVariant("22631");
    QTest::newRow("edition") << cv << "EditionID" << quint32(platform::RegSz) << QVariant("Professional");
    QTest::newRow("display version") << cv << "DisplayVersion" << quint32(platform::RegSz) << QVariant("23H2");
    QTest::newRow("64-bit integer") << cv << "InstallTime" << quint32(platform::RegQword)
                                    << QVariant::fromValue<qulonglong>(133400000000000000ull);
    QTest::newRow("expandable text") << "SYSTEM\\CurrentControlSet\\Control\\CrashControl" << "DumpFile"
                                     << quint32(platform::RegExpandSz) << QVariant("%SystemRoot%\\MEMORY.DMP");
    QTest::newRow("list of texts") << "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management"
                                   << "PagingFiles" << quint32(platform::RegMultiSz)
                                   << QVariant(QStringList{"?:\\pagefile.sys"});
    QTest::newRow("DWORD above 2^31") << "SYSTEM\\CurrentControlSet\\Control\\FileSystem"
                                      << "NtfsDisableLastAccessUpdate" << quint32(platform::RegDword)
                                      << QVariant::fromValue<qulonglong>(2147483650ull);
}

void TestSimulatedRegistry::seedHoldsWindowsDefaults()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(quint32, type);
    QFETCH(QVariant, data);
    const auto value = registry().read("HKLM", path, name);
    QVERIFY(value);
    QCOMPARE(value->type, type);
    QCOMPARE(value->data, data);
}

void TestSimulatedRegistry::writesAndReadsBackEachType_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QVariant>("expected");
    const auto u = [](qulonglong v) { return QVariant::fromValue<qulonglong>(v); };
    QTest::newRow("DWORD 0") << quint32(platform::RegDword) << QVariant(0) << u(0);
    QTest::newRow("DWORD 4294967295") << quint32(platform::RegDword) << u(4294967295ull) << u(4294967295ull);
    QTest::newRow("QWORD max") << quint32(platform::RegQword) << u(~0ull) << u(~0ull);
    QTest::newRow("empty text") << quint32(platform::RegSz) << QVariant(QString("")) << QVariant(QString(""));
    QTest::newRow("non-ASCII text") << quint32(platform::RegSz) << QVariant(QString::fromUtf8("Grüße 🎮"))
                                    << QVariant(QString::fromUtf8("Grüße 🎮"));
    QTest::newRow("expandable text") << quint32(platform::RegExpandSz) << QVariant("%TEMP%\\x") << QVariant("%TEMP%\\x");
    QTest::newRow("list of texts") << quint32(platform::RegMultiSz) << QVariant(QStringList{"a", "b c"})
                                   << QVariant(QStringList{"a", "b c"});
    QTest::newRow("empty list") << quint32(platform::RegMultiSz) << QVariant(QStringList{}) << QVariant(QStringList{});
    QTest::newRow("bytes with zeros") << quint32(platform::RegBinary) << QVariant(QByteArray("\x00\x01\xff", 3))
                                      << QVariant(QByteArray("\x00\x01\xff", 3));
}

void TestSimulatedRegistry::writesAndReadsBackEachType()
{
    QFETCH(quint32, type);
    QFETCH(QVariant, data);
    QFETCH(QVariant, expected);
    QVERIFY(registry().write("HKCU", "Software\\Tovik\\Types", "", {type, data}));
    const auto value = registry().read("HKCU", "Software\\Tovik\\Types", "");
    QVERIFY(value);
    QCOMPARE(value->type, type);
    QCOMPARE(value->data, expected);
    // An empty text is a value that exists, not a missing one.
    QVERIFY(value->data.isValid());
}

void TestSimulatedRegistry::namesCompareAsWindowsDoes_data()
{
    QTest::addColumn<QString>("writtenPath");
    QTest::addColumn<QString>("writtenName");
    QTest::addColumn<QString>("readPath");
    QTest::addColumn<QString>("readName");
    QTest::addColumn<bool>("found");
    QTest::newRow("ASCII case") << "Software\\Foo" << "Bar" << "SOFTWARE\\fOO" << "bAR" << true;
    QTest::newRow("non-ASCII case") << QString::fromUtf8("Software\\Ärger") << QString::fromUtf8("Größe")
                                    << QString::fromUtf8("software\\äRGER") << QString::fromUtf8("GRÖßE") << true;
    QTest::newRow("sharp s is not SS") << "Software\\X" << QString::fromUtf8("Maß") << "Software\\X" << "MASS"
                                       << false;
    QTest::newRow("other key") << "Software\\Foo" << "Bar" << "Software\\Foo2" << "Bar" << false;
}

void TestSimulatedRegistry::namesCompareAsWindowsDoes()
{
    QFETCH(QString, writtenPath);
    QFETCH(QString, writtenName);
    QFETCH(QString, readPath);
    QFETCH(QString, readName);
    QFETCH(bool, found);
    QVERIFY(registry().write("HKCU", writtenPath, writtenName, {platform::RegSz, QString("v")}));
    QCOMPARE(bool(registry().read("hkcu", readPath, readName)), found);
    if (found) {
        // Writing under the other spelling replaces the value instead of adding one.
        QVERIFY(registry().write("HKCU", readPath, readName, {platform::RegSz, QString("w")}));
        QCOMPARE(registry().read("HKCU", writtenPath, writtenName)->data, QVariant("w"));
    }
}

void TestSimulatedRegistry::keysExistApartFromValues()
{
    QVERIFY(!registry().key_exists("HKCU", "Software\\New"));
    QVERIFY(registry().write("HKCU", "Software\\New\\Deep\\Key", "v", {platform::RegDword, 1}));
    QVERIFY(registry().key_exists("HKCU", "Software\\New"));
    QVERIFY(registry().key_exists("HKCU", "software\\new\\deep"));
    QVERIFY(registry().key_exists("HKCU", "Software\\New\\Deep\\Key"));

    QVERIFY(registry().remove("HKCU", "Software\\New\\Deep\\Key", "V"));
    QVERIFY(!registry().read("HKCU", "Software\\New\\Deep\\Key", "v"));
    QVERIFY(registry().key_exists("HKCU", "Software\\New\\Deep\\Key"));
    // A seeded key without values.
    QVERIFY(registry().key_exists("HKCU", "Software\\Microsoft\\Siuf\\Rules"));
}

void TestSimulatedRegistry::refusals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<long>("code");
    QTest::newRow("read missing key") << "read" << "Software\\Missing" << QVariant() << 2L;
    QTest::newRow("remove missing key") << "remove" << "Software\\Missing" << QVariant() << 2L;
    QTest::newRow("remove missing value") << "remove" << "Software\\Microsoft\\Siuf\\Rules" << QVariant() << 2L;
    QTest::newRow("empty path component") << "write" << "Software\\\\X" << QVariant(1) << 161L;
    QTest::newRow("leading backslash") << "write" << "\\Software\\X" << QVariant(1) << 161L;
    QTest::newRow("text for DWORD") << "write" << "Software\\X" << QVariant("1") << 87L;
    QTest::newRow("DWORD above range") << "write" << "Software\\X" << QVariant::fromValue<qulonglong>(1ull << 32)
                                       << 87L;
    QTest::newRow("negative DWORD") << "write" << "Software\\X" << QVariant(-1) << 87L;
}

void TestSimulatedRegistry::refusals()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QVariant, data);
    QFETCH(long, code);
    RegistryError error;
    bool ok = false;
    if (operation == "read")
        ok = bool(registry().read("HKCU", path, "v", &error));
    else if (operation == "remove")
        ok = registry().remove("HKCU", path, "v", &error);
    else
        ok = registry().write("HKCU", path, "v", {platform::RegDword, data}, &error);
    QVERIFY(!ok);
    QCOMPARE(error.code, code);
    QVERIFY(!error.text.isEmpty());
    QVERIFY(!registry().key_exists("HKCU", "Software\\X"));
}

void TestSimulatedRegistry::machineWideHivesNeedElevation()
{
    const QString path = "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
    for (const QString hive : {"HKLM", "HKU", "HKCR"}) {
        RegistryError error;
        QVERIFY2(!registry().write(hive, path, "HwSchMode", {platform::RegDword, 2}, &error), qPrintable(hive));
        QCOMPARE(error.code, 5L);
        QCOMPARE(error.text, QString("Access is denied."));
    }
    QVERIFY(!registry().remove("HKLM", path, "HwSchMode"));
    QCOMPARE(registry().read("HKLM", path, "HwSchMode")->data, QVariant::fromValue<qulonglong>(1));

    QVERIFY(SimulatedMachine::set_setting("elevated", "1"));
    QVERIFY(registry().write("HKLM", path, "HwSchMode", {platform::RegDword, 2}));
    QCOMPARE(registry().read("HKLM", path, "HwSchMode")->data, QVariant::fromValue<qulonglong>(2));
    QVERIFY(registry().remove("HKLM", path, "HwSchMode"));
}

void TestSimulatedRegistry::threadsShareTheMachine()
{
    constexpr int Threads = 6, Values = 60;
    QList<QThread *> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.append(QThread::create([t] {
            for (int i = 0; i < Values; ++i) {
                const QString path = QString("Software\\Threads\\T%1").arg(t);
                registry().write("HKCU", path, QString::number(i), {platform::RegDword, i});
                registry().read("HKCU", path, QString::number(i));
            }
        }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < Values; ++i) {
            const auto value = registry().read("HKCU", QString("Software\\Threads\\T%1").arg(t), QString::number(i));
            QVERIFY(value);
            QCOMPARE(value->data.toInt(), i);
        }
}

void TestSimulatedRegistry::processesShareTheMachine()
{
    QList<QProcess *> children;
    for (const QString tag : {"A", "B"}) {
        auto *child = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ChildEnv, tag);
        env.insert(SimulatedMachine::DirEnv, m_root->sim_dir());
        child->setProcessEnvironment(env);
        child->start(QCoreApplication::applicationFilePath(), {});
        children.append(child);
    }
    for (int i = 0; i < ChildValues; ++i)
        QVERIFY(registry().write("HKCU", "Software\\Shared\\Parent", QString::number(i), {platform::RegDword, i}));
    for (QProcess *child : children) {
        QVERIFY(child->waitForFinished(120000));
        QCOMPARE(child->exitCode(), 0);
    }
    for (const QString tag : {"A", "B", "Parent"})
        for (int i = 0; i < ChildValues; ++i)
            QVERIFY(registry().read("HKCU", "Software\\Shared\\" + tag, QString::number(i)));
    // Whichever process came first seeded the machine.
    QVERIFY(registry().read("HKLM", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName"));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(ChildEnv)) {
        QCoreApplication app(argc, argv);
        return writerChild(qEnvironmentVariable(ChildEnv));
    }
    QCoreApplication app(argc, argv);
    TestSimulatedRegistry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_simulated_registry.moc"
