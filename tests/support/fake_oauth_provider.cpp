#include "support/fake_oauth_provider.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

FakeOAuthProvider::FakeOAuthProvider()
{
    const auto authorize = [this](const QHttpServerRequest &r) { return this->authorize(r); };
    const auto token = [this](const QHttpServerRequest &r) { return this->token(r); };
    const auto user = [this](const QHttpServerRequest &r) { return this->user(r); };
    m_server.route(QStringLiteral("/api/oauth2/authorize"), authorize);
    m_server.route(QStringLiteral("/o/oauth2/v2/auth"), authorize);
    m_server.route(QStringLiteral("/api/oauth2/token"), token);
    m_server.route(QStringLiteral("/token"), token);
    m_server.route(QStringLiteral("/api/users/@me"), user);
    m_server.route(QStringLiteral("/oauth2/v3/userinfo"), user);
    const quint16 port = m_server.listen(QHostAddress::LocalHost, 0);
    m_base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

QHttpServerResponse FakeOAuthProvider::authorize(const QHttpServerRequest &request)
{
    authorize_query = request.url().query(QUrl::FullyEncoded).toUtf8();
    const QUrlQuery query(request.url());
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    QUrlQuery back;
    switch (callback) {
    case Callback::Code: back.addQueryItem("code", code); back.addQueryItem("state", state); break;
    case Callback::Deny:
        back.addQueryItem("error", error);
        back.addQueryItem("error_description", error_description);
        back.addQueryItem("state", state);
        break;
    case Callback::DenyWithoutDescription: back.addQueryItem("error", "access_denied"); back.addQueryItem("state", state); break;
    case Callback::WrongState: back.addQueryItem("code", code); back.addQueryItem("state", "not-the-state"); break;
    case Callback::NoState: back.addQueryItem("code", code); break;
    case Callback::NoCode: back.addQueryItem("state", state); break;
    case Callback::EmptyCode: back.addQueryItem("code", QString("")); back.addQueryItem("state", state); break;
    case Callback::TwoCodes:
        back.addQueryItem("code", code);
        back.addQueryItem("code", "second-code");
        back.addQueryItem("state", state);
        break;
    }
    QUrl target(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    target.setQuery(back);
    QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
    response.addHeader("Location", target.toEncoded());
    return response;
}

static QByteArray header(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QHttpServerResponse FakeOAuthProvider::token(const QHttpServerRequest &request)
{
    ++token_requests;
    token_form = request.body();
    token_content_type = header(request, "Content-Type");
    token_user_agent = header(request, "User-Agent");
    return QHttpServerResponse("application/json", token_body, QHttpServerResponse::StatusCode(token_status));
}

QHttpServerResponse FakeOAuthProvider::user(const QHttpServerRequest &request)
{
    ++user_requests;
    user_authorization = header(request, "Authorization");
    user_agent = header(request, "User-Agent");
    return QHttpServerResponse("application/json", user_body, QHttpServerResponse::StatusCode(user_status));
}
