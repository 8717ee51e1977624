#include "ui/widgets/preview_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
};

void TestPreviewDialog::groupedByTweakWithCounts()
{
    PreviewDialog dialog(two_tweaks(), QStringLiteral("Confirm Apply"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Confirm Apply"));
    QTreeWidget *tree = dialog.tree();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *a = tree->topLevelItem(0);
    QCOMPARE(a->text(0), QString::fromUtf8("Tweak A — 2 of 3 value(s) will change"));
    QCOMPARE(a->childCount(), 3);
    QCOMPARE(a->child(0)->text(0), QStringLiteral("HKCU\\Software\\Test\\One"));
    QCOMPARE(a->child(0)->text(1), QStringLiteral("REG_DWORD 0"));
    QCOMPARE(a->child(0)->text(2), QStringLiteral("REG_DWORD 1"));
    QCOMPARE(a->child(1)->text(2), QStringLiteral("unchanged"));
    QCOMPARE(a->child(2)->text(1), QStringLiteral("absent"));
    QTreeWidgetItem *b = tree->topLevelItem(1);
    QVERIFY(b->text(0).contains("0 of 1 value(s)"));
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

QTEST_MAIN(TestPreviewDialog)
#include "tst_preview_dialog.moc"
