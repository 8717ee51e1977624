#include "auth/google_user.h"
#include "auth/local_user.h"
#include "auth/session_manager.h"
#include "core/system/system_info.h"
#include "core/journal/change_journal.h"
#include "support/test_root.h"
#include "ui/pages/profile_page.h"
#include "ui/widgets/avatar_label.h"

#include <QLabel>
#include <QRegularExpression>
#include <QtTest>


namespace {

UserPtr google(const QString &name, const QString &username)
{
    auto user = std::make_shared<GoogleUser>();
    user->id = "g1";
    user->username = username;
    user->global_name = name;
    return user;
}

// A record without a provider and without a picture (a Discord record always
// has a picture address, and tests stay off the network).
UserPtr unnamedProvider(const QString &name, const QString &username)
{
    auto user = std::make_shared<GoogleUser>();
    user->provider.clear();
    user->username = username;
    if (!name.isEmpty())
        user->global_name = name;
    return user;
}

} // namespace

// The profile page: identity card from the session, and the run's history.
class TestProfilePage final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        m_session = std::make_unique<SessionManager>();
    }
    void cleanup()
    {
        m_session.reset();
        m_root.reset();
    }

    void guestWithoutUser();
    void identityFromTheUser_data();
    void identityFromTheUser();
    void historyKeepsTheNewest30();
    void detailsSayWhoAndWhat();
    void recentActionsComeFromTheJournal();
    void aGuestSeesNoneOfThePreviousUser_data();
    void aGuestSeesNoneOfThePreviousUser();

private:
    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<SessionManager> m_session;
};

void TestProfilePage::guestWithoutUser()
{
    for (SessionManager *session : {static_cast<SessionManager *>(nullptr), m_session.get()}) {
        ProfilePage page(session);
        QCOMPARE(page.name_label()->text(), QString("Guest"));
        QCOMPARE(page.handle_label()->text(), QString("Not signed in"));
        QCOMPARE(page.provider_label()->text(), QString("Sign in from the login screen to link an account."));
        QCOMPARE(page.avatar()->text(), QString("?"));
        QCOMPARE(page.avatar()->avatar_size(), 72);
        QCOMPARE(page.stats_label()->text(), QString("No tweaks applied this session yet."));
        QCOMPARE(page.history_label()->text(), QString("—"));
        QCOMPARE(page.details_label()->text(), QString("—"));
    }
}

void TestProfilePage::identityFromTheUser_data()
{
    QTest::addColumn<UserPtr>("user");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("letter");
    QTest::newRow("Google user") << google("Ann Lee", "ann.lee") << "Ann Lee" << "@ann.lee"
                                 << "Signed in with Google" << "A";
    QTest::newRow("no provider, punctuation first") << unnamedProvider("!!Bob", "bob") << "!!Bob" << "@bob"
                                                    << "Signed in with Discord" << "B";
    QTest::newRow("no letter or digit") << google("***", "") << "***" << "" << "Signed in with Google" << "?";
    QTest::newRow("local sign-in") << UserPtr(std::make_shared<LocalUser>("zoe@example.org")) << "zoe" << "@zoe"
                                   << "Signed in with Local" << "Z";
    QTest::newRow("empty username, no display name") << unnamedProvider("", "") << "" << "" << "Signed in with Discord"
                                                      << "?";
}

void TestProfilePage::identityFromTheUser()
{
    QFETCH(UserPtr, user);
    QFETCH(QString, name);
    QFETCH(QString, handle);
    QFETCH(QString, provider);
    QFETCH(QString, letter);
    ProfilePage page(m_session.get());
    m_session->set_user(user);
    page.refresh();
    QCOMPARE(page.name_label()->text(), name);
    QCOMPARE(page.handle_label()->text(), handle);
    QCOMPARE(page.provider_label()->text(), provider);
    QCOMPARE(page.avatar()->text(), letter);
    QVERIFY(!page.avatar()->downloading());
    m_session->set_user({});
    page.refresh();
    QCOMPARE(page.name_label()->text(), QString("Guest"));
}

