#pragma once

#include "auth/google_user.h"
#include "auth/oauth_client.h"

#include <QPair>
#include <QString>

#include <functional>

/// Google sign-in, the same design as DiscordAuth on the fixed port 8766
/// (OAuthOptions::port moves it for tests). No page of the program starts it.
class GoogleAuth final : public OAuthClient
{
public:
    static constexpr quint16 PORT = 8766;
    static const QString REDIRECT;
    static const QString SCOPES;
    static const QByteArray UA;

    using SuccessCallback = std::function<void(const GoogleUser &)>;
    using ErrorCallback = std::function<void(const QString &)>;

    GoogleAuth(const QString &client_id, const QString &client_secret = {}, OAuthOptions options = {});
    bool is_configured() const { return !client_id.isEmpty(); }
    void login(SuccessCallback on_ok, ErrorCallback on_err);

    static QPair<QString, QString> pkce();
};
