#include "core/i18n.h"
#include "core/engine/tweak_engine.h"
#include "core/system/system_info.h"
#include "platform/simulated/simulated_machine.h"
#include "support/fake_system_facts.h"
#include "support/fake_tweak.h"
#include "support/fake_tool_runner.h"
#include "support/page_screenshot.h"
#include "support/test_root.h"
#include "ui/pages/dashboard_page.h"
#include "ui/widgets/modern_button.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

using Family = platform::InterfaceAddress::Family;

class TestDashboardPage final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        m_facts = FakeSystemFacts();
        m_tools = FakeToolRunner();
        setElevated(false);
    }
    void cleanup()
    {
        setElevated(false);
        m_root.reset();
    }

    void showsTheGatheredRecord();
    void osText_data();
    void osText();
    void memoryCard_data();
    void memoryCard();
    void storageAndNetworkShowTheFirstEntries();
    void privilegeLineIsAskedAtEveryRefresh();
    void refreshDuringARefreshRunsOnceMoreAfterwards();
    void openTweaksAndRestorePoint();
    void countsLoadedNotAppliedTweaks();
    void countInTheLanguageTable();
    void simulatedMachineIsSaid_data();
    void simulatedMachineIsSaid();
    void screenshot();

private:
    void setElevated(bool on)
    {
        if (on)
            qputenv(platform::sim::SimulatedMachine::ElevatedEnv, "1");
        else
            qunsetenv(platform::sim::SimulatedMachine::ElevatedEnv);
    }
    // A page over the fake machine, after its first refresh.
    std::unique_ptr<DashboardPage> page(SystemInfo &info, TweakEngine *engine = nullptr)
    {
        auto p = std::make_unique<DashboardPage>(&info, engine);
        QSignalSpy refreshed(p.get(), &DashboardPage::refreshed);
        if (!refreshed.wait(10000))
            qFatal("the first refresh never ended");
        return p;
    }
    QString value(DashboardPage &p, const char *key) { return p.value(key)->text(); }

    std::unique_ptr<TestRoot> m_root;
    FakeSystemFacts m_facts;
    FakeToolRunner m_tools;
};

void TestDashboardPage::showsTheGatheredRecord()
{
    SystemInfo info(&m_facts, m_tools.runner());
    QCOMPARE(info.cpu_name, QString()); // nothing gathered before the page asks
    auto p = page(info);
    QCOMPARE(p->title()->text(), QString("Dashboard"));
    QCOMPARE(p->subtitle()->text(), QString("System overview and optimization status"));
    QCOMPARE(p->refresh_button()->text(), QString("Refresh"));
    QCOMPARE(p->tweaks_button()->text(), QString("Open tweaks"));
    QCOMPARE(p->restore_button()->text(), QString("Create restore point"));
    QCOMPARE(p->tweaks_button()->objectName(), QString("PrimaryButton"));
    QCOMPARE(p->restore_button()->objectName(), QString("SecondaryButton"));
    QCOMPARE(p->refresh_button()->objectName(), QString("SecondaryButton"));

    // The shared record holds what the pool thread gathered.
    QCOMPARE(info.cpu_name, QString("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"));
    QCOMPARE(p->hero_os()->text(), QString("Windows 11 Pro  ·  Build 22631"));
    QCOMPARE(value(*p, "os"), p->hero_os()->text());
    QCOMPARE(value(*p, "cpu"), info.cpu_name);
    QCOMPARE(value(*p, "gpu"), QString("NVIDIA GeForce RTX 3060"));
    QCOMPARE(value(*p, "ram"), QString("8.0 / 16.0 GB  (50%)"));
    QCOMPARE(p->bar("ram")->value(), 50);
    QCOMPARE(p->bar_keys(), QStringList{"ram"});
    QCOMPARE(value(*p, "storage"), QString("C:\\ 40.0%"));
    QCOMPARE(value(*p, "net"), QString("Ethernet: 192.168.1.20"));
    QCOMPARE(p->hero_tweaks()->text(), QString("0 tweaks loaded"));

    // Sections failing: what the record still holds stays on show.
    m_facts.machine.reset();
    m_facts.load.reset();
    m_facts.ram.reset();
    m_facts.video.reset(); // and PowerShell cannot start
    QSignalSpy refreshed(p.get(), &DashboardPage::refreshed);
    p->refresh_button()->click();
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(p->hero_os()->text(), QString("Windows 11 Pro  ·  Build 22631"));
    QCOMPARE(value(*p, "cpu"), QString("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"));
    QCOMPARE(value(*p, "ram"), QString("8.0 / 16.0 GB  (50%)"));
    QCOMPARE(value(*p, "gpu"), QString("Unknown GPU"));
}

void TestDashboardPage::osText_data()
{
    QTest::addColumn<bool>("osWorks");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("expected");
    QTest::newRow("version and build") << true << "19045" << "Windows 10 Pro  ·  Build 19045";
    QTest::newRow("empty build leaves the build part out") << true << "" << "Windows 10 Pro";
    QTest::newRow("nothing gathered reads Windows") << false << "22631" << "Windows";
}

