#include "core/i18n.h"
#include "platform/simulated/simulated_machine.h"
#include "support/fake_netsh_dns.h"
#include "support/fake_tool_runner.h"
#include "support/page_screenshot.h"
#include "support/test_root.h"
#include "ui/pages/network_page.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/modern_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QPushButton>
#include <QtTest>

namespace {

QString netshTable(const QStringList &connected)
{
    QString table = "Admin State    State          Type             Interface Name\r\n"
                    "-------------------------------------------------------------------------\r\n";
    for (const QString &name : connected)
        table += "Enabled        Connected      Dedicated        " + name + "\r\n";
    return table;
}

} // namespace

class TestNetworkPage final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        m_tools = FakeToolRunner();
        m_dns = FakeNetshDns();
        setElevated(false);
    }
    void cleanup()
    {
        setElevated(false);
        m_root.reset();
    }

    void informationCardAndPresetCards();
    void withoutRightsEveryApplyIsDisabled();
    void noActiveAdapter();
    void textsFollowTheLanguage();
    void applyOutcomeLevels_data();
    void applyOutcomeLevels();
    void adapterNamesAreShownAsTheirCharacters();
    void toolsRunOffThePoolPaintingUses();
    void screenshot();

private:
    void setElevated(bool on)
    {
        if (on)
            qputenv(platform::sim::SimulatedMachine::ElevatedEnv, "1");
        else
            qunsetenv(platform::sim::SimulatedMachine::ElevatedEnv);
    }
    void listAdapters(const QStringList &names, const QString &failing = {})
    {
        m_tools.rule = [this, names, failing](const FakeToolRunner::Call &call) {
            if (call.arguments == QStringList{"interface", "show", "interface"})
                return FakeToolRunner::finished(0, netshTable(names));
            if (call.tool == "powershell")
                return FakeToolRunner::finished(0, "");
            if (call.tool == "netsh" && (failing == "*" || call.arguments.contains("name=" + failing)))
                return FakeToolRunner::finished(1, "Element not found.");
            return m_dns.answer(call).value_or(FakeToolRunner::finished(0, "Ok."));
        };
    }
    std::unique_ptr<NetworkPage> page()
    {
        auto p = std::make_unique<NetworkPage>(nullptr, m_tools.runner());
        QSignalSpy listed(p.get(), &NetworkPage::adapters_listed);
        if (!listed.wait(10000))
            qFatal("the adapters were never listed");
        return p;
    }
    static QStringList labelTexts(QWidget *card)
    {
        QStringList texts;
        for (QLabel *l : card->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (l->objectName() != QLatin1String("PresetMarker")) // shown only once applied
                texts << l->text();
        }
        return texts;
    }

    std::unique_ptr<TestRoot> m_root;
    FakeToolRunner m_tools;
    FakeNetshDns m_dns;
};

void TestNetworkPage::informationCardAndPresetCards()
{
    setElevated(true);
    listAdapters({"Ethernet", "Wi-Fi 2"});
    auto p = page();
    QCOMPARE(p->admin_label()->text(), QString::fromUtf8("Running as Administrator — DNS changes can be applied."));
    QCOMPARE(p->adapter_label()->text(), QString("Active adapters: Ethernet, Wi-Fi 2"));
    QCOMPARE(p->admin_label()->objectName(), QString("MutedLabel"));
    QCOMPARE(p->result_label()->text(), QString());
    QVERIFY(!p->restart_button()); // nothing to restart for

    QCOMPARE(labelTexts(p->card("dhcp")),
             QStringList({"Automatic (DHCP)", "Let your router / ISP assign DNS automatically.", "Automatic"}));
    QCOMPARE(labelTexts(p->card("cloudflare")),
             QStringList({"Cloudflare", "Fast, privacy-focused DNS by Cloudflare.", QString::fromUtf8("1.1.1.1  ·  1.0.0.1")}));

    // Two columns, in table order.
    auto *grid = p->findChild<QGridLayout *>();
    QVERIFY(grid);
    const QStringList order = {"dhcp", "cloudflare", "google", "quad9", "adguard", "opendns"};
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(grid->itemAtPosition(i / 2, i % 2)->widget(), p->card(order.at(i)));
    for (ModernButton *b : std::as_const(p->apply_buttons())) {
        QVERIFY(b->isEnabled());
        QCOMPARE(b->text(), QString("Apply"));
        QCOMPARE(b->objectName(), QString("PrimaryButton"));
    }
}

