#include "auth/discord_auth.h"

#include "auth/oauth_run.h"
#include "auth/sign_in_pages.h"
#include "core/logger.h"

#include <QDir>
#include <QSaveFile>

const QString DiscordAuth::SCOPES = QStringLiteral("identify");
const QByteArray DiscordAuth::USER_AGENT = QByteArrayLiteral("ZedodiVodorurov/1.1 (Discord OAuth; desktop)");
const QString DiscordAuth::API_BASE = QStringLiteral("https://discord.com");

namespace {

Logger &discord_log() { return get_logger(QStringLiteral("DiscordAuth")); }

const QString PLACEHOLDER_ID = QStringLiteral("YOUR_DISCORD_CLIENT_ID");

class DiscordRun final : public OAuthRun
{
public:
    DiscordRun(const DiscordAuth &auth, const OAuthOptions &options, DiscordAuth::SuccessCallback on_success,
               DiscordAuth::ErrorCallback on_error)
        : OAuthRun(options, auth.port, auth.redirect_uri, std::move(on_error)),
          m_client_id(auth.client_id), m_client_secret(auth.client_secret), m_on_success(std::move(on_success))
    {
        keep_secret(m_client_secret);
    }

protected:
    Logger &log() const override { return discord_log(); }
    QString failure_title() const override { return QStringLiteral("Discord OAuth failed"); }

    QUrl authorization_url() const override
    {
        const QString base = endpoint(m_options.authorize_base, DiscordAuth::API_BASE, QStringLiteral("/api/oauth2/authorize"));
        const QByteArray query = oauth::form_encode({
            {QStringLiteral("client_id"), m_client_id},
            {QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("redirect_uri"), m_redirect_uri},
            {QStringLiteral("scope"), DiscordAuth::SCOPES},
            {QStringLiteral("state"), m_state},
            {QStringLiteral("code_challenge"), m_challenge},
            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
            {QStringLiteral("prompt"), QStringLiteral("consent")},
        });
        return QUrl::fromEncoded(base.toUtf8() + '?' + query);
    }

    CallbackRules callback_rules() const override
    {
        return {sign_in_pages::WAIT_HTML};
    }

    void browser_opened() override { discord_log().info("Opened Discord auth in browser"); }

    QString provider_name() const override { return QStringLiteral("Discord"); }
    QString timeout_message() const override { return QStringLiteral("Login timed out or was cancelled."); }

    QUrl token_url() const override
    {
        return QUrl(endpoint(m_options.token_base, DiscordAuth::API_BASE, QStringLiteral("/api/oauth2/token")));
    }

    oauth::FormFields token_form(const QString &code) const override
    {
        oauth::FormFields form{
            {QStringLiteral("client_id"), m_client_id},
            {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
            {QStringLiteral("code"), code},
            {QStringLiteral("redirect_uri"), m_redirect_uri},
            {QStringLiteral("code_verifier"), m_verifier},
        };
        if (!m_client_secret.isEmpty())
            form.append({QStringLiteral("client_secret"), m_client_secret});
        return form;
    }

    QByteArray user_agent() const override { return DiscordAuth::USER_AGENT; }

    QString token_status_message(const HttpResult &result) const override
    {
        const QString body = redact(QString::fromUtf8(result.body));
        discord_log().error("Token exchange failed %s: %s", result.status, body);
        const QString details = body.isEmpty() ? result.reason : body;
        if (result.status == 401 || result.status == 403) {
            return QStringLiteral("Discord rejected the token request (HTTP %1).\n\n"
                                  "Most common fix: paste your Client Secret in Settings "
                                  "(Discord Developer Portal → OAuth2 → Client Secret).\n\n"
                                  "Also verify redirect is exactly:\n%2\n\nDetails: %3")
                .arg(result.status)
                .arg(m_redirect_uri, details);
        }
        return QStringLiteral("Token exchange failed (%1): %2").arg(result.status).arg(details);
    }

    QString no_token_message() const override { return QStringLiteral("No access token received from Discord."); }

    QUrl user_url() const override
    {
        return QUrl(endpoint(m_options.user_base, DiscordAuth::API_BASE, QStringLiteral("/api/users/@me")));
    }

    void profile_received(const QJsonObject &profile, const QString &access_token) override
    {
        const QJsonValue id = profile.value(QStringLiteral("id"));
        if (id.isUndefined() || id.isNull()) {
            fail(QStringLiteral("The Discord profile has no id."));
            return;
        }
        QVariantMap map = profile.toVariantMap();
        map.insert(QStringLiteral("access_token"), access_token);
        DiscordUser user = DiscordUser::from_dict(map);
        write_success_page(user);
        succeed([this, &user] { m_on_success(user); });
    }

private:
    void write_success_page(const DiscordUser &user) const
    {
        const QString dir = m_options.success_dir.isEmpty() ? QDir::tempPath() : m_options.success_dir;
        const QString path = QDir(dir).filePath(QStringLiteral("toviks_discord_success.html"));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            discord_log().warning("Could not open success page: %s", file.errorString());
            return;
        }
        file.write(sign_in_pages::build_success_html(user.display_name(), user.username, user.avatar_url()).toUtf8());
        if (!file.commit()) {
            discord_log().warning("Could not open success page: %s", file.errorString());
            return;
        }
        open_browser(QUrl::fromLocalFile(path));
    }

    const QString m_client_id;
    const QString m_client_secret;
    const DiscordAuth::SuccessCallback m_on_success;
};

} // namespace

DiscordAuth::DiscordAuth(const QString &client_id_, const QString &client_secret_, quint16 port_, OAuthOptions options)
    : OAuthClient(client_id_, client_secret_, port_, std::move(options))
{
}

bool DiscordAuth::is_configured() const
{
    return !client_id.isEmpty() && client_id != PLACEHOLDER_ID;
}

QString DiscordAuth::not_configured_message(const QString &redirect_uri)
{
    return QStringLiteral("Discord Client ID is not configured.\n\n"
                          "1. Open https://discord.com/developers/applications\n"
                          "2. Create an application\n"
                          "3. OAuth2 → Redirects → Add: %1\n"
                          "4. Copy Client ID (and Client Secret) into Settings")
        .arg(redirect_uri);
}

QPair<QString, QString> DiscordAuth::pkce()
{
    return oauth::make_pkce();
}

void DiscordAuth::login(SuccessCallback on_success, ErrorCallback on_error)
{
    if (!is_configured()) {
        if (on_error)
            on_error(not_configured_message(redirect_uri));
        return;
    }
    start(new DiscordRun(*this, options(), std::move(on_success), std::move(on_error)));
}
