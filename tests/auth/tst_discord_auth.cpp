#include "auth/discord_auth.h"
#include "auth/oauth_support.h"
#include "auth/sign_in_pages.h"
#include "core/logger.h"
#include "support/fake_oauth_provider.h"
#include "support/oauth_test_helpers.h"
#include "support/stand_in_browser.h"
#include "support/test_root.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <atomic>
#include <thread>
#include <QtTest>

using Callback = FakeOAuthProvider::Callback;

class TestDiscordAuth final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pkceMatchesTheS256Rule();
    void notConfiguredFailsAtOnce_data();
    void notConfiguredFailsAtOnce();
    void signInEndsInTheProfileRecord_data();
    void signInEndsInTheProfileRecord();
    void failuresEndWithTheirMessage_data();
    void failuresEndWithTheirMessage();
    void noCallbackTimesOut();
    void strayRequestsDoNotEndTheWait();
    void callbacksOfOtherAttemptsAreAnsweredAndTheWaitGoesOn();
    void providerErrorsAreSentencesAndLogLinesStayWhole();
    void takenPortFailsBeforeTheBrowserOpens();
    void tokenRequestTimesOut();
    void hostileClientsAreBoundedAndTheWaitGoesOn();
    void destroyingTheClientStopsTheRun();
    void secretsStayOutOfTheLog();

private:
    OAuthOptions options(StandInBrowser &browser) const
    {
        OAuthOptions o;
        o.authorize_base = o.token_base = o.user_base = m_provider->base();
        o.open_browser = browser.opener();
        o.success_dir = m_root->path();
        o.max_polls = 600;
        o.poll_interval_ms = 50;
        return o;
    }
    QByteArray logText() const
    {
        QFile f(get_log_path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<FakeOAuthProvider> m_provider;
    quint16 m_port = 0;
};

static const QByteArray PROFILE = R"({"id": "80351110224678912", "username": "nelly", "discriminator": "1337",
                                      "global_name": "Nelly <b>&</b>", "avatar": "a_8342729096ea3675442027381ff50dfe"})";

void TestDiscordAuth::init()
{
    m_root = std::make_unique<TestRoot>();
    initialize_logging();
    m_provider = std::make_unique<FakeOAuthProvider>();
    m_provider->user_body = PROFILE;
    m_port = free_port();
}

void TestDiscordAuth::cleanup()
{
    m_provider.reset();
    m_root.reset();
}

