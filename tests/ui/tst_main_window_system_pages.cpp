#include "core/system/system_info.h"
#include "support/test_root.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/network_page.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/notification_banner.h"
#include "ui/widgets/notification_manager.h"

#include <QSignalSpy>
#include <QtTest>

// The dashboard and the network page inside the main window.
class TestMainWindowSystemPages final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(/*elevated=*/true); }
    void cleanup() { m_root.reset(); }

    void dashboardUsesTheWindowsRecords();
    void openTweaksSwitchesAndEverySwitchBackRefreshes();
    void pageToastsReachTheWindow();

private:
    static DashboardPage *dashboard(MainWindow &w) { return qobject_cast<DashboardPage *>(w.page("dashboard")); }
    std::unique_ptr<TestRoot> m_root;
};

void TestMainWindowSystemPages::dashboardUsesTheWindowsRecords()
{
    MainWindow window;
    QVERIFY(dashboard(window));
    QVERIFY(qobject_cast<NetworkPage *>(window.page("network")));
    QCOMPARE(dashboard(window)->system_info, window.system_info());
    QCOMPARE(dashboard(window)->engine, window.engine());
    QSignalSpy refreshed(dashboard(window), &DashboardPage::refreshed);
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(window.system_info()->windows_version, QString("Windows 11 Pro"));
}

void TestMainWindowSystemPages::openTweaksSwitchesAndEverySwitchBackRefreshes()
{
    MainWindow window;
    DashboardPage *page = dashboard(window);
    QSignalSpy refreshed(page, &DashboardPage::refreshed);
    QVERIFY(refreshed.wait(10000)); // the page's own first refresh
    page->btn_tweaks->click();
    QCOMPARE(window.current_page_id(), QString("tweaks"));

    window._switch_page("dashboard");
    QVERIFY(refreshed.wait(10000));
    window._switch_page("network");
    window._switch_page("dashboard");
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(refreshed.count(), 3);
    QCOMPARE(window.current_page_id(), QString("dashboard"));
}

void TestMainWindowSystemPages::pageToastsReachTheWindow()
{
    MainWindow window;
    window.show();
    const int before = window.notifications()->banners().size();
    emit qobject_cast<NetworkPage *>(window.page("network"))->notify("Ethernet: 1.1.1.1 / 1.0.0.1", "success");
    emit dashboard(window)->notify("System Restore Point created successfully.", "success");
    QCOMPARE(window.notifications()->banners().size(), before + 2);
    QCOMPARE(window.notifications()->banners().at(before)->message(), QString("Ethernet: 1.1.1.1 / 1.0.0.1"));
    QCOMPARE(window.notifications()->banners().last()->message(),
             QString("System Restore Point created successfully."));
}

QTEST_MAIN(TestMainWindowSystemPages)
#include "tst_main_window_system_pages.moc"