void TestNetworkPage::toolsRunOffThePoolPaintingUses()
{
    // Qt's raster engine splits a large fill over the global pool's threads
    // and waits for them: a tool holding one of them would hold the paint.
    QSemaphore toolMayAnswer;
    QSemaphore toolStarted;
    m_tools.rule = [&](const FakeToolRunner::Call &) {
        toolStarted.release();
        toolMayAnswer.acquire();
        return FakeToolRunner::finished(0, netshTable({"Ethernet"}));
    };
    // However the test ends, the tool answers (every query the listing makes).
    const auto answer = qScopeGuard([&] { toolMayAnswer.release(16); });
    auto p = std::make_unique<NetworkPage>(nullptr, m_tools.runner());
    QSignalSpy listed(p.get(), &NetworkPage::adapters_listed);
    QVERIFY(toolStarted.tryAcquire(1, 10000));
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    toolMayAnswer.release(16);
    QVERIFY(listed.wait(10000));
    QCOMPARE(p->adapter_label()->text(), QString("Active adapters: Ethernet"));
}

void TestNetworkPage::withoutRightsEveryApplyIsDisabled()
{
    listAdapters({"Ethernet"});
    auto p = page();
    QCOMPARE(p->admin_label()->text(), QString::fromUtf8("Not elevated — restart as Administrator to apply DNS."));
    QCOMPARE(p->apply_buttons().size(), 6);
    for (ModernButton *b : std::as_const(p->apply_buttons()))
        QVERIFY(!b->isEnabled());
    // The line that asks for the restart has the button that does it.
    QPushButton *restart = p->restart_button();
    QVERIFY(restart);
    QCOMPARE(restart->text(), QString("Restart as Administrator"));
    QVERIFY(restart->isEnabled());
    QCOMPARE(restart->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QSignalSpy restarts(p.get(), &NetworkPage::restart_elevated);
    restart->click();
    QCOMPARE(restarts.size(), 1);

    // Rights gained later change nothing on the page.
    setElevated(true);
    QSignalSpy notify(p.get(), &NetworkPage::notify);
    p->apply_preset("google");
    QVERIFY(notify.wait(10000));
    for (ModernButton *b : std::as_const(p->apply_buttons()))
        QVERIFY(!b->isEnabled());
}

// The page's own words are in the chosen language; the services' names and addresses stay.
void TestNetworkPage::textsFollowTheLanguage()
{
    i18n::set_language("de");
    const auto english = qScopeGuard([] { i18n::set_language("en"); });
    listAdapters({"Ethernet"});
    auto p = page();
    const QHash<QString, QString> german = i18n::STRINGS.value("de");
    QCOMPARE(p->admin_label()->text(), german.value("net_not_elevated"));
    QCOMPARE(p->restart_button()->text(), QString("Als Administrator neu starten"));
    QCOMPARE(labelTexts(p->card("dhcp")).mid(0, 2),
             QStringList({"Automatisch (DHCP)", "Router bzw. Anbieter weist den DNS automatisch zu."}));
    QCOMPARE(labelTexts(p->card("cloudflare")).first(), QString("Cloudflare"));
    QCOMPARE(p->apply_buttons().value("google")->text(), german.value("apply"));
}

void TestNetworkPage::noActiveAdapter()
{
    setElevated(true);
    listAdapters({});
    auto p = page();
    QCOMPARE(p->adapter_label()->text(), QString("Active adapters: none detected"));
    QSignalSpy notify(p.get(), &NetworkPage::notify);
    p->apply_preset("cloudflare");
    QVERIFY(notify.wait(10000));
    QCOMPARE(notify.at(0), QVariantList({QString::fromUtf8("Cloudflare — No active network adapters found."), "error"}));
    QCOMPARE(p->result_label()->text(), QString::fromUtf8("Cloudflare — No active network adapters found."));
    QVERIFY(!p->marker("cloudflare")->isVisibleTo(p.get()));
}

void TestNetworkPage::applyOutcomeLevels_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("level");
    // The preset named first; each adapter's own answer after it.
    QTest::newRow("one of two fails") << "A" << "Cloudflare — A: failed (Element not found.); B: 1.1.1.1 / 1.0.0.1"
                                      << "warning";
    QTest::newRow("every adapter fails")
        << "*" << "Cloudflare — A: failed (Element not found.); B: failed (Element not found.)" << "error";
    QTest::newRow("both changed") << "" << "Cloudflare — A: 1.1.1.1 / 1.0.0.1; B: 1.1.1.1 / 1.0.0.1" << "success";
}

