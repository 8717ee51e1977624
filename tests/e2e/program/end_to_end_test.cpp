// Drives the built program as a user would: a fresh program root and simulated
// machine, the real executable in this X server, real mouse and keyboard
// events (xdotool), and the program's widget probe to find where to click.
// A screenshot of every step lands in $TOVIK_E2E_SHOTS.

#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_network.h"
#include "support/probe_driver.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

using Widget = ProbeDriver::Widget;
using Match = ProbeDriver::Match;

// Runs one guest session from sign-in to a closed window, and checks results both on screen and in
// what the program leaves behind. Setup builds a temporary program root, points this process and
// the program at the same simulated machine, and starts the program. The journey then finds
// widgets through the probe, clicks and types, and reads the simulated registry and network, the
// backups, settings and logs directly. Its steps form a chain, each starting from the page and
// state the one before left. Cleanup kills whatever is still running.
Match byText(const QString &text, const QString &cls = {}) { return ProbeDriver::by_text(text, cls); }
Match byClass(const QString &cls) { return ProbeDriver::by_class(cls); }
Match byName(const QString &name) { return ProbeDriver::by_name(name); }
Match byTooltip(const QString &tip) { return ProbeDriver::by_tooltip(tip); }

} // namespace

class EndToEnd final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void userJourney();

private:
    QList<Widget> widgets() const;
    bool waitFor(const Match &match, int timeoutMs = 20000, Widget *found = nullptr) const;
    bool waitGone(const Match &match, int timeoutMs = 20000) const;
    void click(const Widget &w) const;
    void clickMatch(const Match &match, int timeoutMs = 20000) const;
    void typeText(const QString &text) const;
    void shot(const QString &name) const;
    QVariant registryValue(const QString &hive, const QString &path, const QString &name) const;
    int backupCount() const;
    QJsonObject settings() const;

    // Declared first and so destroyed last: the folder is removed only after the process members,
    // whose files live in it, are gone.
    QTemporaryDir m_root;
    QString m_probe;
    QString m_shots;
    QProcess m_program;
    QProcess m_wm;
    // Keeps a pointer to m_program, so it has to be declared after it. The empty probe path is a
    // placeholder until initTestCase knows the temporary root.
    ProbeDriver m_ui{QString(), &m_program};
};

void EndToEnd::initTestCase()
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("xdotool is not installed");
    QVERIFY(m_root.isValid());
    m_shots = qEnvironmentVariable("TOVIK_E2E_SHOTS", QDir::current().filePath("e2e-screenshots"));
    // The whole directory is deleted, so TOVIK_E2E_SHOTS must name one that holds nothing but
    // screenshots.
    QDir(m_shots).removeRecursively();
    QDir().mkpath(m_shots);

    // A fresh program root: the program beside links to its assets and tools.
    const QString bin = qEnvironmentVariable("TOVIK_PROGRAM_DIR");
    QVERIFY2(QFile::exists(bin + "/toviks-optimizer"), qPrintable(bin));
    // Config, backups and logs are later looked for beside this copy, which keeps the build
    // directory out of the test.
    QVERIFY(QFile::copy(bin + "/toviks-optimizer", m_root.filePath("toviks-optimizer")));
    QFile::link(bin + "/assets", m_root.filePath("assets"));
    QVERIFY(QFile::link(bin + "/tools", m_root.filePath("tools")));

    // The simulated machine runs every process elevated, as an administrator would.
    qputenv("TOVIK_SIM_DIR", m_root.filePath("sim").toUtf8());
    // The variable set above is for the test process itself, which makes this call and later reads
    // the registry and network in-process. The program gets the same directory through its own
    // environment below.
    QVERIFY(platform::sim::SimulatedMachine::set_setting("elevated", "1"));

    // The last step closes the window with wmctrl, which works through a window manager. Without
    // openbox, one must already be running in this X server. The pause lets it start before the
    // program's window opens.
    if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
        m_wm.start("openbox", {});
        QTest::qWait(500);
    }

    m_probe = m_root.filePath("probe.json");
    m_ui = ProbeDriver(m_probe, &m_program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // xdotool can only reach X11 windows, so the program must not pick another platform plugin.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("TOVIK_UI_PROBE", m_probe);
    env.insert("TOVIK_SIM_DIR", m_root.filePath("sim"));
    m_program.setProcessEnvironment(env);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(m_root.filePath("program-output.txt"));
    m_program.start(m_root.filePath("toviks-optimizer"), {});
    QVERIFY(m_program.waitForStarted(10000));
}

