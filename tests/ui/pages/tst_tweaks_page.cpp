#include "core/config_manager.h"
#include "core/i18n.h"
#include "core/engine/tweak_engine.h"
#include "core/presets/preset_store.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "support/fake_tweak.h"
#include "support/modal.h"
#include "support/test_root.h"
#include "ui/background_task.h"
#include "ui/pages/admin_choice.h"
#include "ui/pages/progress_dialog.h"
#include "ui/pages/tweaks_page.h"
#include "ui/pages/card_grid.h"
#include "ui/pages/tweaks_header.h"
#include "ui/pages/category_list.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/plan_export_button.h"
#include "ui/widgets/preview_dialog.h"
#include "ui/widgets/presets_dialog.h"
#include "ui/pages/card_columns.h"
#include "ui/widgets/batch_details.h"
#include "ui/widgets/search_miss_note.h"
#include "ui/widgets/tweak_card.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QLayout>
#include <QtTest>

namespace {

class NoRestorePoint final : public RestorePointCreator
{
public:
    std::pair<bool, QString> create_restore_point(const QString &) override { return {true, QStringLiteral("ok")}; }
};

// The page with its message boxes answered by the test.
class ScriptedPage final : public TweaksPage
{
public:
    using TweaksPage::TweaksPage;

    QStringList dialogs; // titles, in the order shown
    bool answer = true;
    AdminChoice admin_answer = AdminChoice::Cancel;
    QList<int> admin_question; // need, total, others
    int restarts = 0;
    QString info;

protected:
    AdminChoice ask_admin(int need, int total, int others) override
    {
        dialogs << QStringLiteral("Administrator required");
        admin_question = {need, total, others};
        return admin_answer;
    }
    void restart_as_admin() override { ++restarts; }
    void inform_user(const QString &title, const QString &text) override
    {
        dialogs << title;
        info = text;
    }
    bool preview_plan(const ChangePlan &plan, const QString &title) override
    {
        dialogs << title;
        previewed = plan;
        return answer;
    }

public:
    ChangePlan previewed;
    /// The page's own preview dialog, not the scripted answer.
    bool real_preview(const ChangePlan &plan) { return TweaksPage::preview_plan(plan, QStringLiteral("Confirm Apply")); }
};

// A registry tweak of the test's own, writing DWORD 1 to each value below HKCU.
TweakPtr registry_tweak(const QString &id, const QString &category, const QList<std::pair<QString, QString>> &values)
{
    QList<RegistryValue> set;
    for (const auto &[path, name] : values)
        set.append(RegistryValue{QStringLiteral("HKCU"), path, name, QVariant(qulonglong(1)), platform::RegDword});
    TweakMeta meta = FakeTweak::make_meta(id, category);
    meta.backup_available = true;
    return std::make_shared<RegistryTweak>(meta, set);
}

} // namespace

class TestTweaksPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void categoriesWithCounts();
    void cardsArriveAfterConstruction();
    void hiddenPageMakesTheScreenAheadWhenShown();
    void countsKnowStatesOfCardsNotMade();
    void rowsLetGoAboveKeepTheirRoom_data();
    void rowsLetGoAboveKeepTheirRoom();
    void cardsAreAsTallAsTheirText_data();
    void cardsAreAsTallAsTheirText();
    void busyCardAboveIsKept();
    void categoryAndBackKeepsOrderWithoutGaps();
    void search_data();
    void search();
    void oneSwitchAppliesWithoutQuestions();
    void selectionAsksAfterWarning_data();
    void selectionAsksAfterWarning();
    void quickOptimizeTakesFirst18();
    void batchOutcomes_data();
    void batchOutcomes();
    void oneBatchAtATime();
    void applyDuringRestoreWaitsForIt();
    void progressDisplay_data();
    void progressDisplay();
    void fallbackCloseHidesDialog();
    void failedBatchReportsBoth();
    void restoreShowsRealState_data();
    void restoreShowsRealState();
    void restoreRefusedDuringBatch();
    void previewOffersExport();
    void informationDialog();
    void loadedPresetOpensThePreview_data();
    void loadedPresetOpensThePreview();
    void selectionIsWhatIsMarked();
    void conflictingBatchIsRefused();
    void presetsButtonSavesAndLoads();
    void cardsSharingAValueFollowTheChange();
    void alreadySetOnThisPc();
    void preferencesCountedApartAndHidden();
    void noEffectHiddenOrFound();
    void columnsPerWidth_data();
    void columnsPerWidth();
    void gridFollowsTheWidth();
    void restoreShowsRestoring();
    void batchLinesNameEachTweakOnce();
    void countsAreOfTweaksNotValues_data();
    void countsAreOfTweaksNotValues();
    void namesakesSayWhoSetsTheSameValue();
    void switchingOffAHeldValueOffersTheHolder_data();
    void switchingOffAHeldValueOffersTheHolder();
    void failedSwitchOffersTheRestart_data();
    void failedSwitchOffersTheRestart();
    void adminQuestionDefaultsToCancel_data();
    void adminQuestionDefaultsToCancel();
    void pageSpeaksGerman();
    void fitsANarrowWindowInEveryLanguage_data();
    void fitsANarrowWindowInEveryLanguage();

private:
    void build(const QList<FakePtr> &tweaks, bool admin = false);
    void build_tweaks(const QList<TweakPtr> &tweaks);
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!m_page->is_busy(), 10000); }
    /// m_engine with count fake tweaks "t0", "t1", ..., tweak i's description
    /// sentence repeated 1 + (i * step) % kinds times: cards of several heights.
    void use_tweaks_of_many_heights(int count, const QString &sentence, int step, int kinds)
    {
        m_engine = std::make_unique<TweakEngine>(std::make_unique<NoRestorePoint>(), [] { return true; });
        for (int i = 0; i < count; ++i) {
            TweakMeta meta = FakeTweak::make_meta(QStringLiteral("t%1").arg(i));
            meta.description = sentence.repeated(1 + (i * step) % kinds);
            m_engine->register_tweak(std::make_shared<FakeTweak>(meta));
        }
    }
    /// The page over m_engine shown at 1280 x 700 with every state known; its grid's scroll bar.
    QScrollBar *show_page()
    {
        m_page = std::make_unique<ScriptedPage>(m_engine.get(), m_config.get());
        m_page->resize(1280, 700);
        m_page->show();
        if (!QTest::qWaitFor([this] { return m_page->is_populated() && m_page->all_states_known(); }, 10000))
            return nullptr;
        return qobject_cast<QScrollArea *>(m_page->grid()->list_widget()->parentWidget()->parentWidget())->verticalScrollBar();
    }
    /// The buttons offered with the toasts, and what each does.
    struct Offer
    {
        QString message;
        QString label;
        std::function<void()> action;
    };
    QList<Offer> offers;
    void spy_offers()
    {
        offers.clear();
        connect(m_page.get(), &TweaksPage::notify_action, this,
                [this](const QString &message, const QString &, const QString &label, const std::function<void()> &action) {
                    offers.append({message, label, action});
                });
    }
    /// Three registry tweaks below HKCU: first and twin write HideIt, and so
    /// does third; apart writes a value of its own.
    void build_sharing()
    {
        const QString key = QStringLiteral("Software\\Tests\\Shared");
        build_tweaks({registry_tweak("first", "Windows UI", {{key, "HideIt"}}),
                      registry_tweak("twin", "Windows UI", {{key, "Other"}, {key, "HideIt"}}),
                      registry_tweak("third", "Windows UI", {{key, "HideIt"}, {key, "Third"}}),
                      registry_tweak("apart", "Windows UI", {{key, "Unrelated"}})});
        spy_offers();
    }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &args : *m_notes)
            out << args.at(1).toString() + ": " + args.at(0).toString();
        return out;
    }
    static QStringList ids(const QList<TweakCard *> &cards)
    {
        QStringList out;
        for (TweakCard *c : cards)
            out << c->meta().id;
        return out;
    }
    void checkGridHasNoGaps()
    {
        const auto shown = m_page->visible_cards();
        for (int i = 0; i < shown.size(); ++i) {
            int row = -1, col = -1, rs = 0, cs = 0;
            const int at = m_page->grid()->grid_layout()->indexOf(shown[i]);
            QVERIFY(at >= 0);
            m_page->grid()->grid_layout()->getItemPosition(at, &row, &col, &rs, &cs);
            const int columns = m_page->grid_columns();
            QCOMPARE(row, i / columns);
            QCOMPARE(col, i % columns);
            QVERIFY(shown[i]->isVisibleTo(m_page.get()));
        }
        int visible = 0;
        for (TweakCard *c : m_page->made_cards())
            visible += c->isVisibleTo(m_page.get()) ? 1 : 0;
        QCOMPARE(visible, shown.size());
    }

    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<ConfigManager> m_config;
    std::unique_ptr<TweakEngine> m_engine;
    std::unique_ptr<ScriptedPage> m_page;
    std::unique_ptr<QSignalSpy> m_notes;
    QList<FakePtr> m_tweaks;
};

void TestTweaksPage::init()
{
    m_root = std::make_unique<TestRoot>();
    m_config = std::make_unique<ConfigManager>();
}

