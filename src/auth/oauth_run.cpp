#include "auth/oauth_run.h"

#include "auth/sign_in_pages.h"
#include "core/ignore_failure.h"
#include "core/logger.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

OAuthRun::OAuthRun(const OAuthOptions &options, quint16 port, const QString &redirect_uri, ErrorCallback on_error)
    : m_options(options), m_port(port), m_redirect_uri(redirect_uri), m_on_error(std::move(on_error))
{
    const auto [verifier, challenge] = oauth::make_pkce();
    m_verifier = verifier;
    m_challenge = challenge;
    m_state = oauth::random_urlsafe(16);
    keep_secret(m_verifier);

    m_poll.setInterval(m_options.poll_interval_ms);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (++m_polls >= m_options.max_polls)
            wait_over();
    });
}

QString OAuthRun::endpoint(const QUrl &base, const QString &fallbackBase, const QString &path)
{
    QString root = base.isEmpty() ? fallbackBase : base.toString(QUrl::FullyEncoded);
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + path;
}

void OAuthRun::start()
{
    m_listener = new CallbackListener([this](const CallbackListener::Request &r) { return handle(r); },
                                      m_options.listener, this);
    connect(m_listener, &CallbackListener::callback_answered, this, &OAuthRun::wait_over);

    // Bound before the browser opens, so a taken port fails at once.
    QString error;
    if (!m_listener->listen(m_port, &error)) {
        QTimer::singleShot(0, this, [this, error] { fail(error); });
        return;
    }
    m_waiting = true;
    open_browser(authorization_url());
    browser_opened();
    m_poll.start();
}

void OAuthRun::cancel()
{
    m_done = true;
    shut_down();
}

void OAuthRun::open_browser(const QUrl &url) const
{
    if (m_options.open_browser)
        m_options.open_browser(url);
}

CallbackListener::Response OAuthRun::handle(const CallbackListener::Request &request)
{
    if (request.method != "GET")
        return {501, {}, false};
    if (request.path != QLatin1String("/callback") || !m_waiting || m_code || m_error)
        return {404, {}, false};

    const CallbackRules rules = callback_rules();
    const oauth::FormFields query = oauth::form_decode(request.query);
    const auto state = oauth::first_value(query, QStringLiteral("state"));
    const auto error = oauth::first_value(query, QStringLiteral("error"));
    const auto description = oauth::first_value(query, QStringLiteral("error_description"));
    const auto code = oauth::first_value(query, QStringLiteral("code"));

    if (!state || *state != m_state) {
        // Not the redirect of the request this attempt sent (any web page can
        // point at the loopback address): answered, and the wait goes on.
        log().warning("Ignored a sign-in answer that does not belong to this attempt");
        progress(QStringLiteral("The sign-in answer did not match this attempt; still waiting."));
        return {400, sign_in_pages::STRAY_HTML.toUtf8(), false};
    }
    QString page = rules.wait_page;
    if (error) {
        log().warning("The provider answered the sign-in with error %s", *error);
        m_error = callback_failure(*error, description);
        page = sign_in_pages::CANCEL_HTML;
    } else if (code) {
        m_code = *code;
        keep_secret(*code);
    } else {
        m_error = provider_name() + QStringLiteral(" sent the browser back without a sign-in code; please try again.");
        page = sign_in_pages::CANCEL_HTML;
    }
    return {200, page.toUtf8(), true};
}

QString OAuthRun::callback_failure(const QString &error, const std::optional<QString> &description) const
{
    if (error == QLatin1String("access_denied"))
        return QStringLiteral("Sign-in was cancelled in the browser.");
    QString text = provider_name() + QStringLiteral(" could not complete the sign-in");
    const QString said = description ? description->simplified().left(200) : QString();
    return said.isEmpty() ? text + QLatin1Char('.') : text + QStringLiteral(": ") + said;
}

void OAuthRun::progress(const QString &message) const
{
    if (m_options.on_progress)
        m_options.on_progress(message);
}

void OAuthRun::wait_over()
{
    if (!m_waiting || m_done)
        return;
    m_waiting = false;
    m_poll.stop();
    m_listener->close();

    if (m_error) {
        fail(*m_error);
        return;
    }
    if (!m_code) {
        fail(timeout_message());
        return;
    }

    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(token_url());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("User-Agent", user_agent());
    QNetworkReply *reply = m_network->post(request, oauth::form_encode(token_form(*m_code)));
    request_json(reply, m_options.token_timeout_ms, QStringLiteral("Token request"),
                 [this](const HttpResult &result, const QJsonObject &json) { token_answered(result, json); });
}

