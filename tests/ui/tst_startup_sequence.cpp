#include "auth/session_manager.h"
#include "auth/local_user.h"
#include "core/config_manager.h"
#include "support/modal.h"
#include "support/test_root.h"
#include "ui/resume_arguments.h"
#include "ui/main_window.h"
#include "ui/pages/login_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/widgets/profile_chip.h"
#include "ui/startup_sequence.h"
#include "ui/theme_manager.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

class TestStartupSequence final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        // A standard user would otherwise be offered elevation in a modal dialog.
        ConfigManager(m_root->file("config/settings.json")).set("check_admin_on_start", false);
    }
    void cleanup()
    {
        qunsetenv("TOVIK_SIM_ELEVATED");
        m_root.reset();
    }

    void windowIconSkipsTinyFiles_data();
    void windowIconSkipsTinyFiles();
    void fontsFolderMissingOrBroken();
    void directRouteOpensMainWindowOnce();
    void loginRouteThenGuest();
    void restoredSessionSkipsLogin();
    void welcomeRouteMarksTutorialDone();
    void restoredSessionThenWelcome();
    void guestThroughTheWelcomePage();
    void waitPageMessageAndMinimizedStart_data();
    void waitPageMessageAndMinimizedStart();
    void welcomeRestorePointShowsItsOutcome();
    void oneAdminOfferPerStartAndNoJump();
    void elevatedRestartResumesOnItsPage();
    void resumeArguments_data();
    void resumeArguments();

private:
    void writeFile(const QString &relative, qsizetype size)
    {
        QDir().mkpath(QFileInfo(m_root->file(relative)).absolutePath());
        QFile f(m_root->file(relative));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }

    static QStringList labels(QWidget *page)
    {
        QStringList texts;
        for (QLabel *label : page->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    std::unique_ptr<TestRoot> m_root;
};

void TestStartupSequence::windowIconSkipsTinyFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("64-byte icon.ico skipped") << QStringList{"icon.ico", "logo.ico"} << QList<int>{64, 65} << "logo.ico";
    QTest::newRow("first match wins") << QStringList{"icon.png", "logo.png"} << QList<int>{100, 100} << "logo.png";
    QTest::newRow("none large enough") << QStringList{"icon.ico", "icon.png"} << QList<int>{10, 64} << "";
    QTest::newRow("none at all") << QStringList{} << QList<int>{} << "";
}

void TestStartupSequence::windowIconSkipsTinyFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QList<int>, sizes);
    QFETCH(QString, expected);
    for (int i = 0; i < files.size(); ++i)
        writeFile("assets/" + files.at(i), sizes.at(i));
    const QString found = StartupSequence::find_window_icon(m_root->file("assets"));
    QCOMPARE(QFileInfo(found).fileName(), expected);
}

void TestStartupSequence::fontsFolderMissingOrBroken()
{
    QVERIFY(StartupSequence::load_fonts(m_root->file("assets/fonts")).isEmpty());
    writeFile("assets/fonts/broken.ttf", 200); // not a font: reported and skipped
    QVERIFY(StartupSequence::load_fonts(m_root->file("assets/fonts")).isEmpty());
}

void TestStartupSequence::directRouteOpensMainWindowOnce()
{
    ConfigManager config;
    config.update({{"show_login", false}, {"show_welcome", false}});
    ThemeManager theme;
    SessionManager session;
    StartupSequence sequence(&config, &session, &theme);
    sequence.start();
    QVERIFY(sequence.shell()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(sequence.opening(), 3000);
    // The wait page greets the user while the window is built: a first-time guest by no name.
    QVERIFY(labels(sequence.shell()->currentWidget()).contains("Welcome"));
    // Meanwhile the window is built, yet shown only when the greeting's time is up.
    QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window(), 3000);
    QVERIFY(!sequence.main_window()->isVisible());
    QVERIFY(sequence.shell()->isVisible());

    sequence.show_main("again"); // a second request is ignored
    QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window() && sequence.main_window()->isVisible(), 10000);
    QVERIFY(!sequence.shell()); // its window is let go
    MainWindow *first = sequence.main_window();
    sequence.show_main("again");
    QTest::qWait(500);
    QCOMPARE(sequence.main_window(), first);
}

void TestStartupSequence::loginRouteThenGuest()
{
    ConfigManager config;
    config.set("show_welcome", false);
    ThemeManager theme;
    SessionManager session;
    StartupSequence sequence(&config, &session, &theme);
    sequence.start();
    auto *login = qobject_cast<LoginPage *>(sequence.shell()->currentWidget());
    QVERIFY(login);
    emit login->skip_login();
    QVERIFY(sequence.opening());
    QVERIFY(labels(sequence.shell()->currentWidget()).contains("Welcome"));
    QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window() && sequence.main_window()->isVisible(), 10000);
}