void TestNetworkPage::applyOutcomeLevels()
{
    QFETCH(QString, failing);
    QFETCH(QString, message);
    QFETCH(QString, level);
    setElevated(true);
    listAdapters({"A", "B"}, failing);
    auto p = page();
    QSignalSpy notify(p.get(), &NetworkPage::notify);
    p->apply_buttons().value("cloudflare")->click();
    for (ModernButton *b : std::as_const(p->apply_buttons()))
        QVERIFY(!b->isEnabled()); // no second change while this one runs
    // Which adapter is being changed shows while the change runs.
    QTRY_VERIFY(p->result_label()->text().contains("setting A (1 of 2)") || notify.count() > 0);
    QVERIFY(notify.count() > 0 || notify.wait(10000));
    QCOMPARE(notify.count(), 1);
    QCOMPARE(notify.at(0), QVariantList({message, level}));
    QCOMPARE(p->result_label()->text(), message);
    for (ModernButton *b : std::as_const(p->apply_buttons()))
        QVERIFY(b->isEnabled());
    QCOMPARE(m_tools.commands().last(), QStringList({"ipconfig", "/flushdns"}));
    QCOMPARE(p->marker("cloudflare")->isVisibleTo(p.get()), level != "error");
    QVERIFY(!p->marker("google")->isVisibleTo(p.get()));
}

void TestNetworkPage::adapterNamesAreShownAsTheirCharacters()
{
    setElevated(true);
    const QString name = "<b>x</b>";
    listAdapters({name});
    auto p = page();
    QCOMPARE(p->adapter_label()->text(), "Active adapters: " + name);
    QVERIFY(Qt::mightBeRichText(p->adapter_label()->text())); // as automatic text it would turn bold
    QCOMPARE(p->adapter_label()->textFormat(), Qt::PlainText);
    QSignalSpy notify(p.get(), &NetworkPage::notify);
    p->apply_preset("cloudflare");
    QVERIFY(notify.wait(10000));
    QCOMPARE(p->result_label()->text(), QString::fromUtf8("Cloudflare — ") + name + ": 1.1.1.1 / 1.0.0.1");
    QCOMPARE(p->result_label()->textFormat(), Qt::PlainText);
}

void TestNetworkPage::screenshot()
{
    setElevated(true);
    listAdapters({"Ethernet", "Wi-Fi 2"});
    auto p = page();
    QSignalSpy notify(p.get(), &NetworkPage::notify);
    p->apply_preset("cloudflare");
    QVERIFY(notify.wait(10000));
    const QImage image = grab_page(p.get(), "network");
    QVERIFY(!image.isNull());
}

QTEST_MAIN(TestNetworkPage)
#include "tst_network_page.moc"
