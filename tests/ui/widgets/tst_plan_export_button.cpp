#include "support/modal.h"
#include "support/plan_fixture.h"
#include "ui/widgets/plan_export_button.h"
#include "ui/widgets/themed_message_box.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace plan_fixture;

namespace {

// The export tells its result without a box: any modal dialog that comes up
// is closed and counted.
void countModals(int *count)
{
    when_modal([count](QWidget *modal) {
        ++*count;
        modal->close();
    });
}

} // namespace

class TestPlanExportButton final : public QObject
{
    Q_OBJECT

private slots:
    void writesEachFormAndSaysWhatIsLeftOut_data();
    void writesEachFormAndSaysWhatIsLeftOut();
    void failureWritesNothingAndSaysSo();
    void cancelDoesNothing();
    void disabledForConflicts();
};

void TestPlanExportButton::writesEachFormAndSaysWhatIsLeftOut_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QByteArray>("starts");
    QTest::addColumn<bool>("namesService"); // the .reg forms cannot hold the service
    QTest::newRow("reg") << 0 << "tweaks.reg" << QByteArray("\xFF\xFEW\0", 4) << true;
    QTest::newRow("undo reg") << 1 << "tweaks-undo.reg" << QByteArray("\xFF\xFEW\0", 4) << true;
    QTest::newRow("ps1") << 2 << "tweaks.ps1" << QByteArray("\xEF\xBB\xBF#") << false;
    QTest::newRow("ansible") << 3 << "tweaks.yml" << QByteArray("---\n#") << false;
    QTest::newRow("answer file") << 4 << "autounattend.xml" << QByteArray("<?xml") << false;
}

void TestPlanExportButton::writesEachFormAndSaysWhatIsLeftOut()
{
    QFETCH(int, entry);
    QFETCH(QString, suggested);
    QFETCH(QByteArray, starts);
    QFETCH(bool, namesService);
    QTemporaryDir dir;
    PlanExportButton button(everyKind());
    QVERIFY(button.isEnabled());
    QString offered;
    button.set_file_chooser([&](ExportFormat, const QString &name) {
        offered = name;
        return dir.filePath(name);
    });
    QSignalSpy finished(&button, &PlanExportButton::finished);
    int modals = 0;
    countModals(&modals);
    button.formats()->actions().at(entry)->trigger();
    QTest::qWait(50);
    QCOMPARE(modals, 0);
    QCOMPARE(offered, suggested);
    QCOMPARE(finished.size(), 1);
    const QString shown = finished[0][2].toString();
    QCOMPARE(finished[0][0].toString(), dir.filePath(suggested));
    QVERIFY(finished[0][1].toBool());
    QFile file(dir.filePath(suggested));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(starts));
    QVERIFY(shown.startsWith("Exported to " + dir.filePath(suggested) + "."));
    QVERIFY(shown.contains("Not included: fx_preference ("));
    QCOMPARE(shown.contains("fx_service ("), namesService);
}

void TestPlanExportButton::failureWritesNothingAndSaysSo()
{
    QTemporaryDir dir;
    PlanExportButton button(everyKind());
    const QString path = dir.filePath("missing/folder/tweaks.reg");
    button.set_file_chooser([&](ExportFormat, const QString &) { return path; });
    QSignalSpy finished(&button, &PlanExportButton::finished);
    QVERIFY(!button.export_as(ExportFormat::Reg));
    QCOMPARE(finished.size(), 1);
    QVERIFY(!finished[0][1].toBool());
    const QString shown = finished[0][2].toString();
    QVERIFY(shown.startsWith("Nothing was exported. Could not write " + path));
    QVERIFY(!QFile::exists(path));
}

void TestPlanExportButton::cancelDoesNothing()
{
    PlanExportButton button(everyKind());
    button.set_file_chooser([](ExportFormat, const QString &) { return QString(); });
    QSignalSpy finished(&button, &PlanExportButton::finished);
    QVERIFY(!button.export_as(ExportFormat::Ansible));
    QCOMPARE(finished.size(), 1);
    QVERIFY(finished[0][0].toString().isEmpty());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestPlanExportButton::disabledForConflicts()
{
    ChangePlan conflicting = everyKind();
    conflicting.conflicts = {PlanConflict{"HKCU\\Software\\X\\A", "a", "b", number(platform::RegDword, 1),
                                          number(platform::RegDword, 2)}};
    QVERIFY(!PlanExportButton(conflicting).isEnabled());
    QVERIFY(!PlanExportButton(ChangePlan()).isEnabled());
    QCOMPARE(PlanExportButton(everyKind()).formats()->actions().size(), 5);
}

QTEST_MAIN(TestPlanExportButton)
#include "tst_plan_export_button.moc"