void TestDashboardPage::osText()
{
    QFETCH(bool, osWorks);
    QFETCH(QString, build);
    QFETCH(QString, expected);
    if (!osWorks)
        m_facts.machine.reset();
    m_facts.version_values["CurrentBuild"] = build;
    SystemInfo info(&m_facts, m_tools.runner());
    auto p = page(info);
    QCOMPARE(p->hero_os()->text(), expected);
    QCOMPARE(value(*p, "os"), expected);
}

void TestDashboardPage::memoryCard_data()
{
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("available");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bar");
    const quint64 gib = 1073741824;
    QTest::newRow("one decimal, percent truncated") << quint64(15.9 * gib) << quint64(7.4 * gib) << 53.9
                                                    << "8.5 / 15.9 GB  (53%)" << 53;
    QTest::newRow("used never below zero") << 4 * gib << 5 * gib << 0.0 << "0.0 / 4.0 GB  (0%)" << 0;
    QTest::newRow("no total shows a dash, bar clamped up") << quint64(0) << quint64(0) << 130.5
                                                          << QString::fromUtf8("—") << 100;
    QTest::newRow("no total shows a dash, bar clamped down") << quint64(0) << quint64(0) << -3.0
                                                            << QString::fromUtf8("—") << 0;
}

void TestDashboardPage::memoryCard()
{
    QFETCH(quint64, total);
    QFETCH(quint64, available);
    QFETCH(double, percent);
    QFETCH(QString, text);
    QFETCH(int, bar);
    m_facts.ram = platform::MemoryStats{total, available, percent};
    SystemInfo info(&m_facts, m_tools.runner());
    auto p = page(info);
    QCOMPARE(value(*p, "ram"), text);
    QCOMPARE(p->bar("ram")->value(), bar);
}

void TestDashboardPage::storageAndNetworkShowTheFirstEntries()
{
    m_facts.drives = QList<platform::Partition>{};
    const QList<double> percents = {45.3, 100.0, 7.25, 1.0, 2.0};
    for (int i = 0; i < 5; ++i) {
        const QString root = QString("%1:\\").arg(QChar('C' + i));
        m_facts.drives->append({root, root, "NTFS", "rw,fixed"});
        m_facts.usage[root] = {100, 50, 50, percents.at(i)};
    }
    m_facts.interfaces = QList<platform::NetworkInterface>{{"Ethernet", {{Family::IPv4, "10.0.0.2"}}},
                                                           {"Wi-Fi", {{Family::IPv4, "10.0.0.3"}}},
                                                           {"vEthernet (WSL)", {{Family::IPv4, "172.16.0.1"}}}};
    SystemInfo info(&m_facts, m_tools.runner());
    auto p = page(info);
    QCOMPARE(value(*p, "storage"), QString("C:\\ 45.3% · D:\\ 100.0% · E:\\ 7.25%"));
    QCOMPARE(value(*p, "net"), QString("Ethernet: 10.0.0.2, Wi-Fi: 10.0.0.3"));

    // Nothing to show: dashes; an entry without a device names its mount point.
    m_facts.drives = QList<platform::Partition>{{"", "/data", "ext4", "rw"}};
    m_facts.usage["/data"] = {100, 10, 90, 10.0};
    m_facts.interfaces = QList<platform::NetworkInterface>{};
    QSignalSpy refreshed(p.get(), &DashboardPage::refreshed);
    p->refresh();
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(value(*p, "storage"), QString("/data 10.0%"));
    QCOMPARE(value(*p, "net"), QString::fromUtf8("—"));
}

void TestDashboardPage::privilegeLineIsAskedAtEveryRefresh()
{
    SystemInfo info(&m_facts, m_tools.runner());
    auto p = page(info);
    QCOMPARE(p->hero_admin()->text(), QString::fromUtf8("○ Standard user"));
    QVERIFY(p->hero_admin()->styleSheet().contains("#FBBF24"));

    setElevated(true);
    QSignalSpy refreshed(p.get(), &DashboardPage::refreshed);
    p->refresh();
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(p->hero_admin()->text(), QString::fromUtf8("● Administrator"));
    QVERIFY(p->hero_admin()->styleSheet().contains("#4ADE80"));
    QVERIFY(p->hero_admin()->styleSheet().contains("font-weight: 600"));
    QVERIFY(info.is_admin);
}

void TestDashboardPage::refreshDuringARefreshRunsOnceMoreAfterwards()
{
    SystemInfo info(&m_facts, m_tools.runner());
    DashboardPage p(&info, nullptr); // first refresh running
    QSignalSpy refreshed(&p, &DashboardPage::refreshed);
    p.refresh();
    p.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 2, 10000);
    QTest::qWait(50);
    QCOMPARE(refreshed.count(), 2);
    QCOMPARE(m_facts.video_queries, 2);
}