void TestTweaksPage::cleanup()
{
    i18n::set_language("en");
    m_notes.reset();
    m_page.reset();
    ui::state_check_pool()->waitForDone();
    m_engine.reset();
    m_tweaks.clear();
    m_config.reset();
    m_root.reset();
}

void TestTweaksPage::build(const QList<FakePtr> &tweaks, bool admin)
{
    platform::sim::SimulatedMachine::set_setting("elevated", admin ? "1" : "0");
    m_tweaks = tweaks;
    m_engine = std::make_unique<TweakEngine>(std::make_unique<NoRestorePoint>(), [admin] { return admin; });
    for (const FakePtr &t : tweaks)
        m_engine->register_tweak(t);
    m_page = std::make_unique<ScriptedPage>(m_engine.get(), m_config.get());
    m_notes = std::make_unique<QSignalSpy>(m_page.get(), &TweaksPage::notify);
    QTRY_VERIFY(m_page->is_populated());
    // Cards further down are made as the grid scrolls: these tests want them all.
    for (const FakePtr &t : tweaks)
        QVERIFY(m_page->card(t->meta.id));
    QCOMPARE(m_page->made_cards().size(), tweaks.size());
    QTRY_VERIFY(m_page->all_states_known());
    for (TweakCard *card : m_page->made_cards())
        QVERIFY(!card->is_checking());
}

void TestTweaksPage::build_tweaks(const QList<TweakPtr> &tweaks)
{
    m_engine = std::make_unique<TweakEngine>(std::make_unique<NoRestorePoint>(), [] { return false; });
    m_engine->register_many(tweaks);
    m_page = std::make_unique<ScriptedPage>(m_engine.get(), m_config.get());
    m_notes = std::make_unique<QSignalSpy>(m_page.get(), &TweaksPage::notify);
    QTRY_VERIFY(m_page->is_populated());
    for (TweakCard *card : m_page->made_cards())
        QTRY_VERIFY(!card->is_checking());
}

void TestTweaksPage::categoriesWithCounts()
{
    build({make_fake("a", "Gaming"), make_fake("b", "GPU AMD"), make_fake("c", "Gaming")});
    QCOMPARE(m_page->categories()->keys().size(), 3);
    QCOMPARE(m_page->categories()->button("All")->text(), QStringLiteral("  All    3"));
    QCOMPARE(m_page->categories()->button("Gaming")->text(), QStringLiteral("  Gaming    2"));
    QCOMPARE(m_page->categories()->button("GPU AMD")->property("cat_key").toString(), QStringLiteral("GPU AMD"));
    QVERIFY(m_page->categories()->button("All")->isChecked());
    QCOMPARE(m_page->header()->title()->text(), QStringLiteral("Tune system"));
    QCOMPARE(m_page->findChild<QLabel *>("TweaksStats")->text(), QStringLiteral("3 tweaks shown"));

    m_tweaks[2]->state = static_cast<int>(TweakStatus::APPLIED);
    m_page->made_card("c")->refresh_state();
    QTRY_VERIFY(!m_page->made_card("c")->is_checking());
    m_page->categories()->button("Gaming")->click();
    QCOMPARE(m_page->header()->title()->text(), QStringLiteral("Gaming"));
    QVERIFY(!m_page->categories()->button("All")->isChecked());
    QCOMPARE(m_page->header()->subtitle()->text(),
             QStringLiteral("2 tweaks in this category, 1 active. Every change reversible from your backup history."));
}

// The window opens on another page: this one holds its first screen ready,
// states shown, and makes the screen ahead once it shows.
void TestTweaksPage::hiddenPageMakesTheScreenAheadWhenShown()
{
    m_engine = std::make_unique<TweakEngine>(std::make_unique<NoRestorePoint>(), [] { return true; });
    for (int i = 0; i < 100; ++i)
        m_engine->register_tweak(make_fake(QStringLiteral("t%1").arg(i), "Gaming"));
    m_page = std::make_unique<ScriptedPage>(m_engine.get(), m_config.get());
    m_page->resize(1280, 700);
    QSignalSpy done(m_page.get(), &TweaksPage::populated);
    QVERIFY(done.wait(10000));
    QCOMPARE(m_page->made_cards().size(), qsizetype(m_page->screen_capacity()));
    QTRY_VERIFY(m_page->all_states_known());
    QVERIFY(m_page->first_screen_ready());

    m_page->show();
    QTRY_COMPARE(m_page->made_cards().size(), qsizetype(2 * m_page->screen_capacity()));
    QCOMPARE(m_page->visible_cards().first()->meta().id, QStringLiteral("t0"));
    checkGridHasNoGaps();
}

void TestTweaksPage::cardsArriveAfterConstruction()
{
    m_engine = std::make_unique<TweakEngine>(std::make_unique<NoRestorePoint>(), [] { return true; });
    for (int i = 0; i < 301; ++i)
        m_engine->register_tweak(make_fake(QStringLiteral("t%1").arg(i), i % 3 ? "Gaming" : "Power"));
    m_page = std::make_unique<ScriptedPage>(m_engine.get(), m_config.get());
    m_page->show();
    // The header counts the catalog at once; the buttons wait for the cards.
    QVERIFY(!m_page->is_populated());
    QCOMPARE(m_page->findChild<QLabel *>("TweaksStats")->text(), QStringLiteral("301 tweaks shown"));
    QCOMPARE(m_page->categories()->button("Power")->text(), QStringLiteral("  Power    101"));
    QVERIFY(!m_page->header()->quick_button()->isEnabled());
    m_page->select_category("Power"); // chosen while the cards are still being made
    QSignalSpy done(m_page.get(), &TweaksPage::populated);
    QVERIFY(done.wait(10000));
    QVERIFY(m_page->header()->quick_button()->isEnabled());
    // Only the first screens are made; every state is known all the same.
    const int first = m_page->visible_cards().size();
    QVERIFY(first > 0 && first < 101);
    QVERIFY(m_page->made_cards().size() < 301);
    QTRY_VERIFY(m_page->all_states_known());
    QCOMPARE(m_page->visible_cards().first()->meta().id, QStringLiteral("t0"));
    checkGridHasNoGaps();
    // Scrolled to its end, the grid reaches the category's last card, the rows
    // in between in order; the ones far above are let go again.
    auto *bar = qobject_cast<QScrollArea *>(m_page->grid()->list_widget()->parentWidget()->parentWidget())->verticalScrollBar();
    const auto window_in_order = [this] {
        const QList<TweakCard *> shown = m_page->visible_cards();
        for (int i = 1; i < shown.size(); ++i) {
            if (shown[i]->meta().id.mid(1).toInt() != shown[i - 1]->meta().id.mid(1).toInt() + 3)
                return false;
        }
        return !shown.isEmpty();
    };
    for (int i = 0; i < 400 && m_page->visible_cards().last()->meta().id != QLatin1String("t300"); ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        QTest::qWait(5);
        QVERIFY(window_in_order());
    }
    QCOMPARE(m_page->visible_cards().last()->meta().id, QStringLiteral("t300"));
    QVERIFY(m_page->made_cards().size() < 101);
    QVERIFY(m_page->cards_above() > 0);
    checkGridHasNoGaps();
    // And back at the top, the first card is there again.
    for (int i = 0; i < 400 && bar->value() > 0; ++i) {
        bar->setValue(bar->value() - bar->pageStep());
        QTest::qWait(5);
        QVERIFY(window_in_order());
    }
    QTest::qWait(50);
    QCOMPARE(m_page->visible_cards().first()->meta().id, QStringLiteral("t0"));
    QCOMPARE(m_page->grid()->grid_layout()->contentsMargins().top(), 2); // no room kept for rows let go
    QCOMPARE(m_page->visible_cards().first()->y(), 2);
    // A card not made yet is made when asked for, off the grid until it scrolls in.
    m_page->select_category("All");
    TweakCard *last = m_page->card("t299");
    QVERIFY(last && m_page->made_card("t299") == last);
    QCOMPARE(last->state_text(), QStringLiteral("Off"));
    QVERIFY(!m_page->visible_cards().contains(last));
    QCOMPARE(m_page->card("nope"), nullptr);
    checkGridHasNoGaps();
}

void TestTweaksPage::countsKnowStatesOfCardsNotMade()
{
    m_engine = std::make_unique<TweakEngine>(std::make_unique<NoRestorePoint>(), [] { return true; });
    QList<FakePtr> fakes;
    for (int i = 0; i < 80; ++i)
        fakes << make_fake(QStringLiteral("t%1").arg(i), "Gaming");
    fakes[78]->state = static_cast<int>(TweakStatus::APPLIED); // far below the first screen
    for (const FakePtr &t : fakes)
        m_engine->register_tweak(t);
    m_page = std::make_unique<ScriptedPage>(m_engine.get(), m_config.get());
    m_page->show();
    QTRY_VERIFY(m_page->is_populated());
    QTRY_VERIFY(m_page->all_states_known());
    QVERIFY(!m_page->made_card("t78"));
    QTRY_COMPARE(m_page->header()->subtitle()->text(),
                 QStringLiteral("80 tweaks in all categories, 1 active. Every change reversible from your backup history."));
    // Made later, the card shows what was checked without asking again.
    const int checks = fakes[78]->checks.load();
    TweakCard *card = m_page->card("t78");
    QVERIFY(card->is_active());
    QVERIFY(card->is_selected());
    QCOMPARE(fakes[78]->checks.load(), checks);
}

