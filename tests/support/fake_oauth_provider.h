#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>

/// A stand-in OAuth provider on loopback with Discord's and Google's paths for
/// the authorization, token and user endpoints. The authorization endpoint
/// redirects the browser to the client's redirect_uri with what `callback`
/// says; the other two answer what the test sets and record what they received.
class FakeOAuthProvider final : public QObject
{
    Q_OBJECT

public:
    enum class Callback { Code, Deny, DenyWithoutDescription, WrongState, NoState, NoCode, EmptyCode, TwoCodes };

    FakeOAuthProvider();
    QUrl base() const { return m_base; }

    Callback callback = Callback::Code;
    QString code = QStringLiteral("code-4711");
    QString error = QStringLiteral("access_denied"); // what Deny sends
    QString error_description = QStringLiteral("The+resource+owner+denied+the+request"); // sent as is: "+" is a space
    int token_status = 200;
    QByteArray token_body = R"({"access_token": "token-abc", "token_type": "Bearer"})";
    int user_status = 200;
    QByteArray user_body;

    // What arrived.
    QByteArray authorize_query; // as sent, still encoded
    int token_requests = 0;
    QByteArray token_form;
    QByteArray token_content_type;
    QByteArray token_user_agent;
    int user_requests = 0;
    QByteArray user_authorization;
    QByteArray user_agent;

private:
    QHttpServerResponse authorize(const QHttpServerRequest &request);
    QHttpServerResponse token(const QHttpServerRequest &request);
    QHttpServerResponse user(const QHttpServerRequest &request);

    QHttpServer m_server;
    QUrl m_base;
};
