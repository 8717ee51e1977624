#include "support/modal.h"
#include "ui/widgets/plan_export_button.h"
#include "ui/widgets/preview_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

PlannedValue value(const QString &name, std::optional<qulonglong> now, qulonglong then)
{
    PlannedValue v;
    v.hive = QStringLiteral("HKCU");
    v.path = QStringLiteral("Software\\Test");
    v.name = name;
    if (now)
        v.now = platform::RegistryData{platform::RegDword, *now};
    v.then = {platform::RegDword, then};
    v.original = v.now;
    return v;
}

ChangePlan two_tweaks()
{
    ChangePlan plan;
    TweakPlan a;
    a.tweak_id = QStringLiteral("a");
    a.name = QStringLiteral("Tweak A");
    a.values = {value("One", 0, 1), value("Two", 1, 1), value("Three", std::nullopt, 5)};
    TweakPlan b;
    b.tweak_id = QStringLiteral("b");
    b.name = QStringLiteral("Tweak B");
    b.requires_admin = true;
    b.preference_only = true;
    b.values = {value("Four", 2, 2)};
    b.scripts = {{QStringLiteral("Do-Thing; 'APPLIED'"), QString(), QString(), QStringLiteral("APPLIED")}};
    plan.tweaks = {a, b};
    return plan;
}

} // namespace

class TestPreviewDialog final : public QObject
{
    Q_OBJECT

private slots:
    void groupedByTweakWithCounts();
    void conflictKeepsApplyDisabled();
    void detailsModeOnlyCloses();
    void extraActionsHaveAPlace();
    void rowsReadWithoutOpeningOrWidening();
    void exportEndsInANoticeNotABox();
};

