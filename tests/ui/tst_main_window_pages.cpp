#include "core/engine/tweak_engine.h"
#include "support/test_root.h"
#include "ui/main_window.h"
#include "ui/pages/information_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/widgets/notification_banner.h"
#include "ui/widgets/notification_manager.h"

#include <QtTest>

namespace {

// Stands in for the profile page: only its history matters here.
class HistoryPage final : public QWidget
{
    Q_OBJECT

public:
    QStringList lines;
    Q_INVOKABLE void add_history(const QString &line) { lines << line; }
};

} // namespace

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

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestMainWindowPages::pagesShareTheWindowsEngine()
{
    MainWindow window;
    auto *tweaks = qobject_cast<TweaksPage *>(window.pages.value("tweaks"));
    auto *information = qobject_cast<InformationPage *>(window.pages.value("information"));
    QVERIFY(tweaks);
    QVERIFY(information);
    QCOMPARE(tweaks->engine, window.engine());
    QCOMPARE(information->engine, window.engine());
}

void TestMainWindowPages::notifyBecomesToast()
{
    MainWindow window;
    window.show();
    auto *tweaks = qobject_cast<TweaksPage *>(window.pages.value("tweaks"));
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
        const QSize needed = window.pages.value(id)->minimumSizeHint();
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
    HistoryPage profile;
    QWidget *placeholder = window.pages.value("profile");
    window.pages.insert("profile", &profile);
    auto *tweaks = qobject_cast<TweaksPage *>(window.pages.value("tweaks"));
    QList<TweakResult> results;
    for (bool ok : outcomes)
        results.append(TweakResult(ok, "m"));
    tweaks->_on_apply_finished(results);
    QCOMPARE(profile.lines, QStringList({line}));
    window.pages.insert("profile", placeholder);
}

QTEST_MAIN(TestMainWindowPages)
#include "tst_main_window_pages.moc"
