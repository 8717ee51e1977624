#include "auth/discord_user.h"
#include "auth/google_user.h"
#include "auth/local_user.h"

#include <QtTest>

class TestUserRecords final : public QObject
{
    Q_OBJECT

private slots:
    void discordAvatarAddress_data();
    void discordAvatarAddress();
    void displayNameFallsBackToUsername();
    void toDictHasTheFixedKeysAndNoToken();
    void fromDictDefaults_data();
    void fromDictDefaults();
    void localUserFromTypedText_data();
    void localUserFromTypedText();
};

void TestUserRecords::discordAvatarAddress_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("discriminator");
    QTest::addColumn<QVariant>("avatar");
    QTest::addColumn<QString>("expected");
    const QString cdn = "https://cdn.discordapp.com";
    QTest::newRow("animated hash is gif") << "42" << "0" << QVariant("a_abc") << cdn + "/avatars/42/a_abc.gif?size=256";
    QTest::newRow("other hash is png") << "42" << "0" << QVariant("abc") << cdn + "/avatars/42/abc.png?size=256";
    // (id >> 22) % 6
    QTest::newRow("default from snowflake") << "175928847299117063" << "0" << QVariant() << cdn + "/embed/avatars/2.png";
    QTest::newRow("empty hash is no hash") << "80351110224678912" << "0" << QVariant("") << cdn + "/embed/avatars/5.png";
    QTest::newRow("largest 64-bit id") << "18446744073709551615" << "0" << QVariant() << cdn + "/embed/avatars/3.png";
    QTest::newRow("id beyond 64 bits uses discriminator") << "18446744073709551616" << "7" << QVariant() << cdn + "/embed/avatars/2.png";
    QTest::newRow("non-numeric id, discriminator 7") << "local" << "7" << QVariant() << cdn + "/embed/avatars/2.png";
    QTest::newRow("non-numeric id, empty discriminator") << "x" << "" << QVariant() << cdn + "/embed/avatars/0.png";
    QTest::newRow("non-numeric id and discriminator") << "x" << "abc" << QVariant() << cdn + "/embed/avatars/0.png";
}

void TestUserRecords::discordAvatarAddress()
{
    QFETCH(QString, id);
    QFETCH(QString, discriminator);
    QFETCH(QVariant, avatar);
    QFETCH(QString, expected);
    DiscordUser user;
    user.id = id;
    user.discriminator = discriminator;
    if (avatar.isValid())
        user.avatar = avatar.toString();
    QCOMPARE(user.avatar_url().value_or("<absent>"), expected);
}

void TestUserRecords::displayNameFallsBackToUsername()
{
    GoogleUser user;
    user.username = "ann";
    QCOMPARE(user.display_name(), QString("ann"));
    user.global_name = QString();
    QCOMPARE(user.display_name(), QString("ann"));
    user.global_name = "Ann B.";
    QCOMPARE(user.display_name(), QString("Ann B."));
}

void TestUserRecords::toDictHasTheFixedKeysAndNoToken()
{
    DiscordUser discord;
    discord.id = "1";
    discord.avatar = "hash";
    discord.access_token = "token";
    GoogleUser google;
    google.avatar = "https://pic";
    LocalUser local("ann@example.org");
    const QStringList keys{"id", "username", "discriminator", "global_name", "avatar", "access_token", "provider"};
    for (const UserRecord *user : std::initializer_list<const UserRecord *>{&discord, &google, &local}) {
        const UserRecord::Dict dict = user->to_dict();
        QStringList seen;
        for (const auto &pair : dict)
            seen << pair.first;
        QCOMPARE(seen, keys);
        QCOMPARE(dict[5].second.toString(), QString());
        QCOMPARE(dict[6].second.toString(), user->provider);
    }
    QCOMPARE(discord.to_dict()[4].second.toString(), QString("hash"));
    QCOMPARE(google.to_dict()[4].second.toString(), QString("https://pic"));
    QVERIFY(local.to_dict()[4].second.isNull());
    QCOMPARE(local.to_dict()[3].second.toString(), QString("ann"));
    QCOMPARE(google.avatar_url().value_or(""), QString("https://pic"));
    QVERIFY(!local.avatar_url());
}

void TestUserRecords::fromDictDefaults_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("discriminator");
    QTest::addColumn<bool>("hasGlobalName");
    QTest::addColumn<QString>("token");
    QTest::newRow("empty map") << QVariantMap{} << "" << "User" << "0" << false << "";
    QTest::newRow("numeric id, provider ignored")
        << QVariantMap{{"id", 42}, {"username", "ann"}, {"provider", "google"}} << "42" << "ann" << "0" << false << "";
    QTest::newRow("null names are absent")
        << QVariantMap{{"id", "7"}, {"global_name", QVariant()}, {"access_token", "t"}} << "7" << "User" << "0" << false << "t";
    QTest::newRow("all given")
        << QVariantMap{{"id", "7"}, {"username", "u"}, {"discriminator", "1234"}, {"global_name", "G"}} << "7" << "u" << "1234" << true << "";
}

void TestUserRecords::fromDictDefaults()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, id);
    QFETCH(QString, username);
    QFETCH(QString, discriminator);
    QFETCH(bool, hasGlobalName);
    QFETCH(QString, token);
    const DiscordUser d = DiscordUser::from_dict(map);
    const GoogleUser g = GoogleUser::from_dict(map);
    const LocalUser l = LocalUser::from_dict(map);
    for (const UserRecord *user : std::initializer_list<const UserRecord *>{&d, &g, &l}) {
        QCOMPARE(user->id, id);
        QCOMPARE(user->username, username);
        QCOMPARE(user->discriminator, discriminator);
        QCOMPARE(bool(user->global_name), hasGlobalName);
        QVERIFY(!user->avatar);
        QCOMPARE(user->access_token, token);
        QCOMPARE(user->email, QString());
    }
    QCOMPARE(d.provider, QString("discord"));
    QCOMPARE(g.provider, QString("google"));
    QCOMPARE(l.provider, QString("local"));
}

void TestUserRecords::localUserFromTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::newRow("e-mail address") << "ann@example.org" << "ann" << "ann@example.org";
    QTest::newRow("plain name") << "Ann Berg" << "Ann Berg" << "";
    QTest::newRow("starts with @") << "@home" << "" << "@home";
    QTest::newRow("two @") << "a@b@c" << "a" << "a@b@c";
}

void TestUserRecords::localUserFromTypedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, email);
    const LocalUser user(typed);
    QCOMPARE(user.id, QString("local"));
    QCOMPARE(user.username, name);
    QCOMPARE(user.global_name.value_or("<absent>"), name);
    QCOMPARE(user.display_name(), name);
    QCOMPARE(user.email, email);
    QCOMPARE(user.discriminator, QString("0"));
    QVERIFY(!user.avatar);
    QCOMPARE(user.access_token, QString());
}

QTEST_GUILESS_MAIN(TestUserRecords)
#include "tst_user_records.moc"
