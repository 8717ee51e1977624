#include "auth/google_auth.h"
#include "auth/sign_in_pages.h"
#include "core/logger.h"
#include "support/fake_oauth_provider.h"
#include "support/oauth_test_helpers.h"
#include "support/stand_in_browser.h"
#include "support/test_root.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

using Callback = FakeOAuthProvider::Callback;

class TestGoogleAuth final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void notConfiguredFailsAtOnce();
    void signInMapsTheUserinfo_data();
    void signInMapsTheUserinfo();
    void failuresEndWithTheirMessage_data();
    void failuresEndWithTheirMessage();
    void onlyTheCallbackPathCounts();

private:
    OAuthOptions options(StandInBrowser &browser) const
    {
        OAuthOptions o;
        o.authorize_base = o.token_base = o.user_base = m_provider->base();
        o.open_browser = browser.opener();
        o.port = m_port;
        o.max_polls = 600;
        o.poll_interval_ms = 50;
        return o;
    }

    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<FakeOAuthProvider> m_provider;
    quint16 m_port = 0;
};

void TestGoogleAuth::init()
{
    m_root = std::make_unique<TestRoot>();
    initialize_logging();
    m_provider = std::make_unique<FakeOAuthProvider>();
    m_provider->user_body = R"({"sub": "1099", "email": "ann@example.org", "name": "Ann B", "picture": "https://p/x.png"})";
    m_port = free_port();
}

void TestGoogleAuth::cleanup()
{
    m_provider.reset();
    m_root.reset();
}

void TestGoogleAuth::notConfiguredFailsAtOnce()
{
    QCOMPARE(GoogleAuth("x").redirect_uri, QString("http://127.0.0.1:8766/callback"));
    StandInBrowser browser;
    GoogleAuth auth("  ", "", options(browser));
    Outcome<GoogleUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QCOMPARE(outcome.calls, 1);
    QCOMPARE(outcome.error, QString("Google Client ID not set.\n"
                                    "Add google_client_id (and google_client_secret) to config/settings.json\n"
                                    "Redirect URI: http://127.0.0.1:%1/callback").arg(m_port));
    QVERIFY(browser.opened.isEmpty());
}

