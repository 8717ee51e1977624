#include "core/engine/tweak_engine.h"
#include "support/test_root.h"
#include "ui/main_window.h"
#include "ui/pages/information_page.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/wheel_guard.h"
#include "ui/widgets/notification_banner.h"
#include "ui/widgets/notification_manager.h"

#include <QStackedWidget>
#include <QtTest>

// The tweaks and information pages inside the main window.
class TestMainWindowPages final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(/*elevated=*/true); }
    void cleanup() { m_root.reset(); }

    void pagesShareTheWindowsEngine();
    void notifyBecomesToast();
    void pagesFitTheNarrowestWindow();
    void batchEndAddsProfileHistory_data();
    void batchEndAddsProfileHistory();
    void pagesAreBuiltWhenFirstNeeded();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestMainWindowPages::pagesShareTheWindowsEngine()
{
    MainWindow window;
    auto *tweaks = qobject_cast<TweaksPage *>(window.page("tweaks"));
    auto *information = qobject_cast<InformationPage *>(window.page("information"));
    QVERIFY(tweaks);
    QVERIFY(information);
    QCOMPARE(tweaks->engine(), window.engine());
    QCOMPARE(information->engine(), window.engine());
}

void TestMainWindowPages::notifyBecomesToast()
{
    MainWindow window;
    window.show();
    auto *tweaks = qobject_cast<TweaksPage *>(window.page("tweaks"));
    const int before = window.notifications()->banners().size();
    emit tweaks->notify("No tweaks selected.", "warning");
    QCOMPARE(window.notifications()->banners().size(), before + 1);
    QCOMPARE(window.notifications()->banners().last()->message(), QStringLiteral("No tweaks selected."));
    QCOMPARE(window.notifications()->banners().last()->icon(), QStringLiteral("!"));
}

void TestMainWindowPages::pagesFitTheNarrowestWindow()
{
    MainWindow window;
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(900, 600));
    // With the whole catalog: 18 categories and 231 cards.
    QVERIFY(window.engine()->get_all().size() > 200);
    for (const char *id : {"tweaks", "information"}) {
        const QSize needed = window.page(id)->minimumSizeHint();
        QVERIFY2(needed.width() <= 900 && needed.height() <= 600 - 56, id);
    }
}

void TestMainWindowPages::batchEndAddsProfileHistory_data()
{
    QTest::addColumn<QList<bool>>("outcomes");
    QTest::addColumn<QString>("line");
    QTest::newRow("all applied") << QList<bool>{true, true} << "Applied 2 tweaks";
    QTest::newRow("some failed") << QList<bool>{true, false, false} << "Applied 1 tweak, 2 failed";
    QTest::newRow("empty batch") << QList<bool>{} << "Applied 0 tweaks";
}

void TestMainWindowPages::batchEndAddsProfileHistory()
{
    QFETCH(QList<bool>, outcomes);
    QFETCH(QString, line);
    MainWindow window;
    auto *tweaks = qobject_cast<TweaksPage *>(window.page("tweaks"));
    ChangeResult result;
    for (bool ok : outcomes)
        result.outcomes.append({QString(), QString(), ok, "m"});
    tweaks->show_result(result);
    // The profile page was not built yet: the batch's line builds it rather than being lost.
    auto *profile = qobject_cast<ProfilePage *>(window.built_page("profile"));
    QVERIFY(profile);
    QCOMPARE(profile->history().size(), 1);
    QVERIFY2(profile->history().first().endsWith("] " + line), qPrintable(profile->history().first()));
}

void TestMainWindowPages::pagesAreBuiltWhenFirstNeeded()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first page and the tweaks page (whose states the counts need) come with the window.
    QVERIFY(window.built_page("dashboard"));
    QVERIFY(window.built_page("tweaks"));
    for (const QString &id : MainWindow::PAGE_IDS()) {
        if (id == "dashboard" || id == "tweaks")
            continue;
        QVERIFY2(!window.built_page(id), qPrintable(id));
        window.on_bottom_nav(id);
        QWidget *page = window.built_page(id);
        QVERIFY2(page, qPrintable(id));
        QCOMPARE(window.page_stack()->currentWidget(), page);
        QCOMPARE(window.page(id), page); // built once
        // Guarded like the pages built with the window (tst_chrome_clearance covers its chrome room).
        QVERIFY2(page->findChild<WheelGuard *>(QString(), Qt::FindDirectChildrenOnly), qPrintable(id));
    }
    QVERIFY(!window.page("nonexistent"));
    QCOMPARE(window.page_stack()->count(), MainWindow::PAGE_IDS().size());
}

QTEST_MAIN(TestMainWindowPages)
#include "tst_main_window_pages.moc"
