// Drives the cross-built Windows program under Wine as a user would: a fresh
// Wine prefix and program root, the real .exe in this X server, real mouse and
// keyboard events (xdotool), the program's widget probe to find where to click,
// and every registry change read back with Wine's reg.exe. A screenshot of
// every step lands in $TOVIK_E2E_SHOTS.

#include "support/probe_driver.h"
#include "wine_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

using Widget = ProbeDriver::Widget;
using D = ProbeDriver;

const QString GameBar = QStringLiteral("HKCU\\Software\\Microsoft\\GameBar");

} // namespace

class WineEndToEnd final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void userJourney();
    void commandLineTool();
    void ownProcessIdInTheLockIsTakenOver();

private:
    void search(const QString &text) const;
    void checkTextShowsWhole(const QString &step) const;
    bool click_switch(const QString &title) const;
    void shot(const QString &name) const;
    QString logText() const;

    std::unique_ptr<WineSession> m_wine;
    QString m_probe;
    QString m_shots;
    QProcess m_program;
    QProcess m_wm;
    ProbeDriver m_ui{QString(), &m_program};
};

void WineEndToEnd::initTestCase()
{
    const QString bin = qEnvironmentVariable("TOVIK_WINDOWS_BIN");
    const QString wine64 = qEnvironmentVariable("TOVIK_WINE64");
    // CTest reports the test as skipped on this line's marker.
    if (!QFile::exists(bin + "/toviks-optimizer.exe"))
        QSKIP("Wine test not run: no Windows build (run scripts/build-windows.sh first)");
    if (wine64.isEmpty() || !QFile::exists(wine64))
        QSKIP("Wine test not run: wine64 is not installed");
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("Wine test not run: xdotool is not installed");
    m_shots = qEnvironmentVariable("TOVIK_E2E_SHOTS", QDir::current().filePath("e2e-wine-screenshots"));
    QDir(m_shots).removeRecursively();
    QDir().mkpath(m_shots);

    m_wine = std::make_unique<WineSession>(wine64, bin);
    QString error;
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(m_wine->prepare(&error), qPrintable(error));
    qInfo("Wine prefix ready in %lld ms", clock.elapsed());

    if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
        m_wm.start("openbox", {});
        QTest::qWait(500);
    }

    m_probe = QDir(m_wine->root()).filePath("probe.json");
    m_ui = ProbeDriver(m_probe, &m_program);
    QProcessEnvironment extra;
    extra.insert("TOVIK_UI_PROBE", WineSession::windows_path(m_probe));
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.setStandardOutputFile(QDir(m_wine->root()).filePath("program-output.txt"));
    m_wine->start(m_program, "toviks-optimizer.exe", {}, extra);
    QVERIFY(m_program.waitForStarted(20000));
}

void WineEndToEnd::cleanupTestCase()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
    if (m_wine)
        m_wine->stop();
    if (m_wm.state() != QProcess::NotRunning) {
        m_wm.kill();
        m_wm.waitForFinished(2000);
    }
}

void WineEndToEnd::search(const QString &text) const
{
    QVERIFY(m_ui.click_match(D::by_name("TweakSearch"), 30000));
    QProcess::execute("xdotool", {"key", "ctrl+a", "BackSpace"});
    QProcess::execute("xdotool", {"type", "--delay", "40", text});
    QTest::qWait(500);
}

// The switch of the card a search left, once it can be used (a card the search
// brings may still be on its way, and the cards it hides still going).
bool WineEndToEnd::click_switch(const QString &title) const
{
    const D::Match usable = [](const Widget &w) {
        return w.value("name").toString() == "ToggleSwitch" && w.value("enabled").toBool();
    };
    return m_ui.click_in_card(title, usable, 60000);
}

void WineEndToEnd::shot(const QString &name) const
{
    QTest::qWait(200);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QDir(m_shots).filePath(name + ".png"));
}