void TestTweaksPage::cardsAreAsTallAsTheirText_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("two columns of the narrowest cards") << 1000;
    QTest::newRow("two wide columns") << 1300;
    QTest::newRow("one column") << 960;
}

void TestTweaksPage::cardsAreAsTallAsTheirText()
{
    QFETCH(int, width);
    // Neighbours of one to six lines: a short card beside a tall one.
    use_tweaks_of_many_heights(12, QStringLiteral("A description that wraps at a narrow width. "), 5, 8);
    QVERIFY(show_page());
    m_page->resize(width, 2400);
    QTest::qWait(200);
    QVERIFY(m_page->visible_cards().size() == 12);
    for (TweakCard *card : m_page->visible_cards()) {
        // Its text whole at the width it got (a card cut short hides its last
        // line), and no taller than that beside a taller neighbour.
        const int needed = std::max(card->minimumHeight(), card->layout()->totalHeightForWidth(card->width()));
        QVERIFY2(card->height() == needed, qPrintable(QStringLiteral("%1: %2 px high at %3 px wide, needs %4")
                                                         .arg(card->meta().id).arg(card->height())
                                                         .arg(card->width()).arg(needed)));
    }
}

void TestTweaksPage::rowsLetGoAboveKeepTheirRoom_data()
{
    QTest::addColumn<QString>("back");  // how the view goes back up
    QTest::addColumn<int>("width");     // the page's width at the end of the list, 0: unchanged
    QTest::newRow("a screen at a time") << "steps" << 0;
    QTest::newRow("a jump to the middle") << "middle" << 0;
    QTest::newRow("a jump to the top") << "top" << 0;
    QTest::newRow("narrower, then a screen at a time") << "steps" << 1000;
    QTest::newRow("more columns, then a screen at a time") << "steps" << 1900;
}

void TestTweaksPage::rowsLetGoAboveKeepTheirRoom()
{
    QFETCH(QString, back);
    QFETCH(int, width);
    // Descriptions of one to five lines: rows of different heights.
    use_tweaks_of_many_heights(120, QStringLiteral("A description that wraps. "), 7, 13);
    QScrollBar *bar = show_page();
    QVERIFY(bar);
    // Where each card sat on the way down: rows let go above must not move
    // the cards below them, nor the view.
    QHash<QString, int> seen;
    const auto same_places = [&] {
        for (TweakCard *c : m_page->visible_cards()) {
            if (c->y() < 0)
                continue; // not laid out yet
            const auto at = seen.constFind(c->meta().id);
            if (at == seen.cend())
                seen.insert(c->meta().id, c->y());
            else if (at.value() != c->y())
                return false;
        }
        return true;
    };
    for (int i = 0; i < 400; ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        QTest::qWait(5);
        QVERIFY(same_places());
        if (bar->value() == bar->maximum() && m_page->visible_cards().last()->meta().id == QLatin1String("t119"))
            break;
    }
    QTest::qWait(50);
    QVERIFY(same_places());
    QCOMPARE(m_page->visible_cards().last()->meta().id, QStringLiteral("t119"));
    QVERIFY(m_page->cards_above() > 0);
    QVERIFY(m_page->made_cards().size() < 30);
    checkGridHasNoGaps();
    if (width > 0) {
        m_page->resize(width, 700); // the rows let go were of the old width
        QTest::qWait(50);
        seen.clear();
    }

    if (back == "middle") {
        const QString id = QStringLiteral("t60");
        const int y = seen.value(id);
        bar->setValue(y);
        QTRY_VERIFY(m_page->made_card(id) && m_page->made_card(id)->isVisible() && m_page->made_card(id)->y() >= 0);
        QTest::qWait(50);
        QCOMPARE(m_page->made_card(id)->y(), y);
        QCOMPARE(bar->value(), y);
        QVERIFY(same_places());
    } else if (back == "top") {
        bar->setValue(0);
    }
    for (int i = 0; i < 400 && bar->value() > 0; ++i) {
        bar->setValue(bar->value() - bar->pageStep());
        QTest::qWait(5);
        QVERIFY(width > 0 || same_places());
    }
    // The rows above come back a few per turn of the event loop: on a busy
    // machine that takes longer than on a quiet one.
    QTRY_COMPARE(m_page->cards_above(), 0);
    QTest::qWait(50);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(m_page->visible_cards().first()->meta().id, QStringLiteral("t0"));
    QCOMPARE(m_page->grid()->grid_layout()->contentsMargins().top(), 2);
    QVERIFY(width > 0 || same_places());
    checkGridHasNoGaps();
    // The first row starts at the margin, and no row runs into the next (a
    // card shorter than its row sits in its middle).
    QCOMPARE(m_page->grid()->grid_layout()->cellRect(0, 0).top(), 2);
    const QList<TweakCard *> shown = m_page->visible_cards();
    const int columns = m_page->grid_columns();
    int bottom = 2 - m_page->grid()->grid_layout()->verticalSpacing();
    for (int i = 0; i + columns <= shown.size() && shown[i]->y() >= 0; i += columns) {
        for (int c = i; c < i + columns; ++c)
            QVERIFY(shown[c]->y() >= bottom + m_page->grid()->grid_layout()->verticalSpacing());
        for (int c = i; c < i + columns; ++c)
            bottom = std::max(bottom, shown[c]->geometry().bottom() + 1);
    }
}

void TestTweaksPage::busyCardAboveIsKept()
{
    m_engine = std::make_unique<TweakEngine>(std::make_unique<NoRestorePoint>(), [] { return true; });
    for (int i = 0; i < 80; ++i)
        m_engine->register_tweak(make_fake(QStringLiteral("t%1").arg(i)));
    QScrollBar *bar = show_page();
    QVERIFY(bar);
    const auto to_the_end = [&] {
        for (int i = 0; i < 400; ++i) {
            bar->setValue(bar->value() + bar->pageStep());
            QTest::qWait(5);
            if (bar->value() == bar->maximum() && m_page->visible_cards().last()->meta().id == QLatin1String("t79"))
                break;
        }
        QTest::qWait(50);
    };
    // Work under way on the first card: it stays, and so does every row below it.
    QPointer<TweakCard> busy = m_page->card("t0");
    busy->show_working(QString::fromUtf8("Restoring…"));
    to_the_end();
    QVERIFY(busy);
    QCOMPARE(m_page->made_card("t0"), busy.data());
    QCOMPARE(m_page->cards_above(), 0);
    QCOMPARE(m_page->visible_cards().first(), busy.data());
    checkGridHasNoGaps();
    // Once it has ended, the rows far above are let go at the next scroll.
    busy->mark_applied(false);
    bar->setValue(bar->value() - 1);
    QTRY_VERIFY(m_page->cards_above() > 0);
    QVERIFY(!m_page->made_card("t0"));
    checkGridHasNoGaps();
}

void TestTweaksPage::categoryAndBackKeepsOrderWithoutGaps()
{
    build({make_fake("a", "Gaming"), make_fake("b", "Power"), make_fake("c", "Gaming"), make_fake("d", "Power"),
           make_fake("e", "Gaming")});
    const QStringList all = ids(m_page->visible_cards());
    QCOMPARE(all, QStringList({"a", "b", "c", "d", "e"}));
    m_page->select_category("Power");
    QCOMPARE(ids(m_page->visible_cards()), QStringList({"b", "d"}));
    checkGridHasNoGaps();
    m_page->select_category("All");
    QCOMPARE(ids(m_page->visible_cards()), all);
    checkGridHasNoGaps();
}

void TestTweaksPage::search_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("gamingCount");
    QTest::newRow("by name, any case") << "All" << "NAME OF NET" << QStringList({"net_dns", "net_tcp"}) << "0";
    QTest::newRow("by description") << "All" << "description of game_b" << QStringList({"game_b"}) << "1";
    QTest::newRow("by id") << "All" << "_tcp" << QStringList({"net_tcp"}) << "0";
    QTest::newRow("by category") << "All" << "gaming" << QStringList({"game_a", "game_b"}) << "2";
    QTest::newRow("from a category: every category") << "Network" << "name of"
                                                     << QStringList({"game_a", "net_dns", "game_b", "net_tcp"}) << "2";
    QTest::newRow("surrounding blanks ignored") << "All" << "  dns " << QStringList({"net_dns"}) << "0";
    QTest::newRow("nothing matches") << "All" << "zzz" << QStringList() << "0";
    QTest::newRow("empty shows the category") << "Network" << "" << QStringList({"net_dns", "net_tcp"}) << "2";
}