void TestGoogleAuth::signInMapsTheUserinfo_data()
{
    QTest::addColumn<QByteArray>("userinfo");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("avatarUrl");
    QTest::newRow("full profile, secret sent")
        << QByteArray(R"({"sub": "1099", "email": "ann@example.org", "name": "Ann B", "picture": "https://p/x.png"})")
        << "sec" << "1099" << "ann" << "Ann B" << "https://p/x.png";
    QTest::newRow("no e-mail, no name; spaces send no secret")
        << QByteArray(R"({"sub": 77})") << "   " << "77" << "user" << "user" << "<absent>";
    QTest::newRow("no sub") << QByteArray(R"({"email": "bo@x"})") << "" << "" << "bo" << "bo" << "<absent>";
}

void TestGoogleAuth::signInMapsTheUserinfo()
{
    QFETCH(QByteArray, userinfo);
    QFETCH(QString, secret);
    QFETCH(QString, id);
    QFETCH(QString, username);
    QFETCH(QString, displayName);
    QFETCH(QString, avatarUrl);
    m_provider->user_body = userinfo;
    StandInBrowser browser;
    GoogleAuth auth("cid.apps", secret, options(browser));
    Outcome<GoogleUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QTRY_VERIFY(outcome.calls > 0);
    QVERIFY2(outcome.user, qPrintable(outcome.error));
    QCOMPARE(outcome.user->id, id);
    QCOMPARE(outcome.user->username, username);
    QCOMPARE(outcome.user->display_name(), displayName);
    QCOMPARE(outcome.user->avatar_url().value_or("<absent>"), avatarUrl);
    QCOMPARE(outcome.user->discriminator, QString("0"));
    QCOMPARE(outcome.user->access_token, QString("token-abc"));
    QCOMPARE(outcome.user->provider, QString("google"));

    const QString redirect = QString("http%3A%2F%2F127\\.0\\.0\\.1%3A%1%2Fcallback").arg(m_port);
    QVERIFY2(QRegularExpression("^client_id=cid\\.apps&response_type=code&redirect_uri=" + redirect
                                + "&scope=openid\\+email\\+profile&state=[A-Za-z0-9_-]{22}&code_challenge=[A-Za-z0-9_-]{43}"
                                  "&code_challenge_method=S256&access_type=offline&prompt=consent$")
                 .match(QString::fromLatin1(m_provider->authorize_query))
                 .hasMatch(),
             m_provider->authorize_query.constData());
    const QString tail = secret.trimmed().isEmpty() ? QString() : "&client_secret=" + secret;
    QVERIFY2(QRegularExpression("^client_id=cid\\.apps&code=code-4711&code_verifier=[A-Za-z0-9_-]{86}"
                                "&grant_type=authorization_code&redirect_uri=" + redirect + tail + "$")
                 .match(QString::fromLatin1(m_provider->token_form))
                 .hasMatch(),
             m_provider->token_form.constData());
    QCOMPARE(m_provider->token_user_agent, GoogleAuth::UA);
    QCOMPARE(m_provider->user_authorization, QByteArray("Bearer token-abc"));
    QCOMPARE(m_provider->user_agent, GoogleAuth::UA);

    QTRY_VERIFY(browser.page_arrived);
    QVERIFY(browser.final_page.contains("Completing Google login"));
    QCOMPARE(browser.opened.size(), 1); // no success page file
    QVERIFY(port_is_free(m_port));
}

void TestGoogleAuth::failuresEndWithTheirMessage_data()
{
    QTest::addColumn<int>("callback");
    QTest::addColumn<int>("tokenStatus");
    QTest::addColumn<QByteArray>("tokenBody");
    QTest::addColumn<int>("userStatus");
    QTest::addColumn<QString>("message");
    const QByteArray ok = R"({"access_token": "token-abc"})";
    QTest::newRow("denied") << int(Callback::Deny) << 200 << ok << 200 << "Sign-in was cancelled in the browser.";
    QTest::newRow("neither code nor error") << int(Callback::NoCode) << 200 << ok << 200
        << "Google sent the browser back without a sign-in code; please try again.";
    QTest::newRow("token 401 with body") << int(Callback::Code) << 401 << QByteArray("{}") << 200 << "HTTP Error 401: Unauthorized";
    QTest::newRow("token 500 without body") << int(Callback::Code) << 500 << QByteArray() << 200 << "HTTP Error 500: Internal Server Error";
    QTest::newRow("no token") << int(Callback::Code) << 200 << QByteArray("{}") << 200 << "No access token from Google";
    QTest::newRow("userinfo 403") << int(Callback::Code) << 200 << ok << 403 << "HTTP Error 403: Forbidden";
}

void TestGoogleAuth::failuresEndWithTheirMessage()
{
    QFETCH(int, callback);
    QFETCH(int, tokenStatus);
    QFETCH(QByteArray, tokenBody);
    QFETCH(int, userStatus);
    QFETCH(QString, message);
    m_provider->callback = Callback(callback);
    m_provider->token_status = tokenStatus;
    m_provider->token_body = tokenBody;
    m_provider->user_status = userStatus;
    StandInBrowser browser;
    GoogleAuth auth("cid", "", options(browser));
    Outcome<GoogleUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QTRY_VERIFY(outcome.calls > 0);
    QCOMPARE(outcome.error, message);
    QFile log(get_log_path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Google OAuth failed"));
}

void TestGoogleAuth::onlyTheCallbackPathCounts()
{
    StandInBrowser browser(false);
    OAuthOptions o = options(browser);
    o.max_polls = 6;
    GoogleAuth auth("cid", "", o);
    Outcome<GoogleUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QNetworkAccessManager network;
    QNetworkReply *favicon = network.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/favicon.ico").arg(m_port))));
    QTRY_VERIFY(favicon->isFinished());
    QCOMPARE(favicon->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    QTRY_VERIFY(outcome.calls > 0);
    QCOMPARE(outcome.error, QString("Login timed out"));
    delete favicon;
}

QTEST_GUILESS_MAIN(TestGoogleAuth)
#include "tst_google_auth.moc"