// The information dialog open now shows its text whole under Wine's fonts:
// either it all fits, or the text scrolls; and scrolled to its end, the last
// line stands clear of the bottom edge (a line cut by the edge leaves ink on it).
void WineEndToEnd::checkTextShowsWhole(const QString &step) const
{
    Widget text, scroll;
    QVERIFY2(m_ui.wait_for(D::by_name("DialogText"), 20000, &text), "the dialog's text did not appear");
    QVERIFY(m_ui.wait_for(D::by_name("DialogTextScroll"), 5000, &scroll));
    QTest::qWait(500);
    const QRect area = D::place(scroll);
    bool scrolls = false;
    for (const Widget &w : m_ui.widgets())
        scrolls = scrolls || (w.value("class").toString() == "QScrollBar" && area.intersects(D::place(w)));
    if (scrolls) {
        // To the end of the text, with the wheel over it.
        const QPoint middle = area.center();
        QProcess::execute("xdotool", {"mousemove", QString::number(middle.x()), QString::number(middle.y())});
        for (int i = 0; i < 40; ++i)
            QProcess::execute("xdotool", {"click", "5"});
        QTest::qWait(500);
        QVERIFY(m_ui.wait_for(D::by_name("DialogText"), 5000, &text));
    } else {
        QVERIFY2(D::place(text).height() <= area.height() + 1,
                 qPrintable(QStringLiteral("the text is %1 px high in a view of %2 px that does not scroll")
                                .arg(D::place(text).height())
                                .arg(area.height())));
    }
    shot(step);
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QImage image = screen->grabWindow(0).toImage();
    const QRect view = (D::place(text) & area) & image.rect();
    QVERIFY(!view.isEmpty());
    // The background is the colour of the view's bottom-right corner; ink is
    // anything clearly different from it.
    const QColor background = image.pixelColor(view.right() - 1, view.bottom());
    const auto ink = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                   + qAbs(c.blue() - background.blue())
               > 90;
    };
    int lowest = -1;
    for (int y = view.top(); y <= view.bottom(); ++y)
        for (int x = view.left(); x <= view.right(); ++x)
            if (ink(x, y)) {
                lowest = y;
                break;
            }
    QVERIFY2(lowest >= 0, "no text is drawn in the dialog");
    QVERIFY2(lowest <= view.bottom() - 2,
             qPrintable(QStringLiteral("the text's last line reaches the bottom edge of its view (ink at y %1, view "
                                       "%2-%3%4)")
                            .arg(lowest)
                            .arg(view.top())
                            .arg(view.bottom())
                            .arg(scrolls ? ", scrolled to the end" : "")));
    qInfo("%s: the text %s; its last ink %d px above the view's bottom edge", qPrintable(step),
          scrolls ? "scrolls" : "fits", view.bottom() - lowest);
}