void TestTweaksPage::search()
{
    QFETCH(QString, category);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(QString, gamingCount);
    build({make_fake("game_a", "Gaming"), make_fake("net_dns", "Network"), make_fake("game_b", "Gaming"),
           make_fake("net_tcp", "Network")});
    m_page->select_category(category);
    m_page->header()->search()->setText(text);
    // The clear button comes with the first text and stays.
    QCOMPARE(m_page->header()->search()->isClearButtonEnabled(), !text.isEmpty());
    QCOMPARE(ids(m_page->visible_cards()), expected);
    checkGridHasNoGaps();
    QCOMPARE(m_page->findChild<QLabel *>("TweaksStats")->text(), QStringLiteral("%1 %2 shown").arg(expected.size()).arg(expected.size() == 1 ? "tweak" : "tweaks"));
    // A miss says so and offers the way back.
    QCOMPARE(m_page->findChild<SearchMissNote *>()->isVisibleTo(m_page.get()), expected.isEmpty());
    if (expected.isEmpty())
        QCOMPARE(m_page->findChild<SearchMissNote *>()->text(), QString::fromUtf8("No tweak matches “%1”").arg(text.trimmed()));
    QCOMPARE(m_page->categories()->button("Gaming")->text(), QStringLiteral("  Gaming    ") + gamingCount);

    if (expected.isEmpty())
        m_page->findChild<SearchMissNote *>()->clear_button()->click();
    else
        m_page->header()->search()->clear();
    QVERIFY(m_page->header()->search()->text().isEmpty());
    QCOMPARE(m_page->header()->search()->isClearButtonEnabled(), !text.isEmpty());
    QVERIFY(!m_page->findChild<SearchMissNote *>()->isVisibleTo(m_page.get()));
    // A search went through every category and stays there.
    QCOMPARE(m_page->visible_cards().size(), category == "All" || !text.trimmed().isEmpty() ? 4 : 2);
    QCOMPARE(m_page->categories()->button("All")->text(), QStringLiteral("  All    4"));
    checkGridHasNoGaps();
}

void TestTweaksPage::oneSwitchAppliesWithoutQuestions()
{
    // Not elevated and confirmation on: a single tweak is still neither warned about nor confirmed.
    build({make_fake("a"), make_fake("b")}, false);
    m_page->made_card("a")->switch_box()->click();
    QVERIFY(m_page->is_applying());
    QVERIFY(m_page->progress_dialog());
    QVERIFY(m_page->dialogs.isEmpty());
    QVERIFY(m_page->selection().isEmpty()); // the switch applies; it marks nothing
    waitIdle();
    QCOMPARE(messages(), QStringList({QString::fromUtf8("success: 1 tweak applied successfully.")}));
    QTRY_COMPARE(m_page->made_card("a")->state_text(), QStringLiteral("Applied"));
    QCOMPARE(m_tweaks[1]->applies.load(), 0);
}

void TestTweaksPage::selectionAsksAfterWarning_data()
{
    // a, b and c marked; the tweaks in "need" need Administrator rights.
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QStringList>("need");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QList<int>>("question"); // need, total, others
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<int>("restarts");
    const int cancel = int(AdminChoice::Cancel), restart = int(AdminChoice::Restart),
              without = int(AdminChoice::WithoutAdmin);
    const QStringList confirm_only{"Confirm Apply"};
    const QStringList asked{"Administrator required"};
    QTest::newRow("not admin, none needs it: no question")
        << false << QStringList() << true << cancel << confirm_only << QList<int>() << QStringList({"a", "b", "c"}) << 0;
    QTest::newRow("mixed: Cancel runs nothing")
        << false << QStringList({"a"}) << true << cancel << asked << QList<int>({1, 3, 2}) << QStringList() << 0;
    QTest::newRow("mixed: restart as administrator")
        << false << QStringList({"a", "c"}) << true << restart << asked << QList<int>({2, 3, 1}) << QStringList() << 1;
    QTest::newRow("mixed: the others, then their plan")
        << false << QStringList({"a"}) << true << without << asked + confirm_only << QList<int>({1, 3, 2})
        << QStringList({"b", "c"}) << 0;
    QTest::newRow("mixed, no confirmation: the others at once")
        << false << QStringList({"b"}) << false << without << asked << QList<int>({1, 3, 2}) << QStringList({"a", "c"})
        << 0;
    QTest::newRow("all need it: nothing to apply without")
        << false << QStringList({"a", "b", "c"}) << true << cancel << asked << QList<int>({3, 3, 0}) << QStringList()
        << 0;
    QTest::newRow("elevated: no question") << true << QStringList({"a"}) << true << cancel << confirm_only << QList<int>()
                                           << QStringList({"a", "b", "c"}) << 0;
}

void TestTweaksPage::selectionAsksAfterWarning()
{
    QFETCH(bool, admin);
    QFETCH(QStringList, need);
    QFETCH(bool, confirm);
    QFETCH(int, choice);
    QFETCH(QStringList, dialogs);
    QFETCH(QList<int>, question);
    QFETCH(QStringList, applied);
    QFETCH(int, restarts);
    m_config->set("confirm_before_apply", confirm);
    QList<FakePtr> fakes;
    for (const QString id : {"a", "b", "c"})
        fakes << make_fake(id, "Gaming", need.contains(id));
    build(fakes, admin);
    m_page->admin_answer = AdminChoice(choice);
    m_page->apply_selected();
    QCOMPARE(messages(), QStringList({"warning: No tweaks selected."}));
    m_notes->clear();

    for (const QString id : {"a", "b", "c"})
        m_page->set_mark(id, true);
    m_page->set_mark("zz", false);
    m_page->apply_selected();
    QCOMPARE(m_page->dialogs, dialogs);
    QCOMPARE(m_page->admin_question, question);
    QCOMPARE(m_page->restarts, restarts);
    QCOMPARE(m_page->is_applying(), !applied.isEmpty());
    if (dialogs.contains("Confirm Apply")) {
        QStringList planned;
        for (const TweakPlan &plan : m_page->previewed.tweaks)
            planned << plan.tweak_id;
        QCOMPARE(planned, applied); // the plan confirmed is the batch that runs
    }
    waitIdle();
    QStringList ran;
    for (const FakePtr &fake : std::as_const(m_tweaks))
        if (fake->applies.load() > 0)
            ran << fake->meta.id;
    QCOMPARE(ran, applied);
}

void TestTweaksPage::quickOptimizeTakesFirst18()
{
    QList<FakePtr> tweaks;
    QStringList recommended;
    for (int i = 0; i < 30; ++i) {
        TweakMeta meta = FakeTweak::make_meta(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')),
                                              i % 2 ? "Gaming" : "Power");
        meta.recommended = i % 6 != 5; // 25 recommended
        meta.evidence_grade = QStringLiteral("community");
        if (meta.recommended && recommended.size() < 18)
            recommended << meta.id;
        tweaks << std::make_shared<FakeTweak>(meta);
    }
    tweaks[29]->state = static_cast<int>(TweakStatus::APPLIED); // outside the set, already on
    build(tweaks, true);
    const auto switched_on = [this] {
        QStringList on;
        for (TweakCard *card : m_page->made_cards())
            if (card->is_selected())
                on << card->meta().id;
        return on;
    };
    m_page->made_card("t05")->set_selected(true); // a switch that contradicts its card
    m_page->answer = false;                        // refused, yet the selection stays
    m_page->apply_recommended();
    QCOMPARE(m_page->dialogs, QStringList({"Confirm Apply"}));
    // Every switch shows its tweak's state: nothing was applied.
    QCOMPARE(switched_on(), QStringList({"t29"}));
    QVERIFY(m_page->selection().isEmpty()); // what the user marked: nothing
    QVERIFY(!m_page->is_applying());

    m_page->answer = true;
    m_page->apply_recommended();
    QCOMPARE(m_page->last_applied_ids(), recommended);
    waitIdle();
    QCOMPARE(messages(), QStringList({QString::fromUtf8("success: 18 tweaks applied successfully.")}));
    // The set is on, and the tweak outside it keeps its switch on with its card.
    QTRY_COMPARE(switched_on(), recommended + QStringList{"t29"});
    for (TweakCard *card : m_page->made_cards())
        QCOMPARE(card->is_selected(), card->is_active());
    QCOMPARE(m_tweaks[29]->restores.load(), 0);
}

void TestTweaksPage::batchOutcomes_data()
{
    QTest::addColumn<QList<bool>>("succeeds");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("states");
    QTest::newRow("all applied") << QList<bool>{true, true} << false
                                 << QStringList({QString::fromUtf8("success: 2 tweaks applied successfully.")})
                                 << QStringList({"Applied", "Applied"});
    QTest::newRow("some failed") << QList<bool>{true, false} << false << QStringList({"warning: 1 applied, 1 failed."})
                                 << QStringList({"Applied", "Off"});
    QTest::newRow("all failed") << QList<bool>{false, false} << true
                                << QStringList({QString::fromUtf8("error: Done — nothing applied. Try Run as Administrator.")})
                                << QStringList({"Off", "Off"});
    QTest::newRow("restart hint after the summary")
        << QList<bool>{true, true} << true
        << QStringList({QString::fromUtf8("success: 2 tweaks applied successfully."),
                        "warning: Restart recommended for some tweaks."})
        << QStringList({"Applied", "Applied"});
}

