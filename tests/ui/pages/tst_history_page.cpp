#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "support/test_root.h"
#include "ui/pages/history_page.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString Key = QStringLiteral("Software\\TovikHistory");

TweakPtr registry_tweak(const QString &id, const QString &name)
{
    TweakMeta meta{id, name, "About " + id, "Test", "", "", "", "", false, false, true, true};
    return std::make_shared<RegistryTweak>(meta, QList<RegistryValue>{{"HKCU", Key, id, 1, platform::RegDword}});
}

} // namespace

/// The history page over a real engine and journal on the simulated machine.
class TestHistoryPage final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        platform::sim::SimulatedMachine::set_setting("elevated", "1");
        m_engine = std::make_unique<TweakEngine>(nullptr, [] { return true; });
        m_engine->register_many({registry_tweak("a", "Alpha"), registry_tweak("b", "Beta")});
    }
    void cleanup()
    {
        m_page.reset();
        m_engine.reset();
        m_root.reset();
    }

    void runsWithTheirValues();
    void undoAsksAboutValuesChangedByOthers_data();
    void undoAsksAboutValuesChangedByOthers();
    void driftReapplyAndForget();
    void undoWaitsForAChosenRun();
    void failedTweaksAreNamed();

private:
    void build()
    {
        m_page = std::make_unique<HistoryPage>(m_engine.get());
        QTRY_VERIFY(!m_page->is_working()); // the drift check at start
    }
    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<TweakEngine> m_engine;
    std::unique_ptr<HistoryPage> m_page;
};

void TestHistoryPage::runsWithTheirValues()
{
    m_engine->apply_tweaks({"a", "b"}, false);
    m_engine->restore_tweak("b");
    build();
    QTreeWidget *runs = m_page->runs_view();
    QCOMPARE(runs->topLevelItemCount(), 2);
    // Kinds in words, not "batch #1"; the run's number is on hover (for the tool's undo).
    QCOMPARE(runs->topLevelItem(0)->text(1), QString("Restore"));
    QCOMPARE(runs->topLevelItem(1)->text(1), QString("Selection"));
    QVERIFY(runs->topLevelItem(1)->toolTip(1).contains("undo 1"));
    QCOMPARE(runs->topLevelItem(1)->text(2), QString("Alpha, Beta"));
    QCOMPARE(runs->topLevelItem(1)->text(3), QString("2 applied, 0 failed"));
    runs->expandItem(runs->topLevelItem(1));
    QCOMPARE(runs->topLevelItem(1)->childCount(), 3); // the key the batch created is in it too
    QCOMPARE(runs->topLevelItem(1)->child(2)->text(1), "key HKCU\\" + Key);
    QCOMPARE(runs->topLevelItem(1)->child(2)->text(2), QString::fromUtf8("absent  →  created"));
    QCOMPARE(runs->topLevelItem(1)->child(0)->text(0), QString("Alpha")); // the tweak's name, not its id
    QCOMPARE(runs->topLevelItem(1)->child(0)->text(1), "HKCU\\" + Key + "\\a");
    QCOMPARE(runs->topLevelItem(1)->child(0)->toolTip(1), "HKCU\\" + Key + "\\a");
    QCOMPARE(runs->textElideMode(), Qt::ElideMiddle);
    QCOMPARE(runs->topLevelItem(1)->child(0)->text(2), QString::fromUtf8("absent  →  REG_DWORD 1"));
    QCOMPARE(runs->topLevelItem(1)->child(0)->text(3), QString("ok"));
}

void TestHistoryPage::undoAsksAboutValuesChangedByOthers_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QVariant>("bAfter"); // null: absent
    QTest::newRow("cancelled") << int(HistoryPage::UndoChoice::Cancel) << QVariant(qulonglong(42));
    QTest::newRow("leave those") << int(HistoryPage::UndoChoice::Undo) << QVariant(qulonglong(42));
    QTest::newRow("put them back too") << int(HistoryPage::UndoChoice::UndoAll) << QVariant();
}

void TestHistoryPage::undoAsksAboutValuesChangedByOthers()
{
    QFETCH(int, choice);
    QFETCH(QVariant, bAfter);
    m_engine->apply_tweaks({"a", "b"}, false);
    QVERIFY(platform::registry().write("HKCU", Key, "b", {platform::RegDword, qulonglong(42)}));
    build();
    QString asked;
    m_page->set_undo_question([&](const QString &, const QString &text, bool changed) {
        asked = text;
        return changed ? HistoryPage::UndoChoice(choice) : HistoryPage::UndoChoice::Cancel;
    });
    QSignalSpy changed(m_page.get(), &HistoryPage::machine_changed);
    m_page->runs_view()->setCurrentItem(m_page->runs_view()->topLevelItem(0));
    m_page->undo_button()->click();
    QVERIFY2(asked.contains("HKCU\\" + Key + "\\b: now REG_DWORD 42, the run left REG_DWORD 1"), qPrintable(asked));
    if (choice == int(HistoryPage::UndoChoice::Cancel)) {
        QVERIFY(!m_page->is_working());
        QVERIFY(platform::registry().read("HKCU", Key, "a").has_value());
        return;
    }
    QTRY_COMPARE(changed.size(), 1);
    QTRY_VERIFY(!m_page->is_working());
    QVERIFY(!platform::registry().read("HKCU", Key, "a").has_value());
    const auto b = platform::registry().read("HKCU", Key, "b");
    QCOMPARE(b ? b->data : QVariant(), bAfter);
    QCOMPARE(m_page->runs_view()->topLevelItem(0)->text(1), QString("Undo"));
}

