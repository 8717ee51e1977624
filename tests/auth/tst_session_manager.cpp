#include "auth/discord_user.h"
#include "auth/local_user.h"
#include "auth/session_manager.h"
#include "core/logger.h"
#include "support/test_root.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestSessionManager final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        initialize_logging();
    }
    void cleanup() { m_root.reset(); }

    void restoresByProvider_data();
    void restoresByProvider();
    void unusableFilesGiveNoUser_data();
    void unusableFilesGiveNoUser();
    void saveWritesTheFixedFormatWithoutToken();
    void failedSaveKeepsTheUserInMemory();
    void clearForgetsAndDeletes();

private:
    QString sessionPath() const { return m_root->file("config/session.json"); }
    void writeSession(const QByteArray &bytes) const
    {
        QDir().mkpath(m_root->file("config"));
        QFile f(sessionPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readSession() const
    {
        QFile f(sessionPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray logText() const
    {
        QFile f(get_log_path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TestRoot> m_root;
};

void TestSessionManager::restoresByProvider_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<bool>("hasAvatarUrl");
    QTest::newRow("google, defaults filled")
        << QByteArray(R"({"user": {"id": "42", "username": "ann", "provider": "google"}})") << "google" << "42" << "ann" << false;
    QTest::newRow("local has no picture")
        << QByteArray(R"({"user": {"id": "local", "username": "bo", "global_name": "Bo", "avatar": "x", "provider": "local"}})")
        << "local" << "local" << "Bo" << false;
    QTest::newRow("no provider is discord")
        << QByteArray(R"({"user": {"id": 42, "username": "cy"}})") << "discord" << "42" << "cy" << true;
    QTest::newRow("unknown provider is discord")
        << QByteArray(R"({"user": {"id": "9", "username": "di", "provider": "github"}})") << "discord" << "9" << "di" << true;
}

void TestSessionManager::restoresByProvider()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, provider);
    QFETCH(QString, id);
    QFETCH(QString, displayName);
    QFETCH(bool, hasAvatarUrl);
    writeSession(file);
    SessionManager session;
    QVERIFY(session.is_logged_in());
    const UserPtr user = session.user();
    QCOMPARE(user->provider, provider);
    QCOMPARE(user->id, id);
    QCOMPARE(user->display_name(), displayName);
    QCOMPARE(user->discriminator, QString("0"));
    QCOMPARE(bool(user->avatar_url()), hasAvatarUrl);
    QVERIFY(logText().contains("Session restored for " + displayName.toUtf8()));

    // Saving again writes the kind's own provider.
    session.save(user);
    QVERIFY(readSession().contains("\"provider\": \"" + provider.toUtf8() + "\""));
}

void TestSessionManager::unusableFilesGiveNoUser_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("warns");
    QTest::newRow("empty object") << QByteArray(R"({"user": {}})") << false;
    QTest::newRow("null") << QByteArray(R"({"user": null})") << false;
    QTest::newRow("no user key") << QByteArray(R"({"other": 1})") << false;
    QTest::newRow("zero") << QByteArray(R"({"user": 0})") << false;
    QTest::newRow("number") << QByteArray(R"({"user": 5})") << true;
    QTest::newRow("truncated") << QByteArray(R"({"user": {"id": "4)") << true;
    QTest::newRow("top level array") << QByteArray("[1]") << true;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("100,000 levels deep") << "{\"user\": {\"id\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}}"
                                         << true;
    QTest::newRow("deep inside a field") << "{\"user\": {\"id\": \"1\", \"avatar\": " + QByteArray(70, '[')
                                                + QByteArray(70, ']') + "}}"
                                         << true;
}

void TestSessionManager::unusableFilesGiveNoUser()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, warns);
    writeSession(file);
    SessionManager session;
    QVERIFY(!session.is_logged_in());
    QCOMPARE(logText().contains("Could not load session: "), warns);
    QCOMPARE(readSession(), file);
}

void TestSessionManager::saveWritesTheFixedFormatWithoutToken()
{
    SessionManager session;
    QVERIFY(!session.is_logged_in());
    QVERIFY(!QFile::exists(sessionPath()));
    auto user = std::make_shared<DiscordUser>();
    user->id = "80351110224678912";
    user->username = "zoe";
    user->global_name = QString::fromUtf8("Zoë 🎮");
    user->access_token = "secret-token";
    session.save(user);
    QCOMPARE(readSession(), QByteArray("{\n"
                                       "  \"user\": {\n"
                                       "    \"id\": \"80351110224678912\",\n"
                                       "    \"username\": \"zoe\",\n"
                                       "    \"discriminator\": \"0\",\n"
                                       "    \"global_name\": \"Zo\\u00eb \\ud83c\\udfae\",\n"
                                       "    \"avatar\": null,\n"
                                       "    \"access_token\": \"\",\n"
                                       "    \"provider\": \"discord\"\n"
                                       "  }\n"
                                       "}"));
    QCOMPARE(session.user()->access_token, QString("secret-token")); // memory keeps it for this run

    SessionManager again;
    QCOMPARE(again.user()->display_name(), QString::fromUtf8("Zoë 🎮"));
    QCOMPARE(again.user()->access_token, QString());

    // A token found in an older file is read but not written back.
    writeSession(R"({"user": {"id": "1", "access_token": "old-token", "provider": "local"}})");
    SessionManager old;
    QCOMPARE(old.user()->access_token, QString("old-token"));
    old.save(old.user());
    QVERIFY(!readSession().contains("old-token"));
    QVERIFY(readSession().contains("\"avatar\": null"));
}

void TestSessionManager::failedSaveKeepsTheUserInMemory()
{
    // config is a file, so the folder cannot be made.
    QFile blocker(m_root->file("config"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SessionManager session;
    session.save(std::make_shared<LocalUser>("ann"));
    QVERIFY(session.is_logged_in());
    QCOMPARE(session.user()->display_name(), QString("ann"));
    QVERIFY(logText().contains("Could not save session: "));

}

void TestSessionManager::clearForgetsAndDeletes()
{
    SessionManager session;
    session.clear(); // no file: nothing happens, nothing is said
    QVERIFY(!session.is_logged_in());
    QVERIFY(!logText().contains("session"));
    session.save(std::make_shared<LocalUser>("ann"));
    QVERIFY(QFile::exists(sessionPath()));
    session.clear();
    QVERIFY(!session.is_logged_in());
    QVERIFY(!QFile::exists(sessionPath()));
}

QTEST_GUILESS_MAIN(TestSessionManager)
#include "tst_session_manager.moc"