void TestTweaksPage::batchOutcomes()
{
    QFETCH(QList<bool>, succeeds);
    QFETCH(bool, restart);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, states);
    m_config->set("confirm_before_apply", false);
    build({make_fake("a", "Gaming", false, restart), make_fake("b", "Gaming", false, restart), make_fake("c")}, true);
    m_tweaks[0]->apply_succeeds = succeeds[0];
    m_tweaks[1]->apply_succeeds = succeeds[1];
    m_page->set_mark("a", true);
    m_page->set_mark("b", true);
    m_page->apply_selected();
    QVERIFY(m_page->progress_dialog());
    QVERIFY(!m_page->header()->apply_selected_button()->isEnabled());
    QVERIFY(!m_page->header()->quick_button()->isEnabled());
    waitIdle();
    QCOMPARE(messages(), expected);
    QVERIFY(!m_page->progress_dialog());
    QVERIFY(m_page->header()->apply_selected_button()->isEnabled());
    // Each card of the batch shows its tweak's real state, failures included.
    QTRY_VERIFY(!m_page->made_card("a")->is_checking() && !m_page->made_card("b")->is_checking());
    QCOMPARE(m_page->made_card("a")->state_text(), states[0]);
    QCOMPARE(m_page->made_card("b")->state_text(), states[1]);
    QCOMPARE(m_page->made_card("a")->is_selected(), states[0] == "Applied");
    QCOMPARE(m_page->made_card("c")->state_text(), QStringLiteral("Off"));
    const int active = states.count("Applied");
    QTRY_VERIFY(m_page->header()->subtitle()->text().contains(QStringLiteral(", %1 active.").arg(active)));
}

void TestTweaksPage::oneBatchAtATime()
{
    auto slow = make_fake("a");
    build({slow, make_fake("b")}, false);
    slow->hold_apply = true; // the batch waits inside apply until released
    m_page->made_card("a")->switch_box()->click();
    QVERIFY(m_page->is_applying());
    QVERIFY(m_page->dialogs.isEmpty()); // one tweak: no warning, no question
    m_page->made_card("b")->switch_box()->click(); // refused while busy, with a word
    QCOMPARE(m_page->last_applied_ids(), QStringList({"a"}));
    m_page->header()->quick_button()->click(); // disabled: nothing happens
    QCOMPARE(m_page->last_applied_ids(), QStringList({"a"}));
    slow->apply_release.release();
    waitIdle();
    QCOMPARE(m_tweaks[1]->applies.load(), 0);
    QVERIFY(m_page->made_card("b")->is_selected()); // the switch stays where the user put it
    QCOMPARE(m_page->made_card("b")->state_text(), QStringLiteral("Off"));
    QCOMPARE(messages(), QStringList({"warning: Another apply is still running; try again when it has finished.",
                                      "success: 1 tweak applied successfully."}));
}

void TestTweaksPage::applyDuringRestoreWaitsForIt()
{
    auto a = make_fake("a");
    auto b = make_fake("b");
    build({a, b});
    m_page->made_card("a")->switch_box()->click(); // applied by this program, so there is something to undo
    waitIdle();
    QTRY_COMPARE(m_page->made_card("a")->state_text(), QStringLiteral("Applied"));
    m_notes->clear();
    a->hold_restore = true;
    m_page->made_card("a")->switch_box()->click(); // off: the restore waits inside the tweak
    QTRY_COMPARE(a->restores.load(), 1);
    m_page->made_card("b")->switch_box()->click(); // on while the restore runs
    QCOMPARE(b->applies.load(), 0);
    QCOMPARE(messages(), QStringList({"info: Waiting for the restore to finish, then applying."}));
    a->restore_release.release();
    QTRY_COMPARE_WITH_TIMEOUT(b->applies.load(), 1, 10000);
    waitIdle();
    QCOMPARE(m_page->last_applied_ids(), QStringList({"b"}));
    QTRY_COMPARE(m_page->made_card("b")->state_text(), QStringLiteral("Applied"));
}

void TestTweaksPage::progressDisplay_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("count"); // empty: none shown
    // bar -1: busy, no share shown.
    QTest::newRow("first of three: none finished") << "Applying: x" << 1 << 3 << "Applying: x" << 0 << "Tweak 1 of 3";
    QTest::newRow("two of three") << "Applying: y" << 2 << 3 << "Applying: y" << 33 << "Tweak 2 of 3";
    QTest::newRow("restore point report is busy") << "Creating Windows System Restore Point..." << 0 << 2
                                                  << "Creating Windows System Restore Point..." << -1 << "";
    QTest::newRow("one slow tweak is busy, never 100 %") << "Applying: slow" << 1 << 1 << "Applying: slow" << -1 << "";
    QTest::newRow("completed fills the bar") << "Completed." << 1 << 4 << "Completed." << 100 << "";
    QTest::newRow("empty message") << "" << 2 << 2 << "Working..." << 50 << "Tweak 2 of 2";
    QTest::newRow("no total is busy") << "x" << 5 << 0 << "x" << -1 << "";
    QTest::newRow("over the total is clamped") << "x" << 5 << 2 << "x" << 100 << "Tweak 2 of 2";
}

void TestTweaksPage::progressDisplay()
{
    QFETCH(QString, message);
    QFETCH(int, current);
    QFETCH(int, total);
    QFETCH(QString, status);
    QFETCH(int, bar);
    QFETCH(QString, count);
    ProgressDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Applying Optimizations"));
    QVERIFY(!dialog.isModal());
    QCOMPARE(dialog.status_label()->text(), QStringLiteral("Preparing..."));
    dialog.update_progress("x", 1, 5);
    dialog.update_progress(message, current, total);
    QCOMPARE(dialog.status_label()->text(), status);
    QCOMPARE(dialog.is_busy(), bar < 0);
    if (bar >= 0)
        QCOMPARE(dialog.bar()->value(), bar);
    QCOMPARE(dialog.count_label()->isVisibleTo(&dialog), !count.isEmpty());
    if (!count.isEmpty())
        QCOMPARE(dialog.count_label()->text(), count);
}

void TestTweaksPage::fallbackCloseHidesDialog()
{
    auto a = make_fake("a");
    build({a});
    a->hold_apply = true;
    m_page->made_card("a")->switch_box()->click();
    QPointer<ProgressDialog> dialog = m_page->progress_dialog();
    QVERIFY(dialog && dialog->isVisible());
    // Once the changes are made the dialog goes, even while the read-back runs on.
    m_page->runner()->close_progress();
    QVERIFY(!dialog->isVisible());
    QVERIFY(m_page->progress_dialog()); // closed, not deleted
    QVERIFY(m_page->is_applying());
    a->apply_release.release();
    waitIdle();
    QVERIFY(!dialog);
}

void TestTweaksPage::failedBatchReportsBoth()
{
    build({make_fake("a")});
    ChangeResult broken;
    broken.error = "engine broke";
    m_page->runner()->on_finished(broken);
    QCOMPARE(messages(), QStringList({"error: Apply error: engine broke",
                                      QString::fromUtf8("error: Done — nothing applied. Try Run as Administrator.")}));
}

void TestTweaksPage::restoreShowsRealState_data()
{
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("state");
    QTest::newRow("restored") << true << "success: Restored: Name of a" << "Off";
    QTest::newRow("refused: still applied") << false << QString::fromUtf8("error: Restore failed: Name of a — refused") << "Applied";
}

void TestTweaksPage::restoreShowsRealState()
{
    QFETCH(bool, succeeds);
    QFETCH(QString, message);
    QFETCH(QString, state);
    auto a = make_fake("a");
    build({a, make_fake("b", "Gaming", false, false, false)});
    TweakCard *card = m_page->made_card("a");
    card->switch_box()->click(); // applied by this program, so there is something to undo
    waitIdle();
    QTRY_COMPARE(card->state_text(), QStringLiteral("Applied"));
    m_notes->clear();
    a->restore_succeeds = succeeds;
    QVERIFY(card->is_selected());
    card->switch_box()->click();
    QVERIFY(m_page->is_busy());
    waitIdle();
    QCOMPARE(messages(), QStringList({message}));
    QTRY_VERIFY(!card->is_checking());
    QCOMPARE(card->state_text(), state);
    QCOMPARE(card->is_selected(), state == "Applied");

    m_notes->clear();
    m_page->restore_one("nope");
    QCOMPARE(messages(), QStringList({"error: Unknown tweak: nope"}));
}

void TestTweaksPage::restoreRefusedDuringBatch()
{
    auto a = make_fake("a");
    auto b = make_fake("b");
    build({a, b});
    m_page->made_card("b")->switch_box()->click(); // applied by this program
    waitIdle();
    QTRY_COMPARE(m_page->made_card("b")->state_text(), QStringLiteral("Applied"));
    a->hold_apply = true;
    m_page->made_card("a")->switch_box()->click();
    QVERIFY(m_page->is_applying());
    m_page->made_card("b")->switch_box()->click(); // off while the batch runs
    a->apply_release.release();
    waitIdle();
    QCOMPARE(b->restores.load(), 0);
    QVERIFY(!m_page->made_card("b")->is_selected());
    QCOMPARE(m_page->made_card("b")->state_text(), QStringLiteral("Applied"));
}

void TestTweaksPage::informationDialog()
{
    build({make_fake("a", "Gaming", true, false, true)});
    m_page->show_info("nope");
    QVERIFY(m_page->dialogs.isEmpty());
    QTest::mouseClick(m_page->made_card("a")->info_button(), Qt::LeftButton);
    QCOMPARE(m_page->dialogs, QStringList({"Tweak Information"}));
    // The tweak's own plan against this machine follows the description.
    QVERIFY(m_page->info.startsWith(QStringLiteral("<b>Name of a</b><br><br><b>What it does:</b> Description of a<br><br>"
                                                   "<b>Why:</b> Why of a<br><br><b>Changes:</b> Changes of a<br><br>"
                                                   "<b>Benefit:</b> Benefit of a<br><br><b>Downside:</b> Downside of a<br><br>"
                                                   "<b>Admin required:</b> Yes<br><b>Restart required:</b> No<br>"
                                                   "<b>Reversible:</b> Yes<br><br><b>On this machine:</b> Name of a")));
}