void TestDiscordAuth::pkceMatchesTheS256Rule()
{
    // The worked example of RFC 7636, appendix B.
    QCOMPARE(oauth::s256_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
             QString("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));

    const auto [verifier, challenge] = DiscordAuth::pkce();
    QVERIFY(QRegularExpression("^[A-Za-z0-9_-]{86}$").match(verifier).hasMatch());
    QCOMPARE(challenge.size(), 43);
    QCOMPARE(challenge, oauth::s256_challenge(verifier));
    QVERIFY(DiscordAuth::pkce().first != verifier);
}

void TestDiscordAuth::notConfiguredFailsAtOnce_data()
{
    QTest::addColumn<QString>("clientId");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces") << "   ";
    QTest::newRow("placeholder with spaces") << "  YOUR_DISCORD_CLIENT_ID \t";
}

void TestDiscordAuth::notConfiguredFailsAtOnce()
{
    QFETCH(QString, clientId);
    StandInBrowser browser;
    DiscordAuth auth(clientId, "", m_port, options(browser));
    QVERIFY(!auth.is_configured());
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QCOMPARE(outcome.calls, 1); // before login returned
    QVERIFY(outcome.error.startsWith("Discord Client ID is not configured.\n\n1. Open "));
    QVERIFY(outcome.error.contains(QString("3. OAuth2 → Redirects → Add: http://127.0.0.1:%1/callback\n").arg(m_port)));
    QVERIFY(outcome.error.endsWith("4. Copy Client ID (and Client Secret) into Settings"));
    QVERIFY(browser.opened.isEmpty());
    QVERIFY(port_is_free(m_port));
}

void TestDiscordAuth::signInEndsInTheProfileRecord_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<int>("callback");
    QTest::addColumn<QString>("formTail");
    QTest::newRow("with secret") << " s3cr&t " << int(Callback::Code) << "&code_verifier=([A-Za-z0-9_-]{86})&client_secret=s3cr%26t";
    QTest::newRow("secret of spaces sends none") << "   " << int(Callback::Code) << "&code_verifier=([A-Za-z0-9_-]{86})";
    QTest::newRow("first of two codes counts") << "" << int(Callback::TwoCodes) << "&code_verifier=([A-Za-z0-9_-]{86})";
}

void TestDiscordAuth::signInEndsInTheProfileRecord()
{
    QFETCH(QString, secret);
    QFETCH(int, callback);
    QFETCH(QString, formTail);
    m_provider->callback = Callback(callback);
    StandInBrowser browser;
    DiscordAuth auth("  1234567890  ", secret, m_port, options(browser));
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QCOMPARE(outcome.calls, 0);
    QTRY_VERIFY(outcome.calls > 0);
    QVERIFY2(outcome.user, qPrintable(outcome.error));

    const DiscordUser &user = *outcome.user;
    QCOMPARE(user.id, QString("80351110224678912"));
    QCOMPARE(user.username, QString("nelly"));
    QCOMPARE(user.discriminator, QString("1337"));
    QCOMPARE(user.display_name(), QString("Nelly <b>&</b>"));
    QCOMPARE(user.access_token, QString("token-abc"));
    QCOMPARE(user.provider, QString("discord"));

    // The authorization address, in its fixed order and encoding.
    const QByteArray query = m_provider->authorize_query;
    const QRegularExpression shape(QString("^client_id=1234567890&response_type=code"
                                           "&redirect_uri=http%3A%2F%2F127\\.0\\.0\\.1%3A%1%2Fcallback"
                                           "&scope=identify&state=([A-Za-z0-9_-]{22})&code_challenge=([A-Za-z0-9_-]{43})"
                                           "&code_challenge_method=S256&prompt=consent$").arg(m_port));
    const QRegularExpressionMatch m = shape.match(QString::fromLatin1(query));
    QVERIFY2(m.hasMatch(), query.constData());

    // The token request proves the verifier that belongs to the challenge.
    const QString form = QString::fromLatin1(m_provider->token_form);
    const QRegularExpression formShape(QString("^client_id=1234567890&grant_type=authorization_code&code=code-4711"
                                               "&redirect_uri=http%3A%2F%2F127\\.0\\.0\\.1%3A%1%2Fcallback")
                                           .arg(m_port)
                                       + formTail + "$");
    const QRegularExpressionMatch fm = formShape.match(form);
    QVERIFY2(fm.hasMatch(), qPrintable(form));
    QCOMPARE(oauth::s256_challenge(fm.captured(1)), m.captured(2));
    QCOMPARE(m_provider->token_content_type, QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(m_provider->token_user_agent, DiscordAuth::USER_AGENT);
    QCOMPARE(m_provider->user_authorization, QByteArray("Bearer token-abc"));
    QCOMPARE(m_provider->user_agent, DiscordAuth::USER_AGENT);

    // The browser saw the waiting page, then was sent to the filled success page.
    QTRY_VERIFY(browser.page_arrived);
    QCOMPARE(browser.final_status, 200);
    QCOMPARE(browser.final_page, sign_in_pages::WAIT_HTML.toUtf8());
    QCOMPARE(browser.opened.size(), 2);
    const QString successPath = QDir(m_root->path()).filePath("toviks_discord_success.html");
    QCOMPARE(browser.opened.last(), QUrl::fromLocalFile(successPath));
    QFile page(successPath);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    QVERIFY(html.contains(">Nelly &lt;b&gt;&amp;&lt;/b&gt;<"));
    QVERIFY(html.contains(">@nelly<"));
    QVERIFY(html.contains("src=\"https://cdn.discordapp.com/avatars/80351110224678912/a_8342729096ea3675442027381ff50dfe.gif?size=256\""));

    QTest::qWait(20);
    QCOMPARE(outcome.calls, 1);
    QVERIFY(port_is_free(m_port));
}

void TestDiscordAuth::failuresEndWithTheirMessage_data()
{
    QTest::addColumn<int>("callback");
    QTest::addColumn<int>("tokenStatus");
    QTest::addColumn<QByteArray>("tokenBody");
    QTest::addColumn<int>("userStatus");
    QTest::addColumn<QByteArray>("userBody");
    QTest::addColumn<QString>("message"); // exact, or start…end
    QTest::addColumn<bool>("cancelPage");
    QTest::addColumn<int>("tokenRequests");

    const QByteArray ok = R"({"access_token": "token-abc"})";
    const int code = int(Callback::Code);
    const QString noCode = "Discord sent the browser back without a sign-in code; please try again.";
    QTest::newRow("denied with description") << int(Callback::Deny) << 200 << ok << 200 << PROFILE
        << "Sign-in was cancelled in the browser." << true << 0;
    QTest::newRow("denied, code only") << int(Callback::DenyWithoutDescription) << 200 << ok << 200 << PROFILE
        << "Sign-in was cancelled in the browser." << true << 0;
    QTest::newRow("no code") << int(Callback::NoCode) << 200 << ok << 200 << PROFILE << noCode << true << 0;
    QTest::newRow("empty code counts as none") << int(Callback::EmptyCode) << 200 << ok << 200 << PROFILE
        << noCode << true << 0;
    QTest::newRow("401 without body shows the reason") << code << 401 << QByteArray() << 200 << PROFILE
        << QString("Discord rejected the token request (HTTP 401).\n\n"
                   "Most common fix: paste your Client Secret in Settings (Discord Developer Portal → OAuth2 → Client Secret).\n\n"
                   "Also verify redirect is exactly:\nhttp://127.0.0.1:%1/callback\n\nDetails: Unauthorized") << false << 1;
    QTest::newRow("403 with body shows the body") << code << 403 << QByteArray(R"({"error": "invalid_client"})") << 200 << PROFILE
        << "Discord rejected the token request (HTTP 403).\n\n…Details: {\"error\": \"invalid_client\"}" << false << 1;
    QTest::newRow("other status with body") << code << 500 << QByteArray("boom") << 200 << PROFILE
        << "Token exchange failed (500): boom" << false << 1;
    QTest::newRow("other status without body") << code << 400 << QByteArray() << 200 << PROFILE
        << "Token exchange failed (400): Bad Request" << false << 1;
    QTest::newRow("answer without token") << code << 200 << QByteArray(R"({"access_token": ""})") << 200 << PROFILE
        << "No access token received from Discord." << false << 1;
    QTest::newRow("token answer not JSON") << code << 200 << QByteArray("<html>") << 200 << PROFILE
        << "Token request: the answer is not JSON…" << false << 1;
    QTest::newRow("profile rejected") << code << 200 << ok << 401 << QByteArray()
        << "HTTP Error 401: Unauthorized" << false << 1;
    QTest::newRow("profile without id") << code << 200 << ok << 200 << QByteArray(R"({"username": "x"})")
        << "The Discord profile has no id." << false << 1;
}

void TestDiscordAuth::failuresEndWithTheirMessage()
{
    QFETCH(int, callback);
    QFETCH(int, tokenStatus);
    QFETCH(QByteArray, tokenBody);
    QFETCH(int, userStatus);
    QFETCH(QByteArray, userBody);
    QFETCH(QString, message);
    QFETCH(bool, cancelPage);
    QFETCH(int, tokenRequests);
    m_provider->callback = Callback(callback);
    m_provider->token_status = tokenStatus;
    m_provider->token_body = tokenBody;
    m_provider->user_status = userStatus;
    m_provider->user_body = userBody;

    StandInBrowser browser;
    DiscordAuth auth("1234567890", "", m_port, options(browser));
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QTRY_VERIFY(outcome.calls > 0);
    QVERIFY(!outcome.user);
    if (message.contains("%1"))
        message = message.arg(m_port);
    if (message.contains(QStringLiteral("…"))) {
        const QStringList parts = message.split(QStringLiteral("…"));
        QVERIFY2(outcome.error.startsWith(parts.first()), qPrintable(outcome.error));
        QVERIFY2(outcome.error.endsWith(parts.last()), qPrintable(outcome.error));
    } else {
        QCOMPARE(outcome.error, message);
    }
    QTRY_VERIFY(browser.page_arrived);
    QCOMPARE(browser.final_page, (cancelPage ? sign_in_pages::CANCEL_HTML : sign_in_pages::WAIT_HTML).toUtf8());
    QCOMPARE(m_provider->token_requests, tokenRequests);
    QCOMPARE(browser.opened.size(), 1); // no success page
    QVERIFY(logText().contains("Discord OAuth failed"));
    QVERIFY(port_is_free(m_port));
    QCOMPARE(outcome.calls, 1);
}

void TestDiscordAuth::noCallbackTimesOut()
{
    StandInBrowser browser(false);
    OAuthOptions o = options(browser);
    o.max_polls = 3;
    DiscordAuth auth("1234567890", "", m_port, o);
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QTRY_VERIFY(outcome.calls > 0);
    QCOMPARE(outcome.error, QString("Login timed out or was cancelled."));
    QCOMPARE(browser.opened.size(), 1);
    QVERIFY(port_is_free(m_port));
    QVERIFY(logText().contains("Opened Discord auth in browser"));
}

// Sends raw bytes to the listener and collects everything it answers. With
// write_all_first, like a simple client, the whole request is written before
// anything is read; "reset" when the listener cut the connection mid-write.
static QByteArray exchange(quint16 port, const QByteArray &request, bool write_all_first = false)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return "no connection";
    socket.write(request);
    socket.waitForBytesWritten(3000);
    while (write_all_first && socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForBytesWritten(3000);
    if (write_all_first && (socket.bytesToWrite() > 0 || socket.error() == QAbstractSocket::RemoteHostClosedError))
        return "reset";
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    return answer + socket.readAll();
}

// Blocking clients would stall the listener on this thread: run them beside it
// while this thread's event loop serves them.
template<typename Work>
static void run_beside(Work work)
{
    std::atomic<bool> done{false};
    std::thread client([&] {
        work();
        done = true;
    });
    QDeadlineTimer deadline(30000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    client.join();
}

void TestDiscordAuth::strayRequestsDoNotEndTheWait()
{
    StandInBrowser browser(false);
    DiscordAuth auth("1234567890", "", m_port, options(browser));
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QCOMPARE(browser.opened.size(), 1);

    QByteArray favicon, post;
    run_beside([&] {
        favicon = exchange(m_port, "GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n");
        post = exchange(m_port, "POST /callback?code=x HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
    });
    QVERIFY2(favicon.startsWith("HTTP/1.1 404 "), favicon.constData());
    QVERIFY2(post.startsWith("HTTP/1.1 501 "), post.constData());
    QCOMPARE(outcome.calls, 0);

    browser.follow_last();
    QTRY_VERIFY(outcome.calls > 0);
    QVERIFY2(outcome.user, qPrintable(outcome.error));
}

void TestDiscordAuth::callbacksOfOtherAttemptsAreAnsweredAndTheWaitGoesOn()
{
    // Any web page can make the browser call the loopback address: answers
    // without this attempt's state are turned away and the sign-in waits on.
    StandInBrowser browser(false);
    OAuthOptions o = options(browser);
    QStringList progress;
    o.on_progress = [&progress](const QString &message) { progress << message; };
    DiscordAuth auth("1234567890", "", m_port, o);
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());

    QList<QByteArray> answers;
    run_beside([&] {
        for (const QByteArray &query : {QByteArray("code=x&state=not-the-state"), QByteArray("code=x"),
                                        QByteArray("error=access_denied"), QByteArray("error=access_denied&state=")})
            answers << exchange(m_port, "GET /callback?" + query + " HTTP/1.1\r\nHost: x\r\n\r\n");
    });
    for (const QByteArray &answer : std::as_const(answers))
        QVERIFY2(answer.startsWith("HTTP/1.1 400 "), answer.left(40).constData());
    QCOMPARE(outcome.calls, 0);
    QCOMPARE(progress.size(), 4);
    QCOMPARE(progress.first(), QString("The sign-in answer did not match this attempt; still waiting."));
    QVERIFY(!port_is_free(m_port));

    browser.follow_last(); // the real redirect, with the right state
    QTRY_VERIFY(outcome.calls > 0);
    QVERIFY2(outcome.user, qPrintable(outcome.error));
    QCOMPARE(m_provider->token_requests, 1);
}

void TestDiscordAuth::providerErrorsAreSentencesAndLogLinesStayWhole()
{
    m_provider->callback = Callback::Deny;
    m_provider->error = "temporarily_unavailable";
    m_provider->error_description = QUrl::toPercentEncoding("Try later\n2030-01-01 00:00:00 | INFO     | Forged | line");
    StandInBrowser browser;
    DiscordAuth auth("1234567890", "", m_port, options(browser));
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QTRY_VERIFY(outcome.calls > 0);
    QCOMPARE(outcome.error, QString("Discord could not complete the sign-in: Try later 2030-01-01 00:00:00 | INFO | Forged | line"));
    for (const QByteArray &line : logText().split('\n'))
        QVERIFY2(!line.startsWith("2030-01-01"), line.constData());
    QVERIFY(logText().contains("error temporarily_unavailable"));
}

void TestDiscordAuth::takenPortFailsBeforeTheBrowserOpens()
{
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, m_port));
    StandInBrowser browser;
    DiscordAuth auth("1234567890", "", m_port, options(browser));
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QCOMPARE(outcome.calls, 0);
    QTRY_VERIFY(outcome.calls > 0);
    QTcpServer second;
    QVERIFY(!second.listen(QHostAddress::LocalHost, m_port));
    QCOMPARE(outcome.error, second.errorString());
    QVERIFY(browser.opened.isEmpty());
}

void TestDiscordAuth::tokenRequestTimesOut()
{
    QTcpServer blackHole; // accepts and never answers
    QVERIFY(blackHole.listen(QHostAddress::LocalHost, 0));
    StandInBrowser browser;
    OAuthOptions o = options(browser);
    o.token_base = QUrl(QString("http://127.0.0.1:%1").arg(blackHole.serverPort()));
    o.token_timeout_ms = 300;
    DiscordAuth auth("1234567890", "", m_port, o);
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QTRY_VERIFY(outcome.calls > 0);
    QCOMPARE(outcome.error, QString("Token request timed out after 0.3 seconds"));
}

void TestDiscordAuth::hostileClientsAreBoundedAndTheWaitGoesOn()
{
    StandInBrowser browser(false);
    OAuthOptions o = options(browser);
    o.listener.max_head_bytes = 2048;
    o.listener.max_connections = 4;
    o.listener.request_timeout_ms = 300;
    DiscordAuth auth("1234567890", "", m_port, o);
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());

    QByteArray oversized, huge, malformed, binary, silent;
    int closed = 0;
    run_beside([&] {
        oversized = exchange(m_port, "GET /callback?code=" + QByteArray(3000, 'a') + " HTTP/1.1\r\n\r\n");
        // Still writing long after the limit: the answer arrives all the same.
        huge = exchange(m_port, "GET /callback?code=" + QByteArray(10 * 1024 * 1024, 'a') + " HTTP/1.1\r\n\r\n", true);
        malformed = exchange(m_port, "GARBAGE\r\n\r\n");
        binary = exchange(m_port, QByteArray("\x16\x03\x01\x02\x00\x01\x00\n\n", 10));
        silent = exchange(m_port, "GET /callback?co"); // never finishes its request
        // A crowd of idle connections: beyond the limit the oldest are dropped,
        // the rest time out; every one ends.
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        for (int i = 0; i < 20; ++i) {
            crowd.push_back(std::make_unique<QTcpSocket>());
            crowd.back()->connectToHost(QHostAddress::LocalHost, m_port);
            crowd.back()->waitForConnected(1000);
        }
        for (auto &s : crowd) {
            while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(3000))
                s->readAll();
            closed += s->state() == QAbstractSocket::UnconnectedState ? 1 : 0;
        }
    });
    QVERIFY2(oversized.startsWith("HTTP/1.1 431 "), oversized.left(40).constData());
    QVERIFY2(huge.startsWith("HTTP/1.1 431 "), huge.left(40).constData());
    QVERIFY2(malformed.startsWith("HTTP/1.1 400 "), malformed.constData());
    QVERIFY2(binary.startsWith("HTTP/1.1 400 "), binary.constData());
    QVERIFY2(silent.startsWith("HTTP/1.1 408 "), silent.constData());
    QCOMPARE(closed, 20);
    QCOMPARE(outcome.calls, 0);

    browser.follow_last();
    QTRY_VERIFY(outcome.calls > 0);
    QVERIFY2(outcome.user, qPrintable(outcome.error));
}