void TestDashboardPage::openTweaksAndRestorePoint()
{
    SystemInfo info(&m_facts, m_tools.runner());
    auto p = page(info);
    QSignalSpy open(p.get(), &DashboardPage::open_tweaks);
    QSignalSpy create(p.get(), &DashboardPage::create_restore);
    QSignalSpy notify(p.get(), &DashboardPage::notify);

    p->tweaks_button()->click();
    QCOMPARE(open.count(), 1);
    QCOMPARE(create.count(), 0);

    QSemaphore release;
    p->set_restore_point_action([&release]() {
        release.acquire();
        return std::pair<bool, QString>(true, "System Restore Point created successfully.");
    });
    const QString before = p->hero_os()->text();
    p->restore_button()->click();
    QCOMPARE(create.count(), 1);
    QVERIFY(!p->restore_button()->isEnabled()); // one at a time while it runs
    p->restore_button()->click();
    QCOMPARE(notify.count(), 1);
    QCOMPARE(notify.at(0).at(1).toString(), QString("info"));
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(notify.count(), 2, 10000);
    QCOMPARE(notify.at(1), QVariantList({"System Restore Point created successfully.", "success"}));
    QVERIFY(p->restore_button()->isEnabled());
    QCOMPARE(p->hero_os()->text(), before);
    QCOMPARE(open.count(), 1);

    p->set_restore_point_action([]() {
        return std::pair<bool, QString>(false, "Administrator privileges are required to create a System Restore Point.");
    });
    p->restore_button()->click();
    QTRY_COMPARE_WITH_TIMEOUT(notify.count(), 4, 10000);
    QCOMPARE(notify.at(3),
             QVariantList({"Administrator privileges are required to create a System Restore Point.", "error"}));
}

void TestDashboardPage::countsLoadedNotAppliedTweaks()
{
    TweakEngine engine;
    QList<TweakPtr> tweaks;
    for (int i = 0; i < 230; ++i)
        tweaks << std::make_shared<FakeTweak>(FakeTweak::make_meta(QString("tweak_%1").arg(i)),
                                              i < 5 ? TweakStatus::APPLIED : TweakStatus::DEFAULT);
    engine.register_many(tweaks);
    SystemInfo info(&m_facts, m_tools.runner());
    auto p = page(info, &engine);
    QCOMPARE(p->hero_tweaks()->text(), QString("230 tweaks loaded"));
}

void TestDashboardPage::countInTheLanguageTable()
{
    TweakEngine engine;
    engine.register_many({std::make_shared<FakeTweak>(FakeTweak::make_meta("a"))});
    SystemInfo info(&m_facts, m_tools.runner());
    i18n::set_language("de");
    auto p = page(info, &engine);
    i18n::set_language("en");
    QCOMPARE(p->hero_tweaks()->text(), QString("1 Tweaks geladen")); // the noun keeps its capital
}

void TestDashboardPage::simulatedMachineIsSaid_data()
{
    QTest::addColumn<bool>("simulated");
    QTest::newRow("simulated machine") << true;
    QTest::newRow("real Windows") << false;
}

void TestDashboardPage::simulatedMachineIsSaid()
{
    QFETCH(bool, simulated);
    m_facts.simulated = simulated;
    SystemInfo info(&m_facts, m_tools.runner());
    auto p = page(info);
    auto *badge = p->findChild<QLabel *>("SimulatedBadge");
    QCOMPARE(badge != nullptr, simulated);
    QStringList texts;
    for (QLabel *label : p->findChildren<QLabel *>())
        texts << label->text();
    if (simulated) {
        QCOMPARE(badge->text(), QString("Simulated Windows machine"));
        QVERIFY(!badge->toolTip().isEmpty());
    }
    // Facts that come from the computer itself are marked as the host's; Windows facts are not.
    for (const char *title : {"MEMORY", "STORAGE", "NETWORK ADAPTERS"})
        QCOMPARE(texts.contains(QString(title) + " (HOST)"), simulated);
    QVERIFY(texts.contains("OPERATING SYSTEM"));
    QVERIFY(texts.contains("PROCESSOR"));
}

void TestDashboardPage::screenshot()
{
    m_facts.drives = QList<platform::Partition>{{"C:\\", "C:\\", "NTFS", "rw,fixed"}, {"D:\\", "D:\\", "NTFS", "rw,fixed"}};
    m_facts.usage["D:\\"] = {2000398934016ULL, 1200239360409ULL, 800159573607ULL, 60.0};
    m_facts.interfaces = QList<platform::NetworkInterface>{{"Ethernet", {{Family::IPv4, "192.168.1.20"}}},
                                                           {"Wi-Fi 2", {{Family::IPv4, "192.168.1.34"}}}};
    setElevated(true);
    SystemInfo info(&m_facts, m_tools.runner());
    auto p = page(info);
    const QImage image = grab_page(p.get(), "dashboard");
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), 1280);
}

QTEST_MAIN(TestDashboardPage)
#include "tst_dashboard_page.moc"