QString WineEndToEnd::logText() const
{
    QString text;
    const QDir logs(QDir(m_wine->root()).filePath("logs"));
    for (const QString &name : logs.entryList({"*.log"}, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

void WineEndToEnd::userJourney()
{
    // However this ends, the program is gone afterwards: a window left open
    // holds the program root's lock, and the command-line test would fail on it.
    const auto end_program = qScopeGuard([this] {
        if (m_program.state() != QProcess::NotRunning) {
            shot("99-left-running");
            qWarning().noquote() << "the program was still running; log tail:\n" << logText().right(3000);
            m_program.kill();
            m_program.waitForFinished(10000);
        }
    });
    // Sign-in page (the first start of a Windows program under Wine is slow).
    QVERIFY2(m_ui.wait_for(D::by_text("Continue as guest"), 120000), "the login page did not appear");
    shot("01-login");
    QVERIFY2(m_ui.click_match(D::by_text("Continue as guest"), 30000), "widget to click did not appear");

    Widget openTweaks;
    QVERIFY2(m_ui.wait_for(D::by_text("Open tweaks  →"), 30000, &openTweaks), "the welcome page did not appear");
    shot("02-welcome");
    m_ui.click(openTweaks);
    QVERIFY2(m_ui.wait_for(D::by_tooltip("Tweaks"), 60000), "the main window did not open");
    QVERIFY2(m_ui.wait_for(D::by_text("Running as Administrator"), 10000), "the program does not see its rights");
    QTest::qWait(800);
    shot("03-main-window");

    // A second start with the folder spelled in another case (Windows paths
    // ignore it) hands over to this window and ends at once.
    QElapsedTimer second;
    second.start();
    const QString lowered = WineSession::windows_path(QDir(m_wine->root()).filePath("toviks-optimizer.exe")).toLower();
    const WineSession::Run again = m_wine->run({lowered}, 40000);
    QVERIFY2(again.finished && again.exit_code == 0, qPrintable(again.output));
    QVERIFY2(second.elapsed() < 9000, qPrintable(QStringLiteral("the hand-over took %1 ms").arg(second.elapsed())));
    QVERIFY2(m_program.state() == QProcess::Running, "the first window ended");

    // A registry tweak on: both of its values land in Wine's registry.
    QVERIFY2(m_ui.click_match(D::by_tooltip("Tweaks"), 30000), "widget to click did not appear");
    QVERIFY(m_ui.wait_for(D::by_name("TweakSearch"), 30000));
    const std::optional<QString> before = m_wine->reg_value(GameBar, "AutoGameModeEnabled");
    const std::optional<QString> beforeAllow = m_wine->reg_value(GameBar, "AllowAutoGameMode");
    search("Enable Windows Game Mode");
    QVERIFY2(m_ui.wait_gone(D::by_text("Disable Game DVR / Background Recording"), 20000), "the search did not filter the cards");
    shot("04-tweaks-search");
    QVERIFY2(click_switch("Enable Windows Game Mode"), "the card's switch cannot be clicked");
    QElapsedTimer applying;
    applying.start();
    QVERIFY2(m_ui.wait_for(D::by_text("Applied"), 60000), "the card does not show Applied");
    qInfo("Applied shown %lld ms after the click", applying.elapsed());
    shot("05-applied");
    QCOMPARE(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), std::optional<QString>("0x1"));
    QCOMPARE(m_wine->reg_value(GameBar, "AllowAutoGameMode"), std::optional<QString>("0x1"));
    QVERIFY(QDir(QDir(m_wine->root()).filePath("backups")).entryList({"*.json"}, QDir::Files).size() > 0);

    // And off again: the registry is as it was.
    m_ui.wait_gone(D::by_class("NotificationBanner"), 20000);
    QVERIFY2(click_switch("Enable Windows Game Mode"), "the card's switch cannot be clicked");
    QVERIFY2(m_ui.wait_gone(D::by_text("Applied"), 60000), "the card still shows Applied");
    QTRY_COMPARE_WITH_TIMEOUT(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), before, 20000);
    QCOMPARE(m_wine->reg_value(GameBar, "AllowAutoGameMode"), beforeAllow);
    shot("06-restored");

    // The card's information: its text whole under Wine's fonts (it fits, or it scrolls).
    m_ui.wait_gone(D::by_class("NotificationBanner"), 20000);
    QVERIFY2(m_ui.click_in_card("Enable Windows Game Mode", D::by_text("Details"), 30000), "the card has no Details");
    checkTextShowsWhole("06b-tweak-information");
    QVERIFY2(m_ui.click_match(D::by_text("OK"), 10000), "the information dialog has no OK");
    QVERIFY2(m_ui.wait_gone(D::by_name("DialogText"), 10000), "the information dialog did not close");

    // A PowerShell tweak: Wine's powershell.exe exits 0 and changes nothing,
    // so the read-back must turn it into a failure with a clear reason.
    search("Set High Performance Power Plan");
    QVERIFY2(m_ui.wait_gone(D::by_text("Enable Windows Game Mode"), 20000), "the search did not filter the cards");
    QVERIFY2(click_switch("Set High Performance Power Plan"), "the card's switch cannot be clicked");
    QVERIFY2(m_ui.wait_for(D::text_contains("0 applied, 1 failed"), 120000), "no failure was reported for the PowerShell tweak");
    shot("07-powershell-failed");
    // The strip keeps to one line; its Details button opens each tweak's result.
    QVERIFY2(m_ui.click_match(D::by_name("BatchDetailsButton"), 10000), "the batch strip has no Details");
    QVERIFY2(m_ui.wait_for(D::text_contains("does not show the change"), 10000), "the failure does not say why");
    QVERIFY(!m_ui.wait_for(D::by_text("Applied"), 3000));
    QVERIFY2(logText().contains("Apply failed for power_high_performance"), qPrintable(logText().right(2000)));
    // Its information is long (the script, the check, the plan): whole as well.
    QVERIFY2(m_ui.click_in_card("Set High Performance Power Plan", D::by_text("Details"), 30000), "the card has no Details");
    checkTextShowsWhole("07b-long-tweak-information");
    QVERIFY2(m_ui.click_match(D::by_text("OK"), 10000), "the information dialog has no OK");
    QVERIFY2(m_ui.wait_gone(D::by_name("DialogText"), 10000), "the information dialog did not close");

    // A DNS preset: Wine's netsh knows no adapters, so it fails and says why.
    m_ui.wait_gone(D::by_class("NotificationBanner"), 20000);
    QVERIFY2(m_ui.click_match(D::by_tooltip("Network / DNS"), 30000), "widget to click did not appear");
    QVERIFY2(m_ui.wait_for(D::by_text("Active adapters: none detected"), 60000), "the network page did not finish looking");
    const auto enabledApply = [](const Widget &w) {
        return w.value("text").toString() == "Apply" && w.value("enabled").toBool();
    };
    QVERIFY2(m_ui.click_match(enabledApply, 30000), "widget to click did not appear");
    QVERIFY2(m_ui.wait_for(D::text_contains("No active network adapters found."), 60000), "no clear failure for a DNS preset");
    shot("08-dns-failed");

    // Closing the window ends the program (no hang at exit).
    QProcess::execute("wmctrl", {"-c", "TOVIK'S OPTIMIZER"});
    const bool ended = m_program.waitForFinished(30000);
    if (!ended) {
        shot("09-still-running");
        qWarning().noquote() << "shown after closing:" << m_ui.widgets().size() << "widgets; log tail:\n"
                             << logText().right(1500);
    }
    QVERIFY2(ended, "the program did not end when its window closed");
    QCOMPARE(m_program.exitCode(), 0);

    // No error in the day's log beyond what Wine cannot do (restore points, PowerShell).
    for (const QString &line : logText().split('\n')) {
        if (line.contains(" | ERROR ") || line.contains(" | CRITICAL "))
            qWarning().noquote() << "log:" << line;
    }
}

void WineEndToEnd::commandLineTool()
{
    if (!QFile::exists(QDir(m_wine->root()).filePath("toviks-cli.exe")))
        QSKIP("this build has no toviks-cli.exe");
    const auto cli = [this](const QStringList &arguments) {
        return m_wine->run(QStringList{WineSession::windows_path(QDir(m_wine->root()).filePath("toviks-cli.exe"))}
                               + arguments,
                           120000);
    };
    const WineSession::Run status = cli({"status", "--json"});
    QVERIFY2(status.finished, "toviks-cli status did not end");
    QCOMPARE(status.exit_code, 0);
    const QString json = status.output.mid(status.output.indexOf(QRegularExpression("[\\[{]")));
    QJsonParseError parseError;
    QJsonDocument::fromJson(json.toUtf8(), &parseError);
    QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(status.output.left(2000)));

    // A round trip of registry tweaks, each value read back from Wine's registry.
    const QString effects = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VisualEffects";
    const std::optional<QString> before = m_wine->reg_value(GameBar, "AutoGameModeEnabled");
    const std::optional<QString> beforeEffects = m_wine->reg_value(effects, "VisualFXSetting");
    const WineSession::Run applied = cli({"apply", "--yes", "--no-restore-point", "game_mode_enable", "sys_visual_effects_best"});
    QVERIFY2(applied.finished && applied.exit_code == 0, qPrintable(applied.output));
    QCOMPARE(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), std::optional<QString>("0x1"));
    QCOMPARE(m_wine->reg_value(effects, "VisualFXSetting"), std::optional<QString>("0x2"));
    const WineSession::Run restored = cli({"restore", "game_mode_enable", "sys_visual_effects_best"});
    QVERIFY2(restored.finished && restored.exit_code == 0, qPrintable(restored.output));
    QCOMPARE(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), before);
    QCOMPARE(m_wine->reg_value(effects, "VisualFXSetting"), beforeEffects);
}