void EndToEnd::cleanupTestCase()
{
    // The state checks let this run even when setup skipped or failed before starting either
    // process.
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
    if (m_wm.state() != QProcess::NotRunning) {
        m_wm.kill();
        m_wm.waitForFinished(2000);
    }
}

QList<Widget> EndToEnd::widgets() const
{
    return m_ui.widgets();
}

bool EndToEnd::waitFor(const Match &match, int timeoutMs, Widget *found) const
{
    return m_ui.wait_for(match, timeoutMs, found);
}

bool EndToEnd::waitGone(const Match &match, int timeoutMs) const
{
    return m_ui.wait_gone(match, timeoutMs);
}

void EndToEnd::click(const Widget &w) const
{
    m_ui.click(w);
}

void EndToEnd::clickMatch(const Match &match, int timeoutMs) const
{
    // A failed check returns from this helper only. The failure is recorded, but by default the
    // calling test goes on to its next line.
    QVERIFY2(m_ui.click_match(match, timeoutMs), "widget to click did not appear");
}

void EndToEnd::typeText(const QString &text) const
{
    // Blocks until the last key is sent: at 40 ms a key, the 24 characters of "Enable Windows Game
    // Mode" take about a second. The keys go to whatever has the focus, so click the field first.
    QProcess::execute("xdotool", {"type", "--delay", "40", text});
    QTest::qWait(300);
}

void EndToEnd::shot(const QString &name) const
{
    QTest::qWait(200);
    // Window 0 is the whole screen, so dialogs and banners are in the picture too. A screenshot
    // that fails to save does not fail the test.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QDir(m_shots).filePath(name + ".png"));
}

QVariant EndToEnd::registryValue(const QString &hive, const QString &path, const QString &name) const
{
    const auto value = platform::registry().read(hive, path, name);
    // A missing value becomes an invalid QVariant. Two of those compare equal, so a
    // before-and-after check also works for a value that was never there, and toULongLong turns it
    // into 0, which cannot pass for an applied 1.
    return value ? value->data : QVariant();
}

int EndToEnd::backupCount() const
{
    return QDir(m_root.filePath("backups")).entryList({"*.json"}, QDir::Files).size();
}