void OAuthRun::token_answered(const HttpResult &result, const QJsonObject &json)
{
    if (result.status != 0 && (result.status < 200 || result.status >= 300)) {
        fail(token_status_message(result));
        return;
    }
    if (!result.failure.isEmpty()) {
        fail(result.failure);
        return;
    }
    const QString token = json.value(QStringLiteral("access_token")).toString();
    if (token.isEmpty()) {
        fail(no_token_message());
        return;
    }
    keep_secret(token);

    QNetworkRequest request(user_url());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("User-Agent", user_agent());
    request_json(m_network->get(request), m_options.profile_timeout_ms, QStringLiteral("Profile request"),
                 [this, token](const HttpResult &r, const QJsonObject &profile) {
                     if (r.status != 0 && (r.status < 200 || r.status >= 300))
                         fail(QStringLiteral("HTTP Error %1: %2").arg(r.status).arg(r.reason));
                     else if (!r.failure.isEmpty())
                         fail(r.failure);
                     else
                         profile_received(profile, token);
                 });
}

void OAuthRun::request_json(QNetworkReply *reply, int timeoutMs, const QString &what,
                            const std::function<void(const HttpResult &, const QJsonObject &)> &done)
{
    reply->setParent(this);
    // Like a socket time-out: the limit applies to each wait for data.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    auto timedOut = std::make_shared<bool>(false);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, timer, [timer, timeoutMs] { timer->start(timeoutMs); });
    connect(reply, &QNetworkReply::uploadProgress, timer, [timer, timeoutMs] { timer->start(timeoutMs); });
    timer->start(timeoutMs);

    connect(reply, &QNetworkReply::finished, this, [this, reply, what, timeoutMs, timedOut, done] {
        const bool wasTimeout = *timedOut;
        reply->deleteLater();
        if (m_done)
            return;
        HttpResult result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (reply->isOpen())
            result.body = reply->readAll();
        QJsonObject json;
        if (wasTimeout) {
            result.status = 0;
            result.failure = QStringLiteral("%1 timed out after %2 seconds").arg(what).arg(timeoutMs / 1000.0);
        } else if (result.status == 0) {
            result.failure = reply->errorString();
        } else if (result.status >= 200 && result.status < 300) {
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(result.body, &parseError);
            if (parseError.error != QJsonParseError::NoError)
                result.failure = QStringLiteral("%1: the answer is not JSON (%2)").arg(what, parseError.errorString());
            else if (!doc.isObject())
                result.failure = QStringLiteral("%1: the answer is not a JSON object").arg(what);
            else
                json = doc.object();
        }
        done(result, json);
    });
}

void OAuthRun::keep_secret(const QString &value)
{
    if (!value.isEmpty() && !m_secrets.contains(value))
        m_secrets.append(value);
}

QString OAuthRun::redact(const QString &text) const
{
    QString out = text;
    for (const QString &secret : m_secrets)
        out.replace(secret, QStringLiteral("[hidden]"));
    return out;
}

void OAuthRun::succeed(const std::function<void()> &deliver)
{
    if (m_done)
        return;
    m_done = true;
    shut_down();
    try {
        deliver();
    } catch (const std::exception &e) {
        const QString message = redact(QString::fromUtf8(e.what()));
        log().exception(message, failure_title().toUtf8().constData());
        if (m_on_error)
            m_on_error(message);
    }
    deleteLater();
}

void OAuthRun::fail(const QString &message)
{
    if (m_done)
        return;
    m_done = true;
    shut_down();
    const QString shown = redact(message);
    log().exception(shown, failure_title().toUtf8().constData());
    if (m_on_error)
        ignore_failure("a failing error report has nowhere left to go", [&] { m_on_error(shown); });
    deleteLater();
}

void OAuthRun::shut_down()
{
    m_waiting = false;
    m_poll.stop();
    if (m_listener)
        m_listener->close();
    if (m_network) {
        for (QNetworkReply *reply : findChildren<QNetworkReply *>())
            reply->abort();
    }
}