void TestTweaksPage::loadedPresetOpensThePreview_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("applied after the preview") << true;
    QTest::newRow("refused in the preview") << false;
}

void TestTweaksPage::loadedPresetOpensThePreview()
{
    QFETCH(bool, answer);
    // Even one tweak, with confirmation switched off: a loaded preset shows its plan first.
    m_config->set("confirm_before_apply", false);
    build({make_fake("a"), make_fake("b"), make_fake("c")}, true);
    m_page->made_card("a")->set_marked(true);
    m_page->set_mark("a", true);
    m_page->answer = answer;
    Preset preset;
    preset.name = QStringLiteral("Mine");
    preset.tweaks = {"c", "gone"};
    m_page->load_preset(preset);
    QCOMPARE(m_page->dialogs, QStringList({"Confirm Apply"}));
    QCOMPARE(m_page->previewed.tweaks.size(), 1);
    QCOMPARE(m_page->previewed.tweaks.front().tweak_id, QStringLiteral("c"));
    QCOMPARE(m_page->selection(), QSet<QString>({"c"}));
    QVERIFY(!m_page->made_card("a")->is_marked());
    QVERIFY(m_page->made_card("c")->is_marked());
    waitIdle();
    QCOMPARE(m_tweaks[2]->applies.load(), answer ? 1 : 0);
    QCOMPARE(m_tweaks[0]->applies.load(), 0);
}

void TestTweaksPage::selectionIsWhatIsMarked()
{
    // The mark and the switch are apart: a switch turned on (or off after a
    // failure) marks nothing, and "Apply selected" takes exactly the marks.
    m_config->set("confirm_before_apply", false);
    build({make_fake("a"), make_fake("b"), make_fake("c")}, true);
    auto *count = m_page->findChild<QLabel *>("SelectionCount");
    auto *clear = m_page->findChild<QPushButton *>("ClearSelection");
    QVERIFY(count && clear);
    QVERIFY(count->isHidden() && clear->isHidden());
    m_page->made_card("a")->mark_box()->click();
    m_page->made_card("c")->mark_box()->click();
    QCOMPARE(count->text(), QStringLiteral("2 selected"));
    QVERIFY(!clear->isHidden());
    m_page->made_card("b")->switch_box()->click(); // applies b alone
    waitIdle();
    QCOMPARE(m_page->selected_ids(), QStringList({"a", "c"}));
    m_page->apply_selected();
    QCOMPARE(m_page->last_applied_ids(), QStringList({"a", "c"}));
    waitIdle();
    clear->click();
    QVERIFY(m_page->selection().isEmpty());
    QVERIFY(!m_page->made_card("a")->is_marked() && !m_page->made_card("c")->is_marked());
    QVERIFY(m_page->made_card("a")->is_selected()); // the switch still shows it applied
    QVERIFY(count->isHidden());
}

void TestTweaksPage::conflictingBatchIsRefused()
{
    m_config->set("confirm_before_apply", false);
    build({make_fake("a")}, true);
    const auto value = [](const QString &data) {
        return RegistryValue{"HKCU", "Control Panel\\Desktop", "MenuShowDelay", data, platform::RegSz};
    };
    m_engine->register_tweak(std::make_shared<RegistryTweak>(FakeTweak::make_meta("fast"), QList<RegistryValue>{value("20")}));
    m_engine->register_tweak(std::make_shared<RegistryTweak>(FakeTweak::make_meta("faster"), QList<RegistryValue>{value("0")}));
    m_page->run_apply({"fast", "a", "faster"});
    QCOMPARE(m_page->dialogs, QStringList({"Conflicting tweaks"}));
    QCOMPARE(m_page->previewed.conflicts.size(), 1);
    QVERIFY(!m_page->is_applying());
    QCOMPARE(messages().size(), 1);
    QVERIFY(messages().front().startsWith("error: Not applied: fast and faster both write HKCU\\Control Panel\\Desktop\\MenuShowDelay"));
    QCOMPARE(m_tweaks[0]->applies.load(), 0);

    // With one of the two removed the batch runs.
    m_page->dialogs.clear();
    m_page->run_apply({"fast", "a"});
    QVERIFY(m_page->dialogs.isEmpty());
    waitIdle();
    QCOMPARE(m_tweaks[0]->applies.load(), 1);
}

void TestTweaksPage::presetsButtonSavesAndLoads()
{
    build({make_fake("a"), make_fake("b"), make_fake("c")}, true);
    QString error;
    QVERIFY(!m_page->presets().save({QStringLiteral("Mine"), {}, {"c", "a"}}, false, &error).isEmpty());
    m_page->set_mark("b", true);
    QStringList offered;
    when_modal([&](QWidget *modal) {
        auto *dialog = qobject_cast<PresetsDialog *>(modal);
        QVERIFY(dialog);
        offered << (dialog->findChild<QListWidget *>() ? QStringLiteral("list") : QString());
        QVERIFY(dialog->select("mine"));
        dialog->load_current();
    });
    m_page->header()->presets_button()->click();
    QCOMPARE(offered, QStringList{"list"});
    QCOMPARE(m_page->dialogs, QStringList({"Confirm Apply"}));
    QCOMPARE(m_page->selection(), QSet<QString>({"a", "c"}));
    QCOMPARE(m_page->selected_ids(), QStringList({"a", "c"})); // engine order
    waitIdle();
    QCOMPARE(m_tweaks[0]->applies.load(), 1);
    QCOMPARE(m_tweaks[1]->applies.load(), 0);
}

void TestTweaksPage::cardsSharingAValueFollowTheChange()
{
    const QString key = QStringLiteral("Software\\Tests\\Shared");
    build_tweaks({registry_tweak("first", "Windows UI", {{key, "HideIt"}}),
                  registry_tweak("twin", "Windows UI", {{key, "Other"}, {key, "HideIt"}}),
                  registry_tweak("apart", "Windows UI", {{key, "Unrelated"}})});
    TweakCard *first = m_page->made_card("first");
    TweakCard *twin = m_page->made_card("twin");
    QCOMPARE(first->state_text(), QStringLiteral("Off"));
    // Applying the twin writes HideIt too: the first card is checked again.
    twin->switch_box()->click();
    waitIdle();
    QTRY_COMPARE(twin->state_text(), QStringLiteral("Applied"));
    QTRY_COMPARE(first->state_text(), QStringLiteral("Applied"));
    QVERIFY(first->is_selected());
    QCOMPARE(m_page->made_card("apart")->state_text(), QStringLiteral("Off"));

    // Restoring the twin from its backup takes HideIt away again: both cards follow.
    twin->switch_box()->click();
    waitIdle();
    QTRY_COMPARE(twin->state_text(), QStringLiteral("Off"));
    QTRY_COMPARE(first->state_text(), QStringLiteral("Off"));
    QVERIFY(!first->is_selected());
}

void TestTweaksPage::alreadySetOnThisPc()
{
    auto windows = make_fake("windows"); // on before this program ran
    windows->state = static_cast<int>(TweakStatus::APPLIED);
    auto backed_up = make_fake("backed_up"); // on, with a backup of ours
    backed_up->state = static_cast<int>(TweakStatus::APPLIED);
    m_engine = std::make_unique<TweakEngine>(std::make_unique<NoRestorePoint>(), [] { return false; });
    m_engine->register_many({windows, backed_up});
    QVERIFY(m_engine->backup().create_backup("backed_up", {}));
    m_page = std::make_unique<ScriptedPage>(m_engine.get(), m_config.get());
    m_notes = std::make_unique<QSignalSpy>(m_page.get(), &TweaksPage::notify);
    QTRY_VERIFY(m_page->is_populated());
    for (TweakCard *c : m_page->made_cards())
        QTRY_VERIFY(!c->is_checking());

    TweakCard *card = m_page->made_card("windows");
    QCOMPARE(card->state_text(), QStringLiteral("Already set on this PC"));
    QVERIFY(card->is_selected());
    QCOMPARE(m_page->made_card("backed_up")->state_text(), QStringLiteral("Applied"));
    QTRY_VERIFY2(m_page->header()->subtitle()->text().contains(", 2 active."), qPrintable(m_page->header()->subtitle()->text()));

    // Off: nothing of this program's to undo, so nothing is restored and the switch stays on.
    card->switch_box()->click();
    QVERIFY(!m_page->is_busy());
    QCOMPARE(windows->restores.load(), 0);
    QVERIFY(card->is_selected());
    QCOMPARE(card->state_text(), QStringLiteral("Already set on this PC"));
    QCOMPARE(messages(), QStringList({"info: Nothing to undo: Name of windows was already set on this PC before this "
                                      "program changed it."}));
    QVERIFY(!m_page->selection().contains("windows"));

    // Once this program has applied it, it is the program's to undo.
    windows->state = static_cast<int>(TweakStatus::DEFAULT);
    card->refresh_state();
    QTRY_COMPARE(card->state_text(), QStringLiteral("Off"));
    card->switch_box()->click();
    waitIdle();
    QTRY_COMPARE(card->state_text(), QStringLiteral("Applied"));
    card->switch_box()->click();
    waitIdle();
    QCOMPARE(windows->restores.load(), 1);
    QTRY_COMPARE(card->state_text(), QStringLiteral("Off"));
}

