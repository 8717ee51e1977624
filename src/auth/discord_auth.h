#pragma once

#include "auth/discord_user.h"
#include "auth/oauth_client.h"

#include <QPair>
#include <QString>

#include <functional>

/// Discord sign-in: OAuth2 authorization code with PKCE (S256) through the
/// default browser and a loopback listener on 127.0.0.1:port/callback.
/// Runs on the calling thread's event loop; callbacks arrive there.
class DiscordAuth final : public OAuthClient
{
public:
    static constexpr quint16 DEFAULT_PORT = 8765;
    static const QString SCOPES;
    static const QByteArray USER_AGENT;
    static const QString API_BASE; // https://discord.com

    using SuccessCallback = std::function<void(const DiscordUser &)>;
    using ErrorCallback = std::function<void(const QString &)>;

    DiscordAuth(const QString &client_id, const QString &client_secret = {}, quint16 port = DEFAULT_PORT,
                OAuthOptions options = {});
    // Destroying the client stops a sign-in still running; its callbacks are not called.

    bool is_configured() const;

    /// Starts a sign-in and returns at once. Exactly one callback runs per call:
    /// on_error before this returns when the client is not configured, otherwise
    /// later from the event loop.
    void login(SuccessCallback on_success, ErrorCallback on_error);

    static QPair<QString, QString> pkce();
    static QString not_configured_message(const QString &redirect_uri);
};
