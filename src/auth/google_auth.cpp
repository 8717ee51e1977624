#include "auth/google_auth.h"

#include "auth/oauth_run.h"
#include "auth/sign_in_pages.h"
#include "core/logger.h"

const QString GoogleAuth::REDIRECT = QStringLiteral("http://127.0.0.1:8766/callback");
const QString GoogleAuth::SCOPES = QStringLiteral("openid email profile");
const QByteArray GoogleAuth::UA = QByteArrayLiteral("ZedodiVodorurov/1.1");

namespace {

Logger &google_log() { return get_logger(QStringLiteral("GoogleAuth")); }

class GoogleRun final : public OAuthRun
{
public:
    GoogleRun(const GoogleAuth &auth, const OAuthOptions &options, GoogleAuth::SuccessCallback on_ok,
              GoogleAuth::ErrorCallback on_err)
        : OAuthRun(options, auth.port, auth.redirect_uri, std::move(on_err)),
          m_client_id(auth.client_id), m_client_secret(auth.client_secret), m_on_ok(std::move(on_ok))
    {
        keep_secret(m_client_secret);
    }

protected:
    Logger &log() const override { return google_log(); }
    QString failure_title() const override { return QStringLiteral("Google OAuth failed"); }

    QUrl authorization_url() const override
    {
        const QString base = endpoint(m_options.authorize_base, QStringLiteral("https://accounts.google.com"),
                                      QStringLiteral("/o/oauth2/v2/auth"));
        const QByteArray query = oauth::form_encode({
            {QStringLiteral("client_id"), m_client_id},
            {QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("redirect_uri"), m_redirect_uri},
            {QStringLiteral("scope"), GoogleAuth::SCOPES},
            {QStringLiteral("state"), m_state},
            {QStringLiteral("code_challenge"), m_challenge},
            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
            {QStringLiteral("access_type"), QStringLiteral("offline")},
            {QStringLiteral("prompt"), QStringLiteral("consent")},
        });
        return QUrl::fromEncoded(base.toUtf8() + '?' + query);
    }

    CallbackRules callback_rules() const override
    {
        static const QString wait = QString(sign_in_pages::WAIT_HTML).replace(QStringLiteral("Discord"), QStringLiteral("Google"));
        return {wait};
    }

    QString provider_name() const override { return QStringLiteral("Google"); }
    QString timeout_message() const override { return QStringLiteral("Login timed out"); }

    QUrl token_url() const override
    {
        return QUrl(endpoint(m_options.token_base, QStringLiteral("https://oauth2.googleapis.com"), QStringLiteral("/token")));
    }

    oauth::FormFields token_form(const QString &code) const override
    {
        oauth::FormFields form{
            {QStringLiteral("client_id"), m_client_id},
            {QStringLiteral("code"), code},
            {QStringLiteral("code_verifier"), m_verifier},
            {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
            {QStringLiteral("redirect_uri"), m_redirect_uri},
        };
        if (!m_client_secret.isEmpty())
            form.append({QStringLiteral("client_secret"), m_client_secret});
        return form;
    }

    QByteArray user_agent() const override { return GoogleAuth::UA; }

    QString token_status_message(const HttpResult &result) const override
    {
        return QStringLiteral("HTTP Error %1: %2").arg(result.status).arg(result.reason);
    }

    QString no_token_message() const override { return QStringLiteral("No access token from Google"); }

    QUrl user_url() const override
    {
        return QUrl(endpoint(m_options.user_base, QStringLiteral("https://www.googleapis.com"), QStringLiteral("/oauth2/v3/userinfo")));
    }

    void profile_received(const QJsonObject &profile, const QString &access_token) override
    {
        const QVariantMap info = profile.toVariantMap();
        GoogleUser user;
        user.id = info.value(QStringLiteral("sub")).toString();
        const QString email = info.value(QStringLiteral("email")).toString();
        user.username = email.isEmpty() ? QStringLiteral("user") : email.section(QLatin1Char('@'), 0, 0);
        const QVariant name = info.value(QStringLiteral("name"));
        if (name.isValid() && !name.isNull())
            user.global_name = name.toString();
        const QVariant picture = info.value(QStringLiteral("picture"));
        if (picture.isValid() && !picture.isNull())
            user.avatar = picture.toString();
        user.access_token = access_token;
        succeed([this, &user] { m_on_ok(user); });
    }

private:
    const QString m_client_id;
    const QString m_client_secret;
    const GoogleAuth::SuccessCallback m_on_ok;
};

} // namespace

GoogleAuth::GoogleAuth(const QString &client_id_, const QString &client_secret_, OAuthOptions options)
    : OAuthClient(client_id_, client_secret_, options.port ? options.port : PORT, options)
{
}

QPair<QString, QString> GoogleAuth::pkce()
{
    return oauth::make_pkce();
}

void GoogleAuth::login(SuccessCallback on_ok, ErrorCallback on_err)
{
    if (!is_configured()) {
        if (on_err) {
            on_err(QStringLiteral("Google Client ID not set.\n"
                                  "Add google_client_id (and google_client_secret) to config/settings.json\n"
                                  "Redirect URI: ") + redirect_uri);
        }
        return;
    }
    start(new GoogleRun(*this, options(), std::move(on_ok), std::move(on_err)));
}