void TestTweaksPage::preferencesCountedApartAndHidden()
{
    const QString marker = QStringLiteral("Software\\ZedodiVodorurov\\Tests");
    const QString real = QStringLiteral("Software\\Tests\\Real");
    QVERIFY(platform::registry().write("HKCU", marker, "On", {platform::RegDword, qulonglong(1)}));
    QVERIFY(platform::registry().write("HKCU", real, "On", {platform::RegDword, qulonglong(1)}));
    build_tweaks({registry_tweak("marker_on", "Network", {{marker, "On"}}),
                  registry_tweak("marker_off", "Network", {{marker, "Off"}}),
                  registry_tweak("real_on", "Network", {{real, "On"}}),
                  registry_tweak("real_off", "Network", {{real, "Off"}})});
    QVERIFY(m_page->made_card("marker_on")->preference_label());
    QVERIFY(!m_page->made_card("real_on")->preference_label());
    QTRY_VERIFY2(m_page->header()->subtitle()->text().startsWith("4 tweaks in all categories, 1 active, 1 preference."),
                 qPrintable(m_page->header()->subtitle()->text()));
    m_page->show_info("marker_off");
    QVERIFY(m_page->info.contains("<b>Preference only:</b> Records your preference; changes no Windows setting."));

    m_page->findChild<QCheckBox *>("HidePreferences")->setChecked(true);
    QCOMPARE(ids(m_page->visible_cards()), QStringList({"real_on", "real_off"}));
    checkGridHasNoGaps();
    QCOMPARE(m_page->findChild<QLabel *>("TweaksStats")->text(), QStringLiteral("2 tweaks shown"));
    QCOMPARE(m_page->categories()->button("Network")->text(), QStringLiteral("  Network    2"));
    QTRY_VERIFY2(m_page->header()->subtitle()->text().startsWith("2 tweaks in all categories, 1 active."),
                 qPrintable(m_page->header()->subtitle()->text()));
    m_page->findChild<QCheckBox *>("HidePreferences")->setChecked(false);
    QCOMPARE(m_page->visible_cards().size(), 4);
    checkGridHasNoGaps();
}

void TestTweaksPage::noEffectHiddenOrFound()
{
    QList<FakePtr> tweaks;
    for (const char *grade : {"documented", "no_effect", "community"}) {
        TweakMeta meta = FakeTweak::make_meta(QStringLiteral("t%1").arg(tweaks.size()), "Network");
        meta.evidence_grade = QLatin1String(grade);
        tweaks << std::make_shared<FakeTweak>(meta);
    }
    build(tweaks);
    QCOMPARE(m_page->card("t1")->evidence_label()->text(), QStringLiteral("No effect here"));
    m_page->findChild<QCheckBox *>("HideNoEffect")->setChecked(true);
    QCOMPARE(ids(m_page->visible_cards()), QStringList({"t0", "t2"}));
    checkGridHasNoGaps();
    m_page->findChild<QCheckBox *>("HideNoEffect")->setChecked(false);
    m_page->findChild<QLineEdit *>("TweakSearch")->setText(QStringLiteral("no effect"));
    QCOMPARE(ids(m_page->visible_cards()), QStringList({"t1"}));
}

void TestTweaksPage::columnsPerWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("narrower than one card") << 200 << 1;
    QTest::newRow("one card") << 360 << 1;
    QTest::newRow("not yet two") << 733 << 1;
    QTest::newRow("two") << 734 << 2;
    QTest::newRow("1280 window") << 1020 << 2;
    QTest::newRow("three") << 1108 << 3;
    QTest::newRow("1920 window") << 1660 << 4;
    QTest::newRow("nothing") << 0 << 1;
}

void TestTweaksPage::columnsPerWidth()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(card_columns::for_width(width, 14), columns);
    const int card = (width - (columns - 1) * 14) / columns;
    if (width >= card_columns::MinCardWidth)
        QVERIFY(card >= card_columns::MinCardWidth);
    if (columns > 1)
        QVERIFY(card <= card_columns::MaxCardWidth + 30); // "about" 520: the next column would not fit
}

void TestTweaksPage::gridFollowsTheWidth()
{
    QList<FakePtr> many;
    for (int i = 0; i < 9; ++i)
        many << make_fake(QStringLiteral("t%1").arg(i));
    build(many);
    for (const auto &[width, columns] : {std::pair{1900, 4}, std::pair{900, 1}, std::pair{1280, 2}}) {
        m_page->resize(width, 800);
        m_page->show();
        QTRY_COMPARE(m_page->grid_columns(), columns);
        checkGridHasNoGaps();
    }
}

void TestTweaksPage::restoreShowsRestoring()
{
    build({make_fake("a")}, true);
    m_tweaks[0]->state = static_cast<int>(TweakStatus::APPLIED);
    m_page->restore_one("a");
    TweakCard *card = m_page->made_card("a");
    QCOMPARE(card->state_text(), QString::fromUtf8("Restoring…"));
    QVERIFY(!card->switch_box()->isEnabled()); // held still until the restore has answered
    waitIdle();
    QTRY_VERIFY(card->state_text() != QString::fromUtf8("Restoring…"));
    QTRY_VERIFY(card->switch_box()->isEnabled());
}

void TestTweaksPage::batchLinesNameEachTweakOnce()
{
    build({make_fake("a"), make_fake("b"), make_fake("c")});
    m_page->show_result({{{"a", "Name of a", false, "'Name of a' requires Administrator privileges."},
                          {"b", "Name of b", true, "ok"},
                          {"c", "Name of c", true, QString()}}});
    QCOMPARE(m_page->findChild<BatchDetails *>()->lines(),
             QStringList({QString::fromUtf8("✕ 'Name of a' requires Administrator privileges."),
                          QString::fromUtf8("✓ Name of b — ok"), QString::fromUtf8("✓ Name of c")}));
    QCOMPARE(messages(), QStringList({"warning: 2 applied, 1 failed."}));
}

void TestTweaksPage::previewOffersExport()
{
    ChangePlan plan;
    plan.tweaks << TweakPlan{};
    plan.tweaks[0].tweak_id = QStringLiteral("t");
    bool offered = false;
    when_modal([&](QWidget *modal) {
        auto *dialog = qobject_cast<PreviewDialog *>(modal);
        auto *button = dialog ? dialog->findChild<PlanExportButton *>() : nullptr;
        offered = button && button->isEnabled() && button->isVisible();
        modal->close();
    });
    QVERIFY(!m_page->real_preview(plan));
    QVERIFY(offered);
}

void TestTweaksPage::countsAreOfTweaksNotValues_data()
{
    QTest::addColumn<QStringList>("apply");
    QTest::addColumn<int>("active");
    // first, twin and third read Applied together once any of them writes HideIt.
    QTest::newRow("one of three sharing a value") << QStringList({"twin"}) << 1;
    QTest::newRow("two sharing") << QStringList({"twin", "third"}) << 2;
    QTest::newRow("one apart") << QStringList({"apart"}) << 1;
    QTest::newRow("all four") << QStringList({"first", "twin", "third", "apart"}) << 4;
}

void TestTweaksPage::countsAreOfTweaksNotValues()
{
    QFETCH(QStringList, apply);
    QFETCH(int, active);
    build_sharing();
    m_page->run_apply(apply);
    waitIdle();
    QCOMPARE(messages().first(), QStringLiteral("success: %1 applied successfully.")
                                     .arg(apply.size() == 1 ? QStringLiteral("1 tweak") : QStringLiteral("%1 tweaks").arg(apply.size())));
    if (apply.contains("twin"))
        QTRY_COMPARE(m_page->made_card("first")->state_text(), QStringLiteral("Applied")); // on, by twin's hold
    const QString counted = QStringLiteral(", %1 active.").arg(active);
    QTRY_VERIFY2(m_page->header()->subtitle()->text().contains(counted), qPrintable(m_page->header()->subtitle()->text()));
}

void TestTweaksPage::namesakesSayWhoSetsTheSameValue()
{
    build_sharing();
    TweakCard *first = m_page->made_card("first");
    QCOMPARE(first->namesakes(), QStringList({"Name of twin", "Name of third"}));
    QVERIFY(first->namesakes_label());
    QCOMPARE(first->namesakes_label()->text(), QStringLiteral("Shares a setting with Name of twin, Name of third"));
    QVERIFY(first->namesakes_label()->toolTip().contains("Name of twin, Name of third"));
    QVERIFY(!m_page->made_card("apart")->namesakes_label());
    QVERIFY(m_page->made_card("apart")->namesakes().isEmpty());
    m_page->show_info("twin");
    QVERIFY2(m_page->info.contains(QString::fromUtf8("<b>Shared setting:</b> one of its Windows values is also set by: “Name of first”, “Name of third”")),
             qPrintable(m_page->info));
}

void TestTweaksPage::switchingOffAHeldValueOffersTheHolder_data()
{
    QTest::addColumn<QStringList>("holders");
    QTest::addColumn<QString>("label");
    QTest::newRow("one holder") << QStringList({"twin"}) << "Switch off Name of twin";
    QTest::newRow("two holders") << QStringList({"twin", "third"}) << "Switch off those 2";
}

