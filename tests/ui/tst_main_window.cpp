#include "catalog/tweak_catalog.h"
#include "core/config_manager.h"
#include "core/engine/tweak_engine.h"
#include "platform/registry_backend.h"
#include "support/test_root.h"
#include "ui/main_window.h"
#include "ui/widgets/notification_banner.h"
#include "ui/widgets/notification_manager.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QtTest>

class TestMainWindow final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        m_config = std::make_unique<ConfigManager>();
        m_config->set("check_admin_on_start", false);
    }
    void cleanup()
    {
        m_config.reset();
        m_root.reset();
    }

    void pagesInStackOrder();
    void driftAtStartIsToldBeforeHistoryIsOpened();
    void storedSizeIsClamped_data();
    void storedSizeIsClamped();
    void closeSavesSizeOnlyWhenAsked_data();
    void closeSavesSizeOnlyWhenAsked();

private:
    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<ConfigManager> m_config;
};

void TestMainWindow::pagesInStackOrder()
{
    MainWindow window(m_config.get());
    QCOMPARE(window.objectName(), QString("MainWindow"));
    QCOMPARE(window.windowTitle(), QString("TOVIK'S OPTIMIZER"));
    const QStringList expected = {"dashboard", "tweaks", "information", "settings", "profile", "network", "history"};
    QCOMPARE(MainWindow::PAGE_IDS(), expected);
    auto *stack = window.findChild<QStackedWidget *>();
    QVERIFY(stack);
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(stack->widget(i), window.page(expected.at(i)));
    QCOMPARE(window.current_page_id(), QString("dashboard"));
    window.switch_page("nowhere");
    QCOMPARE(window.current_page_id(), QString("dashboard"));
}

void TestMainWindow::driftAtStartIsToldBeforeHistoryIsOpened()
{
    {
        TweakEngine engine;
        engine.register_many(get_all_tweaks());
        const QList<TweakResult> applied = engine.apply_tweaks({"ui_show_extensions"}, false);
        QVERIFY(!applied.isEmpty() && applied.front().success);
    }
    // Something else puts the value back while the program is closed.
    QVERIFY(platform::registry().write("HKCU", "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                                       "HideFileExt", {platform::RegDword, qulonglong(1)}));
    MainWindow window(m_config.get());
    const auto told = [&window] {
        for (NotificationBanner *banner : window.notifications()->banners()) {
            // The toast's own button leads to the History page that lists them.
            if (banner->message() == QLatin1String("1 applied tweak(s) no longer hold.") && banner->action_button()
                && banner->action_button()->text() == QLatin1String("History"))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(told(), 10000);
    QVERIFY(!window.built_page("history"));
}

void TestMainWindow::storedSizeIsClamped_data()
{
    QTest::addColumn<QVariant>("width");
    QTest::addColumn<QVariant>("height");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("too wide, too low") << QVariant(3000) << QVariant(500) << QSize(2560, 600);
    QTest::newRow("zero means default") << QVariant(0) << QVariant(0) << QSize(1280, 800);
    QTest::newRow("null means default") << QVariant() << QVariant() << QSize(1280, 800);
    QTest::newRow("in range") << QVariant(1000) << QVariant(700) << QSize(1000, 700);
    QTest::newRow("taller than the screen") << QVariant(1000) << QVariant(1600) << QSize(1000, 1600);
}

void TestMainWindow::storedSizeIsClamped()
{
    QFETCH(QVariant, width);
    QFETCH(QVariant, height);
    QFETCH(QSize, expected);
    m_config->update({{"window_width", width}, {"window_height", height}});
    MainWindow window(m_config.get());
    // The offscreen platform's screen is a stand-in that never cuts a window
    // off; fitting to a real screen is window_fit's own test.
    QCOMPARE(window.size(), expected);
}

void TestMainWindow::closeSavesSizeOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("remember") << true;
    QTest::newRow("forget") << false;
}

void TestMainWindow::closeSavesSizeOnlyWhenAsked()
{
    QFETCH(bool, remember);
    m_config->set("remember_window_size", remember);
    {
        MainWindow window(m_config.get());
        window.show();
        window.resize(1111, 777);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.close();
    }
    ConfigManager reread;
    QCOMPARE(reread.get("window_width").toInt(), remember ? 1111 : 1280);
    QCOMPARE(reread.get("window_height").toInt(), remember ? 777 : 800);
    QCOMPARE(reread.get("window_x").isNull(), !remember);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