QJsonObject EndToEnd::settings() const
{
    QFile file(m_root.filePath("config/settings.json"));
    // Read afresh on each call, since the program rewrites the file while it runs. A missing or
    // unparsable file gives an empty object, so a string reads as empty and a number as 0.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void EndToEnd::userJourney()
{
    // Sign-in page: continue as a guest.
    QVERIFY2(waitFor(byText("Continue as guest"), 30000), "the login page did not appear");
    shot("01-login");
    clickMatch(byText("Continue as guest"));

    // Welcome page, then the main window.
    Widget openTweaks;
    QVERIFY2(waitFor(byText("Open tweaks  →"), 15000, &openTweaks), "the welcome page did not appear");
    shot("02-welcome");
    click(openTweaks);
    QVERIFY2(waitFor(byTooltip("Tweaks"), 30000), "the main window did not open");
    QTest::qWait(800);
    shot("03-main-window");

    // Tweaks page: find one tweak and switch it on.
    clickMatch(byTooltip("Tweaks"));
    QVERIFY(waitFor(byName("TweakSearch")));
    const QString hive = "HKCU", path = "Software\\Microsoft\\GameBar", name = "AutoGameModeEnabled";
    // Both baselines must be taken before the switch is clicked; the restore and backup checks
    // further down compare against them.
    const QVariant before = registryValue(hive, path, name);
    const int backupsBefore = backupCount();
    // On a loaded machine the first keys can arrive before the field has the
    // focus: type the whole text again (over what arrived) until it filters.
    bool filtered = false;
    for (int attempt = 0; attempt < 3 && !filtered; ++attempt) {
        clickMatch(byName("TweakSearch"));
        QTest::qWait(300);
        QProcess::execute("xdotool", {"key", "ctrl+a"});
        typeText("Enable Windows Game Mode");
        // The sign that the filter works is another card's title disappearing. Three failed
        // attempts cost about 24 seconds of waiting, plus the typing.
        filtered = waitGone(byText("Disable Game DVR / Background Recording"), 8000);
    }
    QVERIFY2(filtered, "the search did not filter the cards");
    shot("04-tweaks-search");
    QVERIFY2(m_ui.click_in_card("Enable Windows Game Mode", byName("ToggleSwitch"), 30000), "the card's switch cannot be clicked");
    // The dialog may come and go too quickly to be seen, so its absence is no failure. The banner
    // below is the required sign.
    if (waitFor(byClass("ProgressDialog"), 3000))
        shot("05-progress");
    QVERIFY2(waitFor(byClass("NotificationBanner"), 20000), "no toast after applying");
    shot("06-applied-toast");
    QVERIFY2(waitFor(byText("Applied"), 20000), "the card does not show Applied");
    QCOMPARE(registryValue(hive, path, name).toULongLong(), 1ULL);
    QVERIFY2(backupCount() > backupsBefore, "no backup file was written");

    // The switched-on card is selected: "Apply selected" applies it a second time.
    QVERIFY(waitGone(byClass("NotificationBanner"), 15000));
    // The old banner had to go first, or the wait after this click would be met by the banner of
    // the previous action. The same wait comes before each later action that ends in a banner.
    clickMatch(byText("Apply selected"));
    QVERIFY2(waitFor(byClass("NotificationBanner"), 20000), "no toast after Apply selected");
    QVERIFY2(waitFor(byText("Applied"), 20000), "the card does not show Applied after Apply selected");
    shot("06b-applied-again");

    // Switched off again: the machine's own value comes back, not the first apply's.
    QVERIFY(waitGone(byClass("NotificationBanner"), 15000));
    QVERIFY2(m_ui.click_in_card("Enable Windows Game Mode", byName("ToggleSwitch"), 30000), "the card's switch cannot be clicked");
    QVERIFY2(waitFor(byClass("NotificationBanner"), 20000), "no toast after restoring");
    QVERIFY2(waitGone(byText("Applied"), 20000), "the card still shows Applied");
    QVERIFY2(waitFor(byText("Off"), 20000), "the card does not say Off");
    shot("07-restored");
    // Suppose the value was absent at first. Both applies write 1, and the second one already
    // finds 1 there. Had that replaced the remembered original, this would read 1 instead of an
    // invalid value, and fail.
    QCOMPARE(registryValue(hive, path, name), before);

    // Quick Optimize, with its plan to confirm.
    QVERIFY(waitGone(byClass("NotificationBanner"), 15000));
    clickMatch(byText("\u26A1 Quick Optimize"));
    Widget yes;
    QVERIFY2(waitFor(byName("PreviewApply"), 10000, &yes), "Quick Optimize showed no plan to confirm");
    QVERIFY(waitFor(byClass("QTreeWidget")));
    shot("08-quick-confirm");
    click(yes);
    QVERIFY2(waitFor(byClass("NotificationBanner"), 60000), "no toast after Quick Optimize");
    // The banner can appear while the progress dialog is still closing, and an open dialog would
    // be in the way of the next click.
    QVERIFY(waitGone(byClass("ProgressDialog"), 60000));
    shot("09-quick-done");

    // Network page: a DNS preset, as administrator.
    QVERIFY(waitGone(byClass("NotificationBanner"), 20000));
    clickMatch(byTooltip("Network / DNS"));
    // The text must be exactly "Apply", so "Apply selected" does not match, and disabled buttons
    // are passed over.
    const auto enabledApply = [](const Widget &w) { return w.value("text").toString() == "Apply" && w.value("enabled").toBool(); };
    QVERIFY2(waitFor(enabledApply, 20000), "no enabled Apply button on the network page");
    QList<Widget> applyButtons;
    for (const Widget &w : widgets()) {
        if (enabledApply(w))
            applyButtons << w;
    }
    // Guards the at(1) below, as the wait above only promises one enabled button.
    QVERIFY(applyButtons.size() >= 2);
    shot("10-network");
    click(applyButtons.at(1)); // the presets in table order: Automatic (DHCP), then Cloudflare
    QVERIFY2(waitFor(byClass("NotificationBanner"), 30000), "no toast after applying DNS");
    shot("11-dns-applied");
    // Retried for up to 10 seconds, since the banner alone does not prove the simulated adapter
    // has been updated. If "Ethernet" is not found, a default adapter is compared instead of
    // reading an empty optional.
    QTRY_COMPARE_WITH_TIMEOUT(platform::sim::SimulatedNetwork::find("Ethernet").value_or(platform::sim::SimulatedAdapter()).dns_servers,
                              QStringList({"1.1.1.1", "1.0.0.1"}), 10000);

    // Settings page: another theme, from the keyboard.
    clickMatch(byTooltip("Settings"));
    Widget themeBox;
    QVERIFY2(waitFor(byName("ThemeCombo"), 20000, &themeBox), "no theme selector on the settings page");
    const QString themeBefore = settings().value("theme").toString();
    // The click opens the list, Down moves one entry on and Return accepts it, so there must be an
    // entry after the current theme.
    click(themeBox);
    QProcess::execute("xdotool", {"key", "Down"});
    QProcess::execute("xdotool", {"key", "Return"});
    // Gives the program time to write the new theme to its settings file, which is read only once
    // below.
    QTest::qWait(1500);
    shot("12-theme-changed");
    QVERIFY2(settings().value("theme").toString() != themeBefore, "the theme setting did not change");

    // Closing the window ends the program and keeps its size.
    QProcess::execute("wmctrl", {"-c", "TOVIK'S OPTIMIZER"});
    // Waiting for the exit also means the settings and logs read below are final.
    QVERIFY2(m_program.waitForFinished(15000), "the program did not end when its window closed");
    QCOMPARE(m_program.exitCode(), 0);
    QVERIFY(settings().value("window_width").toInt() >= 900);
    QVERIFY(!settings().value("window_x").isNull());

    // A user's ordinary session leaves no error in the day's log.
    QStringList problems;
    for (const QString &log : QDir(m_root.filePath("logs")).entryList({"*.log"}, QDir::Files)) {
        QFile file(m_root.filePath("logs/" + log));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The separators around the level keep a message that merely contains the word "ERROR"
            // from counting. Warnings are gathered for the printout, but only errors and critical
            // lines fail the test below.
            if (line.contains(" | ERROR ") || line.contains(" | CRITICAL ") || line.contains(" | WARNING "))
                problems << QString::fromUtf8(line);
        }
    }
    if (!problems.isEmpty())
        qWarning().noquote() << "log problems:\n" << problems.join('\n');
    for (const QString &line : std::as_const(problems))
        QVERIFY2(!line.contains(" | ERROR ") && !line.contains(" | CRITICAL "), qPrintable(line));
}

// Creates the application object that shot() needs to reach the screen. The .moc include is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(EndToEnd)
#include "end_to_end_test.moc"
