// "toviks-cli export": the real tool on a fresh program root and simulated machine.

#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "support/cli_run.h"
#include "support/test_root.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The tool's run with its outputs as text.
struct Run
{
    int exit_code = -1;
    QString out;
    QString err;
};

QString regText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("<no BOM>");
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

} // namespace

class TestExportCommand final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_root.reset(); }

    void writesTheFormAndNamesWhatIsLeftOut();
    void undoFileHoldsTheOriginalsFromBeforeAnApply();
    void jsonDocument();
    void refusals_data();
    void refusals();

private:
    Run run(const QStringList &args) const;

    std::unique_ptr<TestRoot> m_root;
};

void TestExportCommand::init()
{
    m_root = std::make_unique<TestRoot>();
    const QString bin = TestRoot::program_dir();
    QVERIFY(QFile::copy(bin + "/toviks-cli", m_root->file("toviks-cli")));
    QVERIFY(QFile::link(bin + "/tools", m_root->file("tools")));
    platform::sim::SimulatedMachine::set_setting("elevated", "0");
    // The machine is made from its seed at the first read.
    const auto hidden = platform::registry().read("HKCU", "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                                                  "HideFileExt");
    QVERIFY(hidden && hidden->data.toInt() == 1);
}

Run TestExportCommand::run(const QStringList &args) const
{
    const CliRun r = run_cli(*m_root, args);
    return Run{r.exit_code, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
}

void TestExportCommand::writesTheFormAndNamesWhatIsLeftOut()
{
    const QStringList before = simulated_registry_rows();
    const QString file = m_root->file("out.reg");
    const Run r = run({"export", "--format", "reg", "ui_show_extensions", "power_disable_hibernate", "-o", file});
    QCOMPARE(r.exit_code, 0);
    QVERIFY2(r.out.startsWith("Exported 2 tweak(s) as reg to " + file), qPrintable(r.out));
    // The script tweak is named on standard error and in the file.
    QVERIFY2(r.err.contains("Not included: power_disable_hibernate ("), qPrintable(r.err));
    const QString text = regText(file);
    QVERIFY(text.startsWith("Windows Registry Editor Version 5.00\r\n"));
    QVERIFY(text.contains(";   power_disable_hibernate ("));
    QVERIFY(text.contains("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced]\r\n"
                          "\"HideFileExt\"=dword:00000000\r\n"));
    QCOMPARE(simulated_registry_rows(), before); // exporting changes nothing here

    const Run ps = run({"export", "--format", "ps1", "--preset", "Privacy", "-o", m_root->file("privacy.ps1")});
    QCOMPARE(ps.exit_code, 0);
    QFile script(m_root->file("privacy.ps1"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    QVERIFY(script.readAll().contains("Set-TovikValue -Hive 'HKEY_CURRENT_USER' -Path "
                                      "'Software\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo' -Name 'Enabled'"));
}

void TestExportCommand::undoFileHoldsTheOriginalsFromBeforeAnApply()
{
    QCOMPARE(run({"apply", "ui_show_extensions", "--yes"}).exit_code, 0);
    const QString file = m_root->file("undo.reg");
    QCOMPARE(run({"export", "--format", "undo-reg", "ui_show_extensions", "-o", file}).exit_code, 0);
    const QString text = regText(file);
    // The machine holds 0 now; the journal remembers the 1 from before.
    QVERIFY2(text.contains("\"HideFileExt\"=dword:00000001\r\n"), qPrintable(text));
    QVERIFY(text.contains("; 1 originals come from this program's journal"));
}

void TestExportCommand::jsonDocument()
{
    const QString file = m_root->file("play.yml");
    const Run r = run({"export", "--format", "ansible", "ui_show_extensions", "power_disable_hibernate", "-o", file,
                       "--json"});
    QCOMPARE(r.exit_code, 0);
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(doc.value("format").toString(), "ansible");
    QCOMPARE(doc.value("file").toString(), file);
    QCOMPARE(doc.value("tweaks").toArray(), QJsonArray({"ui_show_extensions", "power_disable_hibernate"}));
    QCOMPARE(doc.value("not_included").toArray(), QJsonArray());
    QCOMPARE(doc.value("bytes").toInt(), int(QFileInfo(file).size()));
}

void TestExportCommand::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("message");
    const QString out = "OUT";
    QTest::newRow("no format") << QStringList{"export", "ui_show_extensions", "-o", out} << 2 << "--format must be one of";
    QTest::newRow("unknown format") << QStringList{"export", "--format", "msi", "ui_show_extensions", "-o", out} << 2
                                    << "reg, undo-reg, ps1, ansible";
    QTest::newRow("no file") << QStringList{"export", "--format", "reg", "ui_show_extensions"} << 2 << "-o FILE";
    QTest::newRow("no tweaks") << QStringList{"export", "--format", "reg", "-o", out} << 2 << "no tweak ids given";
    QTest::newRow("unknown id") << QStringList{"export", "--format", "reg", "nope", "-o", out} << 2 << "nope";
    QTest::newRow("conflict") << QStringList{"export", "--format", "ps1", "input_mouse_hover_time", "inp_menu_delay", "-o", out}
                              << 2 << "input_mouse_hover_time and inp_menu_delay both write";
    QTest::newRow("unwritable file") << QStringList{"export", "--format", "reg", "ui_show_extensions", "-o",
                                                    "MISSING/dir/x.reg"}
                                     << 1 << "Could not write";
}

void TestExportCommand::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit_code);
    QFETCH(QString, message);
    args.replaceInStrings("OUT", m_root->file("out.any"));
    args.replaceInStrings("MISSING", m_root->file("missing"));
    const Run r = run(args);
    QCOMPARE(r.exit_code, exit_code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(m_root->file("out.any")));
}

QTEST_GUILESS_MAIN(TestExportCommand)
#include "tst_export_command.moc"
