#include "auth/local_user.h"
#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/i18n.h"
#include "core/program_restart.h"
#include "support/modal.h"
#include "support/test_root.h"
#include "ui/main_window.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/settings_page.h"
#include "ui/widgets/bottom_nav.h"
#include "ui/widgets/notification_banner.h"
#include "ui/widgets/notification_manager.h"
#include "ui/widgets/profile_chip.h"
#include "ui/widgets/themed_message_box.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// The window around the account and the language: signing out from Settings,
// the restart a language change offers, and the ends of the pages at the
// smallest window size.
class TestMainWindowAccount final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>(/*elevated=*/true);
        m_config = std::make_unique<ConfigManager>();
        m_config->update({{"animations_enabled", false}, {"check_admin_on_start", false}});
        m_session = std::make_unique<SessionManager>();
    }
    void cleanup()
    {
        program_restart::set_start_hook({});
        i18n::set_language("en");
        m_session.reset();
        m_config.reset();
        m_root.reset();
    }

    void signingOutLeavesNobody();
    void pageEndsStayClearOfTheChrome_data();
    void pageEndsStayClearOfTheChrome();
    // Last: it runs the application's event loop to its end.
    void languageChangeOffersRestartNow();

private:
    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<ConfigManager> m_config;
    std::unique_ptr<SessionManager> m_session;
};

void TestMainWindowAccount::signingOutLeavesNobody()
{
    auto user = std::make_shared<LocalUser>("zoe@example.org");
    m_session->save(user);
    m_session->set_user(user);
    MainWindow w(m_config.get(), m_session.get());
    auto *profile = qobject_cast<ProfilePage *>(w.page("profile"));
    profile->add_history("Applied 2 tweaks");
    QCOMPARE(w.profile_chip()->name_label()->text(), QString("zoe"));

    auto *settings = qobject_cast<SettingsPage *>(w.page("settings"));
    when_modal([](QWidget *question) {
        when_modal([](QWidget *told) { qobject_cast<ThemedMessageBox *>(told)->button(QDialogButtonBox::Ok)->click(); });
        qobject_cast<ThemedMessageBox *>(question)->button(QDialogButtonBox::Yes)->click();
    });
    settings->sign_out_button()->click();

    QVERIFY(!m_session->user());
    QCOMPARE(w.profile_chip()->name_label()->text(), QString("Guest"));
    QCOMPARE(w.profile_chip()->sub_label()->text(), QString("Not signed in")); // never "Guest / Signed in"
    QCOMPARE(profile->name_label()->text(), QString("Guest"));
    QVERIFY(profile->history().isEmpty()); // zoe's lines are not the guest's
    QCOMPARE(profile->history_label()->text(), QString::fromUtf8("—"));
}

void TestMainWindowAccount::pageEndsStayClearOfTheChrome_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("size");
    for (const QSize size : {QSize(900, 600), QSize(1280, 800)}) {
        for (const char *id : {"dashboard", "settings", "profile", "network", "information", "history"}) {
            const QString row = QStringLiteral("%1 at %2x%3").arg(id).arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(row)) << QString(id) << size;
        }
    }
}

// Scrolled to its end, a page's last card shows above the floating bar and chip.
void TestMainWindowAccount::pageEndsStayClearOfTheChrome()
{
    QFETCH(QString, page);
    QFETCH(QSize, size);
    m_config->update({{"window_width", size.width()}, {"window_height", size.height()}});
    MainWindow w(m_config.get(), m_session.get());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.switch_page(page);
    QTest::qWait(200);
    QWidget *shown = w.page(page);
    shown->layout()->activate();
    const int chromeTop = std::min(w.bottom_nav()->y(), w.profile_chip()->y());
    int checked = 0;
    for (QScrollArea *scroll : shown->findChildren<QScrollArea *>()) {
        if (!scroll->isVisibleTo(&w) || !scroll->widget())
            continue;
        scroll->widget()->layout()->activate();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        int end = -1;
        for (QWidget *child : scroll->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(&w))
                end = std::max(end, child->mapTo(&w, QPoint(0, child->height())).y());
        }
        if (end < 0)
            continue;
        ++checked;
        QVERIFY2(end <= chromeTop, qPrintable(QString("%1: the end at %2, the chrome from %3").arg(page).arg(end).arg(chromeTop)));
    }
    QVERIFY(checked > 0);
}

void TestMainWindowAccount::languageChangeOffersRestartNow()
{
    QString program;
    QStringList arguments;
    program_restart::set_start_hook([&](const QString &file, const QStringList &args) {
        program = file;
        arguments = args;
        return true;
    });
    MainWindow w(m_config.get(), m_session.get());
    auto *settings = qobject_cast<SettingsPage *>(w.page("settings"));
    w.switch_page("settings");
    settings->language_combo()->setCurrentIndex(settings->language_combo()->findData("de"));
    NotificationBanner *toast = nullptr;
    for (NotificationBanner *banner : w.notifications()->banners()) {
        if (banner->action_button() && banner->action_button()->isVisibleTo(banner))
            toast = banner;
    }
    QVERIFY(toast);
    // In the language just chosen, with a close button beside the action.
    const QHash<QString, QString> german = i18n::STRINGS.value("de");
    QCOMPARE(toast->message(), german.value("language_restart"));
    QCOMPARE(toast->action_button()->text(), german.value("restart_now"));
    QVERIFY(toast->close_button());
    QVERIFY(program.isEmpty());

    toast->action_button()->click();
    QTimer::singleShot(5000, qApp, &QCoreApplication::quit); // should the restart not quit
    QCoreApplication::exec();
    // The program starts again once this one has quit, on the page it left.
    QCOMPARE(program, QCoreApplication::applicationFilePath());
    const int resume = arguments.indexOf("--resume");
    QVERIFY2(resume >= 0 && arguments.value(resume + 1) == "settings", qPrintable(arguments.join(' ')));
}

QTEST_MAIN(TestMainWindowAccount)
#include "tst_main_window_account.moc"