void TestStartupSequence::restoredSessionSkipsLogin()
{
    {
        SessionManager stored;
        stored.save(std::make_shared<LocalUser>(QStringLiteral("ana@example.org")));
    }
    ConfigManager config;
    config.set("show_welcome", false);
    ThemeManager theme;
    SessionManager session;
    QVERIFY(session.user());
    StartupSequence sequence(&config, &session, &theme);
    sequence.start();
    QVERIFY(!qobject_cast<LoginPage *>(sequence.shell()->currentWidget()));
    QVERIFY(!sequence.opening());
    QTRY_VERIFY_WITH_TIMEOUT(sequence.opening(), 3000);
    QVERIFY(labels(sequence.shell()->currentWidget()).contains("Welcome, ana"));
    QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window() && sequence.main_window()->isVisible(), 10000);
}

void TestStartupSequence::welcomeRouteMarksTutorialDone()
{
    qputenv("TOVIK_SIM_ELEVATED", "1"); // the welcome page would offer elevation
    SessionManager().save(std::make_shared<LocalUser>(QStringLiteral("ana")));
    {
        ConfigManager config;
        config.set("show_login", false);
        ThemeManager theme;
        SessionManager session;
        StartupSequence sequence(&config, &session, &theme);
        sequence.start();
        auto *welcome = qobject_cast<WelcomePage *>(sequence.shell()->currentWidget());
        QVERIFY(welcome); // route C although a session is stored
        QCOMPARE(welcome->user_name(), QString("ana"));
        emit welcome->finished(true);
        QCOMPARE(ConfigManager().get("tutorial_done").toBool(), true);
        emit welcome->finished(true); // a second click changes nothing
        QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window() && sequence.main_window()->isVisible(), 10000);
        QCOMPARE(sequence.main_window()->profile_chip()->name_label()->text(), QString("ana"));
    }
    // The next start goes straight on.
    ConfigManager config;
    ThemeManager theme;
    SessionManager session;
    StartupSequence sequence(&config, &session, &theme);
    sequence.start();
    QVERIFY(!qobject_cast<WelcomePage *>(sequence.shell()->currentWidget()));
    QVERIFY(labels(sequence.shell()->currentWidget()).contains("TOVIK'S OPTIMIZER"));
    QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window(), 10000);
}

void TestStartupSequence::restoredSessionThenWelcome()
{
    qputenv("TOVIK_SIM_ELEVATED", "1");
    SessionManager().save(std::make_shared<LocalUser>(QStringLiteral("ana")));
    ConfigManager config;
    config.set("tutorial_done", true); // not consulted after a sign-in
    ThemeManager theme;
    SessionManager session;
    StartupSequence sequence(&config, &session, &theme);
    sequence.start();
    QVERIFY(!qobject_cast<WelcomePage *>(sequence.shell()->currentWidget())); // the loading page first
    WelcomePage *welcome = nullptr;
    QTRY_VERIFY((welcome = qobject_cast<WelcomePage *>(sequence.shell()->currentWidget())));
    QCOMPARE(welcome->user_name(), QString("ana"));
    QCOMPARE(sequence.shell()->count(), 1); // the loading page is gone
    emit welcome->finished(true);
    QTRY_VERIFY(sequence.opening());
    QVERIFY(labels(sequence.shell()->currentWidget()).contains(QString::fromUtf8("Welcome back, ana")));
    QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window() && sequence.main_window()->isVisible(), 10000);
}

void TestStartupSequence::guestThroughTheWelcomePage()
{
    qputenv("TOVIK_SIM_ELEVATED", "1");
    ConfigManager config;
    ThemeManager theme;
    SessionManager session;
    StartupSequence sequence(&config, &session, &theme);
    sequence.start();
    auto *login = qobject_cast<LoginPage *>(sequence.shell()->currentWidget());
    QVERIFY(login);
    emit login->skip_login();
    auto *welcome = qobject_cast<WelcomePage *>(sequence.shell()->currentWidget());
    QVERIFY(welcome);
    QCOMPARE(welcome->user_name(), QString()); // a guest: greeted by no name
    QCOMPARE(sequence.shell()->count(), 1);
    QTRY_COMPARE(welcome->opacity_effect()->opacity(), 1.0);
    QTest::mouseClick(welcome->open_button(), Qt::LeftButton);
    QTRY_VERIFY(sequence.opening());
    // Marked done by this welcome, yet this start is still the first.
    QVERIFY(labels(sequence.shell()->currentWidget()).contains("Welcome"));
    QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window() && sequence.main_window()->isVisible(), 10000);
    QVERIFY(!sequence.shell()); // its window is let go
}

void TestStartupSequence::waitPageMessageAndMinimizedStart_data()
{
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("minimized");
    QTest::newRow("defaults") << true << false;
    QTest::newRow("no message, minimized") << false << true;
}

void TestStartupSequence::waitPageMessageAndMinimizedStart()
{
    QFETCH(bool, message);
    QFETCH(bool, minimized);
    ConfigManager config;
    config.update({{"show_login", false}, {"show_welcome", false}, {"show_loading_message", message},
                   {"start_minimized", minimized}});
    ThemeManager theme;
    SessionManager session;
    StartupSequence sequence(&config, &session, &theme);
    sequence.start();
    QTRY_VERIFY_WITH_TIMEOUT(sequence.opening(), 3000);
    const QStringList texts = labels(sequence.shell()->currentWidget());
    QVERIFY(texts.contains("Welcome"));
    QCOMPARE(texts.contains("Please wait a moment — the interface is loading.\nThis can take a few seconds."), message);
    QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window() && sequence.main_window()->isVisible(), 10000);
    QCOMPARE(sequence.main_window()->isMinimized(), minimized);
}