void TestHistoryPage::driftReapplyAndForget()
{
    m_engine->apply_tweaks({"a", "b"}, false);
    QVERIFY(platform::registry().remove("HKCU", Key, "a"));
    QVERIFY(platform::registry().remove("HKCU", Key, "b"));
    build();
    QCOMPARE(m_page->drift_view()->topLevelItemCount(), 2);
    QCOMPARE(m_page->drift_view()->topLevelItem(0)->text(0), QString("Alpha"));

    m_page->drift_view()->topLevelItem(0)->setSelected(true);
    m_page->reapply_selected();
    QTRY_VERIFY(!m_page->is_working());
    QTRY_COMPARE(m_page->drift_view()->topLevelItemCount(), 1);
    QCOMPARE(platform::registry().read("HKCU", Key, "a")->data, QVariant(qulonglong(1)));

    m_page->forget_selected(); // nothing chosen: every one listed
    QTRY_VERIFY(!m_page->is_working());
    QTRY_COMPARE(m_page->drift_view()->topLevelItemCount(), 0);
    QVERIFY(!platform::registry().read("HKCU", Key, "b"));
}

void TestHistoryPage::undoWaitsForAChosenRun()
{
    m_engine->apply_tweaks({"a"}, false);
    m_engine->apply_tweaks({"b"}, false);
    build();
    QTreeWidget *runs = m_page->runs_view();
    QVERIFY(!runs->currentItem());
    QVERIFY(!m_page->undo_button()->isEnabled());
    QVERIFY(!m_page->undo_button()->toolTip().isEmpty()); // it says why
    runs->expandItem(runs->topLevelItem(1));
    runs->setCurrentItem(runs->topLevelItem(1)->child(0)); // a value row chooses its run
    QCOMPARE(m_page->chosen_run(), runs->topLevelItem(1)->data(0, Qt::UserRole + 1).toLongLong());
    QVERIFY(m_page->undo_button()->isEnabled());
    int asked = 0;
    m_page->set_undo_question([&](const QString &, const QString &, bool) {
        ++asked;
        return HistoryPage::UndoChoice::Undo;
    });
    m_page->undo_button()->click();
    QTRY_VERIFY(!m_page->is_working());
    QCOMPARE(asked, 1);
    // The list was read again: nothing is chosen, and the undone run cannot be undone twice.
    QVERIFY(!m_page->undo_button()->isEnabled());
    runs->setCurrentItem(runs->topLevelItem(2)); // the first run, undone now (newest first: undo, b, a)
    QVERIFY(runs->topLevelItem(2)->text(3).contains("undone"));
    QVERIFY(!m_page->undo_button()->isEnabled());
}

void TestHistoryPage::failedTweaksAreNamed()
{
    // The machine takes writes below the key and does not keep them: the read-back fails.
    platform::sim::SimulatedMachine::set_setting("ignored_writes_key", "HKCU\\" + Key);
    m_engine->apply_tweaks({"a", "b"}, false);
    build();
    QTreeWidget *runs = m_page->runs_view();
    QVERIFY2(runs->topLevelItem(0)->text(3).contains("2 failed"), qPrintable(runs->topLevelItem(0)->text(3)));
    runs->expandItem(runs->topLevelItem(0));
    const QString first = runs->topLevelItem(0)->child(0)->text(0);
    QVERIFY2(first.startsWith("Failed: ") && first.contains("Alpha") && first.contains("Beta"), qPrintable(first));

    // In German the outcome and the failed line are in German too.
    i18n::set_language(QStringLiteral("de"));
    m_page->refresh();
    QCOMPARE(runs->topLevelItem(0)->text(3), QString("0 angewendet, 2 fehlgeschlagen"));
    runs->expandItem(runs->topLevelItem(0));
    QVERIFY(runs->topLevelItem(0)->child(0)->text(0).startsWith("Fehlgeschlagen: "));
    i18n::set_language(QStringLiteral("en"));
}

QTEST_MAIN(TestHistoryPage)
#include "tst_history_page.moc"