void WineEndToEnd::ownProcessIdInTheLockIsTakenOver()
{
    // A window killed while it holds the lock leaves the file naming its
    // process id; in a fresh Wine session the next window gets that very id.
    // The file names no live holder then (this process holds no lock yet), so
    // the new window takes it over and starts, instead of waiting on itself.
    const QString lockPath = QDir(m_wine->root()).filePath("config/instance.lock");
    const auto lockPid = [&] {
        QFile file(lockPath);
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
    };
    const auto holdingLines = [this] { return logText().count("Holding the instance lock"); };
    const auto startWindow = [this] {
        QFile::remove(m_probe);
        m_wine->start(m_program, "toviks-optimizer.exe", {}, [this] {
            QProcessEnvironment extra;
            extra.insert("TOVIK_UI_PROBE", WineSession::windows_path(m_probe));
            return extra;
        }());
        return m_program.waitForStarted(20000);
    };
    const auto windowShows = [this] {
        return m_ui.wait_for([](const Widget &w) {
            const QString text = w.value("text").toString();
            return text == "Continue as guest" || text == "Open tweaks  →" || w.value("tooltip").toString() == "Tweaks";
        }, 120000);
    };
    const auto end_program = qScopeGuard([this] {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
    });

    m_wine->stop();
    const int held = holdingLines();
    QVERIFY(startWindow());
    QVERIFY2(windowShows(), qPrintable("the window did not show; log tail:\n" + logText().right(2000)));
    QTRY_VERIFY_WITH_TIMEOUT(holdingLines() > held, 20000);
    const qint64 first = lockPid();
    QVERIFY(first > 0);
    m_program.kill();
    QVERIFY(m_program.waitForFinished(10000));
    m_wine->stop();
    QCOMPARE(lockPid(), first); // left behind, naming the killed window

    QVERIFY(startWindow());
    const bool shows = windowShows();
    shot("10-restart-over-own-lock");
    QVERIFY2(shows, qPrintable("the restarted window did not show; log tail:\n" + logText().right(2000)));
    QTRY_VERIFY_WITH_TIMEOUT(holdingLines() > held + 1, 20000);
    QVERIFY2(lockPid() == first,
             qPrintable(QStringLiteral("the restarted window got process id %1, not %2: the case was not met")
                            .arg(lockPid())
                            .arg(first)));
    QVERIFY2(!logText().contains("did not answer; not starting a second time"), qPrintable(logText().right(2000)));

    QProcess::execute("wmctrl", {"-c", "TOVIK'S OPTIMIZER"});
    QVERIFY2(m_program.waitForFinished(30000), "the program did not end when its window closed");
    QCOMPARE(m_program.exitCode(), 0);
}

QTEST_MAIN(WineEndToEnd)
#include "wine_end_to_end_test.moc"