void TestDiscordAuth::destroyingTheClientStopsTheRun()
{
    StandInBrowser browser(false);
    Outcome<DiscordUser> outcome;
    {
        DiscordAuth auth("1234567890", "", m_port, options(browser));
        auth.login(outcome.on_success(), outcome.on_error());
        QVERIFY(!port_is_free(m_port));
    }
    QTRY_VERIFY(port_is_free(m_port));
    browser.follow_last();
    QTRY_VERIFY(browser.page_arrived);
    QTest::qWait(100);
    QCOMPARE(outcome.calls, 0);
    QCOMPARE(m_provider->token_requests, 0);
}

void TestDiscordAuth::secretsStayOutOfTheLog()
{
    // A provider that echoes what it was sent in its error answer.
    m_provider->token_status = 401;
    m_provider->token_body = "invalid: code-4711 secret-sauce";
    StandInBrowser browser;
    DiscordAuth auth("1234567890", "secret-sauce", m_port, options(browser));
    Outcome<DiscordUser> outcome;
    auth.login(outcome.on_success(), outcome.on_error());
    QTRY_VERIFY(outcome.calls > 0);
    const QRegularExpressionMatch verifier =
        QRegularExpression("code_verifier=([A-Za-z0-9_-]{86})").match(QString::fromLatin1(m_provider->token_form));
    QVERIFY(verifier.hasMatch());

    const QByteArray log = logText();
    QVERIFY(log.contains("Token exchange failed 401"));
    for (const QByteArray &secret : {QByteArray("code-4711"), QByteArray("secret-sauce"), verifier.captured(1).toLatin1()}) {
        QVERIFY2(!log.contains(secret), secret.constData());
        QVERIFY2(!outcome.error.contains(QString::fromLatin1(secret)), secret.constData());
    }
    QDir dir(m_root->path());
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("secret-sauce"));
    }

    // Also for a full sign-in: the token itself never reaches the log.
    m_provider->token_status = 200;
    m_provider->token_body = R"({"access_token": "token-abc"})";
    Outcome<DiscordUser> second;
    auth.login(second.on_success(), second.on_error());
    QTRY_VERIFY(second.calls > 0);
    QVERIFY(second.user);
    QVERIFY(!logText().contains("token-abc"));
}

QTEST_GUILESS_MAIN(TestDiscordAuth)
#include "tst_discord_auth.moc"