void TestStartupSequence::welcomeRestorePointShowsItsOutcome()
{
    // Before the main window exists the page itself shows the manager's answer.
    qputenv("TOVIK_SIM_ELEVATED", "1");
    ConfigManager config;
    config.set("show_login", false);
    ThemeManager theme;
    SessionManager session;
    StartupSequence sequence(&config, &session, &theme);
    sequence.start();
    auto *welcome = qobject_cast<WelcomePage *>(sequence.shell()->currentWidget());
    QVERIFY(welcome);
    QTest::mouseClick(welcome->restore_button(), Qt::LeftButton);
    QVERIFY(!welcome->restore_button()->isEnabled());
    QVERIFY(!welcome->message_label()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(welcome->restore_button()->isEnabled(), 20000);
    QVERIFY(!welcome->message_label()->text().isEmpty());
    QVERIFY(welcome->message_label()->text() != QString("Creating a System Restore point…"));
}

void TestStartupSequence::oneAdminOfferPerStartAndNoJump()
{
    qunsetenv("TOVIK_SIM_ELEVATED");
    ConfigManager config;
    config.update({{"show_login", false}, {"window_width", 1000}, {"window_height", 700}});
    ThemeManager theme;
    SessionManager session;
    int offers = 0;
    QWidget *offeredOn = nullptr;
    const auto reject = [&](QWidget *dialog) {
        ++offers;
        offeredOn = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        static_cast<QDialog *>(dialog)->reject();
    };
    when_modal(reject);
    StartupSequence sequence(&config, &session, &theme);
    sequence.start();
    // The shell already has the size the main window will have.
    QCOMPARE(sequence.shell()->size(), QSize(1000, 700));
    auto *welcome = qobject_cast<WelcomePage *>(sequence.shell()->currentWidget());
    QVERIFY(welcome);
    QTRY_COMPARE(offers, 1); // the welcome page offers, on the visible shell
    QCOMPARE(offeredOn, sequence.shell());
    const QRect shellAt = sequence.shell()->geometry();
    when_modal(reject); // a second offer would be answered and counted
    emit welcome->finished(true);
    QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window() && sequence.main_window()->isVisible(), 10000);
    QTest::qWait(300);
    QCOMPARE(offers, 1);
    QVERIFY(sequence.main_window()->admin_offer_made());
    QCOMPARE(sequence.main_window()->geometry(), shellAt); // no jump
}

void TestStartupSequence::elevatedRestartResumesOnItsPage()
{
    qunsetenv("TOVIK_SIM_ELEVATED");
    ConfigManager config; // login and welcome on, tutorial not done
    ThemeManager theme;
    SessionManager session;
    int offers = 0;
    when_modal([&](QWidget *dialog) {
        ++offers;
        static_cast<QDialog *>(dialog)->reject();
    });
    StartupSequence sequence(&config, &session, &theme);
    sequence.set_resume_page("network");
    sequence.start();
    QVERIFY(!qobject_cast<LoginPage *>(sequence.shell()->currentWidget()));
    QVERIFY(!qobject_cast<WelcomePage *>(sequence.shell()->currentWidget()));
    QTRY_VERIFY_WITH_TIMEOUT(sequence.main_window() && sequence.main_window()->isVisible(), 10000);
    QCOMPARE(sequence.main_window()->current_page_id(), QString("network"));
    QTest::qWait(300);
    QCOMPARE(offers, 0); // the offer was made before the restart
    QVERIFY(config.get_bool("tutorial_done", false)); // and the welcome is not shown again
}

void TestStartupSequence::resumeArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("restart");
    QTest::newRow("none yet") << QStringList() << "" << QStringList({"--resume", "tweaks"});
    QTest::newRow("others kept") << QStringList({"-v", "x y"}) << "" << QStringList({"-v", "x y", "--resume", "tweaks"});
    QTest::newRow("an earlier note replaced") << QStringList({"--resume", "network", "-v"}) << "network"
                                              << QStringList({"-v", "--resume", "tweaks"});
    QTest::newRow("joined form") << QStringList({"--resume=settings"}) << "settings"
                                 << QStringList({"--resume", "tweaks"});
    QTest::newRow("no value") << QStringList({"--resume"}) << "" << QStringList({"--resume", "tweaks"});
}

void TestStartupSequence::resumeArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, page);
    QFETCH(QStringList, restart);
    QCOMPARE(resume_arguments::page_of(arguments), page);
    QCOMPARE(resume_arguments::with_page(arguments, "tweaks"), restart);
    QCOMPARE(resume_arguments::page_of(restart), QString("tweaks"));
}

QTEST_MAIN(TestStartupSequence)
#include "tst_startup_sequence.moc"