void TestProfilePage::historyKeepsTheNewest30()
{
    ProfilePage page(m_session.get());
    for (int i = 1; i <= 31; ++i)
        page.add_history(QString("Applied %1 tweak(s)").arg(i));
    QCOMPARE(page.history().size(), 30);
    const QStringList lines = page.history_label()->text().split('\n');
    QCOMPARE(lines.size(), 30);
    QVERIFY(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\] Applied 31 tweak\(s\)$)").match(lines.first()).hasMatch());
    QVERIFY(lines.last().endsWith("] Applied 2 tweak(s)"));
    QVERIFY(!page.history_label()->text().contains("Applied 1 tweak(s)"));
    QCOMPARE(page.stats_label()->text(), QString("30 action(s) recorded this session."));
    QVERIFY(page.details_label()->text().endsWith("Actions this session: 30"));
}

void TestProfilePage::detailsSayWhoAndWhat()
{
    qputenv("TOVIK_SIM_ELEVATED", "1");
    ProfilePage page(m_session.get());
    page.add_history("Applied 3 tweak(s), 1 failed");
    QStringList lines = page.details_label()->text().split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QString("Signed in: No (guest)"));
    QCOMPARE(lines.at(1), QString("Privileges: Administrator"));
    // The Windows the dashboard names, marked as the simulated one off Windows.
    SystemInfo info;
    info.refresh_os();
    QVERIFY(info.windows_version.startsWith("Windows 11"));
    QCOMPARE(lines.at(2), "Platform: " + info.windows_version + (info.simulated() ? " (simulated machine)" : ""));
    QCOMPARE(lines.at(3), QString("Actions this session: 1"));
    qunsetenv("TOVIK_SIM_ELEVATED");
    m_session->set_user(google("Ann", "ann"));
    page.add_history("Applied 1 tweak(s)");
    lines = page.details_label()->text().split('\n');
    QCOMPARE(lines.at(0), QString("Signed in: Yes"));
    QCOMPARE(lines.at(1), QString("Privileges: Standard user"));
    QCOMPARE(page.stats_label()->text(), QString("1 action(s) recorded this session.")); // Ann's own, not the guest's
}

void TestProfilePage::recentActionsComeFromTheJournal()
{
    ChangeJournal journal(m_root->file("journal/journal.db"));
    const qint64 run = *journal.begin_run(RunKind::Quick, "Ann", {"a", "b", "c"});
    journal.finish_run(run, "3 applied, 0 failed");
    journal.begin_run(RunKind::Switch, "Ann", {"d"}); // still running
    journal.begin_run(RunKind::Batch, "guest", {"e"});
    m_session->set_user(google("Ann", "ann"));
    ProfilePage page(m_session.get());
    page.add_history("Applied 1 tweak(s)");
    page.set_journal(&journal);
    const QStringList lines = page.history_label()->text().split('\n');
    QCOMPARE(lines.size(), 2); // Ann's runs, not the guest's
    QVERIFY2(lines.at(0).endsWith("] switch of 1 tweak(s): unfinished"), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).endsWith("] quick of 3 tweak(s): 3 applied, 0 failed"), qPrintable(lines.at(1)));
}

// After a sign-out the guest's profile lists nothing of the user before.
void TestProfilePage::aGuestSeesNoneOfThePreviousUser_data()
{
    QTest::addColumn<bool>("withJournal");
    QTest::newRow("lines of this run") << false;
    QTest::newRow("runs in the journal") << true;
}

void TestProfilePage::aGuestSeesNoneOfThePreviousUser()
{
    QFETCH(bool, withJournal);
    ChangeJournal journal(m_root->file("journal/journal.db"));
    journal.begin_run(RunKind::Batch, "Ann", {"a"});
    m_session->set_user(google("Ann", "ann"));
    ProfilePage page(m_session.get());
    if (withJournal)
        page.set_journal(&journal);
    page.add_history("Applied 1 tweak(s)");
    QVERIFY(page.history_label()->text() != QString::fromUtf8("—"));
    m_session->set_user({});
    page.refresh();
    QCOMPARE(page.who(), QString("guest"));
    QCOMPARE(page.history_label()->text(), QString::fromUtf8("—"));
    QVERIFY(page.history().isEmpty());
    QCOMPARE(page.stats_label()->text(), QString("No tweaks applied this session yet."));
    page.add_history("Applied 2 tweak(s)"); // the guest's own count starts at one
    QCOMPARE(page.stats_label()->text(), QString("1 action(s) recorded this session."));
}

QTEST_MAIN(TestProfilePage)
#include "tst_profile_page.moc"