void TestTweaksPage::switchingOffAHeldValueOffersTheHolder()
{
    QFETCH(QStringList, holders);
    QFETCH(QString, label);
    build_sharing();
    m_page->run_apply(holders);
    waitIdle();
    TweakCard *first = m_page->made_card("first");
    QTRY_COMPARE(first->state_text(), QStringLiteral("Applied"));
    offers.clear();
    m_notes->clear();

    // first was never applied: switching it off would take the holders' value.
    first->switch_box()->click();
    waitIdle();
    QCOMPARE(m_notes->size(), 1);
    QVERIFY2(messages().first().startsWith("warning: 'Name of first' was not switched off"), qPrintable(messages().first()));
    QCOMPARE(offers.size(), 1);
    QCOMPARE(offers.first().label, label);
    QTRY_COMPARE(first->state_text(), QStringLiteral("Applied"));
    QVERIFY(first->is_selected());

    // The button switches the holders off as their own switches would.
    offers.first().action();
    for (const QString &id : holders)
        QCOMPARE(m_page->made_card(id)->state_text(), QString::fromUtf8("Restoring…"));
    waitIdle();
    for (const QString &id : holders + QStringList{"first"})
        QTRY_COMPARE(m_page->made_card(id)->state_text(), QStringLiteral("Off"));
    QVERIFY(!first->is_selected());
}

void TestTweaksPage::failedSwitchOffersTheRestart_data()
{
    QTest::addColumn<bool>("needs_admin");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<bool>("offered");
    QTest::newRow("needs rights the program lacks") << true << false << true;
    QTest::newRow("needs none") << false << false << false;
    QTest::newRow("has them already") << true << true << false;
}

void TestTweaksPage::failedSwitchOffersTheRestart()
{
    QFETCH(bool, needs_admin);
    QFETCH(bool, elevated);
    QFETCH(bool, offered);
    auto fake = make_fake("a", "Gaming", needs_admin);
    fake->apply_succeeds = false;
    build({fake, make_fake("b")}, elevated);
    spy_offers();
    m_page->made_card("a")->switch_box()->click();
    waitIdle();
    QCOMPARE(messages(), QStringList({QString::fromUtf8("error: Done — nothing applied. Try Run as Administrator.")}));
    QCOMPARE(offers.size(), offered ? 1 : 0);
    QVERIFY(m_page->dialogs.isEmpty()); // a switch asks nothing beforehand
    if (!offered)
        return;
    QCOMPARE(offers.first().label, QStringLiteral("Restart as administrator"));
    QCOMPARE(m_page->restarts, 0);
    offers.first().action();
    QCOMPARE(m_page->restarts, 1);
}

void TestTweaksPage::adminQuestionDefaultsToCancel_data()
{
    QTest::addColumn<int>("others");
    QTest::addColumn<QString>("press"); // the button's text, or a key
    QTest::addColumn<int>("choice");
    QTest::newRow("Enter cancels") << 2 << "Enter" << int(AdminChoice::Cancel);
    QTest::newRow("Escape cancels") << 2 << "Escape" << int(AdminChoice::Cancel);
    QTest::newRow("restart") << 2 << "Restart as administrator" << int(AdminChoice::Restart);
    QTest::newRow("the others") << 2 << "Apply the 2 that don't need it" << int(AdminChoice::WithoutAdmin);
    QTest::newRow("none without: no such button") << 0 << "Enter" << int(AdminChoice::Cancel);
}

void TestTweaksPage::adminQuestionDefaultsToCancel()
{
    QFETCH(int, others);
    QFETCH(QString, press);
    QFETCH(int, choice);
    QWidget parent;
    QStringList buttons;
    QString default_button;
    when_modal([&](QWidget *modal) {
        for (QPushButton *button : modal->findChildren<QPushButton *>()) {
            if (!button->isVisible())
                continue;
            buttons << button->text();
            if (button->isDefault())
                default_button = button->text();
        }
        if (press == "Enter" || press == "Escape") {
            QTest::keyClick(modal, press == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        for (QPushButton *button : modal->findChildren<QPushButton *>())
            if (button->text() == press)
                button->click();
    });
    QCOMPARE(int(ask_admin_choice(&parent, 1, 1 + others, others)), choice);
    QCOMPARE(default_button, QStringLiteral("Cancel"));
    QCOMPARE(buttons.contains("Apply the 2 that don't need it"), others > 0);
    QVERIFY(buttons.contains("Restart as administrator"));
}

void TestTweaksPage::pageSpeaksGerman()
{
    i18n::set_language("de");
    auto admin = make_fake("a", "Gaming", true);
    build({admin, make_fake("b")});
    spy_offers();
    TweaksHeader *header = m_page->header();
    QCOMPARE(header->title()->text(), QStringLiteral("System abstimmen"));
    QCOMPARE(header->apply_selected_button()->text(), QStringLiteral("Auswahl anwenden"));
    QCOMPARE(header->quick_button()->text(), QString::fromUtf8("⚡ Schnell optimieren"));
    QCOMPARE(header->presets_button()->text(), QStringLiteral("Vorlagen"));
    QCOMPARE(header->search()->placeholderText(), QString::fromUtf8("Tweaks suchen…"));
    QCOMPARE(m_page->categories()->button("All")->text(), QStringLiteral("  Alle    2"));
    QCOMPARE(m_page->findChild<QLabel *>("TweaksStats")->text(), QStringLiteral("2 Tweaks angezeigt"));
    QCOMPARE(m_page->findChild<QCheckBox *>("HidePreferences")->text(), QStringLiteral("Reine Präferenz-Tweaks ausblenden"));
    QCOMPARE(header->subtitle()->text(), QString::fromUtf8("2 Tweaks in allen Kategorien, 0 aktiv. Jede Änderung lässt sich "
                                                           "aus dem Sicherungsverlauf rückgängig machen."));
    TweakCard *card = m_page->made_card("a");
    QCOMPARE(card->state_text(), QStringLiteral("Aus"));
    QCOMPARE(card->badge_text(), QString::fromUtf8("●  ADMIN"));
    QCOMPARE(card->info_button()->accessibleName(), QStringLiteral("Details: Name of a"));
    QCOMPARE(m_page->made_card("b")->badge_text(), QString::fromUtf8("●  SICHER"));

    // A switch that fails for want of rights, and one that applies.
    admin->apply_succeeds = false;
    card->switch_box()->click();
    waitIdle();
    QCOMPARE(messages(), QStringList({QString::fromUtf8("error: Fertig — nichts angewendet. Versuchen Sie „Als "
                                                        "Administrator ausführen“.")}));
    QCOMPARE(offers.size(), 1);
    QCOMPARE(offers.first().label, QStringLiteral("Als Administrator neu starten"));
    m_notes->clear();
    m_page->made_card("b")->switch_box()->click();
    waitIdle();
    QCOMPARE(messages(), QStringList({"success: 1 Tweak erfolgreich angewendet."}));
    QTRY_COMPARE(m_page->made_card("b")->state_text(), QStringLiteral("Angewendet"));
    QTRY_VERIFY2(header->subtitle()->text().contains(", 1 aktiv."), qPrintable(header->subtitle()->text()));
    m_page->show_info("a");
    QVERIFY2(m_page->info.contains("<b>Was es bewirkt:</b>") && m_page->info.contains("<b>Administrator nötig:</b> Ja"),
             qPrintable(m_page->info));
    QCOMPARE(m_page->dialogs.last(), QStringLiteral("Tweak-Informationen"));

    // The administrator question, as the user sees it.
    QStringList buttons;
    when_modal([&](QWidget *modal) {
        for (QPushButton *button : modal->findChildren<QPushButton *>())
            if (button->isVisible())
                buttons << button->text();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    ask_admin_choice(m_page.get(), 1, 3, 2);
    QVERIFY(buttons.contains("Als Administrator neu starten"));
    QVERIFY(buttons.contains("Die 2 ohne Bedarf anwenden"));
    QVERIFY(buttons.contains("Abbrechen"));
}

void TestTweaksPage::fitsANarrowWindowInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    for (const QString &language : i18n::SUPPORTED)
        QTest::newRow(qPrintable(language)) << language;
}

void TestTweaksPage::fitsANarrowWindowInEveryLanguage()
{
    // The longest row the page shows: marks, the batch's strip and both hide boxes.
    QFETCH(QString, language);
    i18n::set_language(language);
    build({make_fake("a"), make_fake("b", "Power")});
    m_page->set_mark("a", true);
    m_page->set_mark("b", true);
    m_page->show_result({{{"a", "Name of a", true, "ok"}, {"b", "Name of b", false, "no"}}});
    m_page->resize(900, 600);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QVERIFY(m_page->findChild<BatchDetails *>()->isVisible());
    QVERIFY2(m_page->minimumSizeHint().width() <= 900, qPrintable(QStringLiteral("%1 wide; the header %2").arg(m_page->minimumSizeHint().width()).arg(m_page->header()->minimumSizeHint().width())));
    QCOMPARE(m_page->width(), 900);
}

QTEST_MAIN(TestTweaksPage)
#include "tst_tweaks_page.moc"