void TestPreviewDialog::groupedByTweakWithCounts()
{
    PreviewDialog dialog(two_tweaks(), QStringLiteral("Confirm Apply"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Confirm Apply"));
    QTreeWidget *tree = dialog.tree();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *a = tree->topLevelItem(0);
    // The heading names the values that change, not only how many.
    QCOMPARE(a->text(0), QString::fromUtf8("Tweak A — 2 of 3 values will change: One, Three"));
    QCOMPARE(a->childCount(), 3);
    QCOMPARE(a->child(0)->text(0), QStringLiteral("HKCU\\Software\\Test\\One"));
    QCOMPARE(a->child(0)->text(1), QStringLiteral("REG_DWORD 0"));
    QCOMPARE(a->child(0)->text(2), QStringLiteral("REG_DWORD 1"));
    QCOMPARE(a->child(1)->text(2), QStringLiteral("unchanged"));
    QCOMPARE(a->child(2)->text(1), QStringLiteral("absent"));
    QTreeWidgetItem *b = tree->topLevelItem(1);
    QVERIFY(b->text(0).contains("no value changes"));
    QVERIFY(b->text(0).contains("preference only"));
    QCOMPARE(b->child(1)->text(0), QStringLiteral("Runs a PowerShell script"));
    QCOMPARE(b->child(1)->child(0)->text(0), QStringLiteral("Do-Thing; 'APPLIED'"));
    // 2 values of A and B's script.
    QVERIFY(dialog.summary()->text().startsWith("2 tweak(s), 3 change(s)"));
    QVERIFY(dialog.summary()->text().contains("Administrator"));
    QVERIFY(dialog.conflicts()->isHidden());
    QVERIFY(dialog.apply_button()->isEnabled());
    dialog.show();
    dialog.apply_button()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestPreviewDialog::conflictKeepsApplyDisabled()
{
    ChangePlan plan = two_tweaks();
    plan.conflicts = {{QStringLiteral("HKCU\\Software\\Test\\One"), QStringLiteral("a"), QStringLiteral("b"),
                       {platform::RegDword, qulonglong(1)}, {platform::RegDword, qulonglong(2)}}};
    PreviewDialog dialog(plan, QStringLiteral("Conflicting tweaks"));
    QVERIFY(!dialog.apply_button()->isEnabled());
    QVERIFY(!dialog.conflicts()->isHidden());
    const QString text = dialog.conflicts()->text();
    QVERIFY(text.contains("a and b both write HKCU\\Software\\Test\\One"));
    QVERIFY(text.contains("REG_DWORD 1 against REG_DWORD 2"));
    QVERIFY(text.contains("Remove one"));

    PreviewDialog empty(ChangePlan{}, QStringLiteral("Confirm Apply"));
    QVERIFY(!empty.apply_button()->isEnabled());
}

void TestPreviewDialog::detailsModeOnlyCloses()
{
    PreviewDialog dialog(two_tweaks(), QStringLiteral("Details"), PreviewDialog::Mode::Details);
    QVERIFY(!dialog.apply_button());
    QVERIFY(!dialog.summary()->text().contains("backup"));
    QCOMPARE(dialog.findChildren<QPushButton *>().size(), 1);
}

void TestPreviewDialog::extraActionsHaveAPlace()
{
    PreviewDialog dialog(two_tweaks(), QStringLiteral("Confirm Apply"));
    auto *exportButton = new QPushButton(QStringLiteral("Export…"), &dialog);
    dialog.extra_actions()->addWidget(exportButton);
    dialog.show();
    QVERIFY(exportButton->isVisible());
    QVERIFY(exportButton->geometry().left() < dialog.apply_button()->mapTo(&dialog, QPoint(0, 0)).x());
}

void TestPreviewDialog::rowsReadWithoutOpeningOrWidening()
{
    // More tweaks than fit: every group still starts open, and a long key
    // gives way in the middle so that its value's name stays in sight.
    ChangePlan plan;
    for (int i = 0; i < 14; ++i) {
        TweakPlan t;
        t.tweak_id = QStringLiteral("t%1").arg(i);
        t.name = QStringLiteral("Tweak %1").arg(i);
        PlannedValue v = value(QStringLiteral("VisualFXSetting"), 0, 3);
        v.path = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VisualEffects\\Deep\\Below");
        t.values = {v};
        plan.tweaks << t;
    }
    PreviewDialog dialog(plan, QStringLiteral("Confirm Apply"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidget *tree = dialog.tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        QVERIFY2(tree->topLevelItem(i)->isExpanded(), qPrintable(QString::number(i)));
    QCOMPARE(tree->textElideMode(), Qt::ElideMiddle);
    QTreeWidgetItem *row = tree->topLevelItem(0)->child(0);
    QCOMPARE(row->toolTip(0), plan.tweaks.at(0).values.at(0).key_text());
    for (int column = 1; column <= 2; ++column) {
        QVERIFY(tree->columnWidth(column) >= PreviewDialog::NowThenMinimum);
        QCOMPARE(tree->header()->sectionResizeMode(column), QHeaderView::Interactive);
    }
    // The key takes the rest of the width, more than either data column.
    QVERIFY(tree->columnWidth(0) > tree->columnWidth(1));
    QVERIFY(tree->columnWidth(0) + tree->columnWidth(1) + tree->columnWidth(2) >= tree->viewport()->width() - 2);
}

void TestPreviewDialog::exportEndsInANoticeNotABox()
{
    QTemporaryDir dir;
    const ChangePlan plan = two_tweaks();
    PreviewDialog dialog(plan, QStringLiteral("Confirm Apply"));
    auto *button = new PlanExportButton(plan, &dialog);
    dialog.add_export(button);
    QSignalSpy notified(&dialog, &PreviewDialog::notify);
    int modals = 0;
    when_modal([&modals](QWidget *modal) {
        ++modals;
        modal->close();
    });
    dialog.show();

    // Written: the notice and the toast say where; a failure says why, in the error's colour.
    struct Case { QString path; bool written; QString starts; QString level; };
    const QList<Case> cases = {
        {dir.filePath("tweaks.reg"), true, "Exported to ", "success"},
        {dir.filePath("missing/tweaks.reg"), false, "Nothing was exported.", "error"},
    };
    for (const Case &c : cases) {
        button->set_file_chooser([&c](ExportFormat, const QString &) { return c.path; });
        notified.clear();
        QCOMPARE(button->export_as(ExportFormat::Reg), c.written);
        QTest::qWait(50);
        QVERIFY(dialog.notice()->isVisible());
        QVERIFY2(dialog.notice()->text().startsWith(c.starts), qPrintable(dialog.notice()->text()));
        QCOMPARE(notified.size(), 1);
        QCOMPARE(notified[0][0].toString(), dialog.notice()->text());
        QCOMPARE(notified[0][1].toString(), c.level);
        QCOMPARE(dialog.notice()->property("failure").toBool(), !c.written);
    }
    QCOMPARE(modals, 0);
    QVERIFY(dialog.isVisible()); // the plan stays open to apply after the export

    // Cancelled in the save dialog: nothing to tell.
    dialog.notice()->hide();
    button->set_file_chooser([](ExportFormat, const QString &) { return QString(); });
    notified.clear();
    button->export_as(ExportFormat::Reg);
    QVERIFY(dialog.notice()->isHidden());
    QCOMPARE(notified.size(), 0);
}

QTEST_MAIN(TestPreviewDialog)
#include "tst_preview_dialog.moc"
