#include "core/admin.h"
#include "core/system/system_info.h"
#include "platform/simulated/simulated_machine.h"
#include "support/test_root.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/network_page.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/notification_banner.h"
#include "ui/widgets/notification_manager.h"

#include <QPushButton>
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
    void networkRestartsElevatedOnItsPage_data();
    void networkRestartsElevatedOnItsPage();

private:
    static DashboardPage *dashboard(MainWindow &w) { return qobject_cast<DashboardPage *>(w.page("dashboard")); }
    std::unique_ptr<TestRoot> m_root;
};

void TestMainWindowSystemPages::dashboardUsesTheWindowsRecords()
{
    MainWindow window;
    QVERIFY(dashboard(window));
    QVERIFY(qobject_cast<NetworkPage *>(window.page("network")));
    QCOMPARE(dashboard(window)->system_info(), window.system_info());
    QCOMPARE(dashboard(window)->engine(), window.engine());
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
    page->tweaks_button()->click();
    QCOMPARE(window.current_page_id(), QString("tweaks"));

    window.switch_page("dashboard");
    QVERIFY(refreshed.wait(10000));
    window.switch_page("network");
    window.switch_page("dashboard");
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

void TestMainWindowSystemPages::networkRestartsElevatedOnItsPage_data()
{
    QTest::addColumn<QString>("uac");
    QTest::addColumn<bool>("ends");
    QTest::newRow("prompt accepted: the elevated start opens the network page") << "accept" << true;
    QTest::newRow("prompt declined: this window runs on and says so") << "decline" << false;
}

void TestMainWindowSystemPages::networkRestartsElevatedOnItsPage()
{
    using platform::sim::SimulatedMachine;
    QFETCH(QString, uac);
    QFETCH(bool, ends);
    m_root = std::make_unique<TestRoot>(/*elevated=*/false);
    SimulatedMachine::set_setting("elevation_launch", "record");
    SimulatedMachine::set_setting("uac_response", uac);
    QList<int> exits;
    admin::set_exit_hook([&exits](int code) { exits << code; });
    const auto restoreHook = qScopeGuard([] { admin::set_exit_hook({}); });
    MainWindow window;
    auto *network = qobject_cast<NetworkPage *>(window.page("network"));
    QVERIFY(network && network->restart_button());
    const int toasts = window.notifications()->banners().size();
    network->restart_button()->click();
    // Started again through the UAC prompt, with the page to come back to.
    QVERIFY(!SimulatedMachine::setting("last_runas_file").isEmpty());
    QVERIFY2(SimulatedMachine::setting("last_runas_parameters").contains("\"--resume\" \"network\""),
             qPrintable(SimulatedMachine::setting("last_runas_parameters")));
    QCOMPARE(exits, ends ? QList<int>{0} : QList<int>{});
    QCOMPARE(window.notifications()->banners().size(), toasts + (ends ? 0 : 1));
}

QTEST_MAIN(TestMainWindowSystemPages)
#include "tst_main_window_system_pages.moc"
