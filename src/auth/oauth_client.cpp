#include "auth/oauth_client.h"

#include "auth/oauth_run.h"

OAuthClient::OAuthClient(const QString &client_id_, const QString &client_secret_, quint16 port_, OAuthOptions options)
    : client_id(client_id_.trimmed()), client_secret(client_secret_.trimmed()), port(port_),
      redirect_uri(QStringLiteral("http://127.0.0.1:%1/callback").arg(port_)), m_options(std::move(options))
{
}

OAuthClient::~OAuthClient()
{
    for (const QPointer<OAuthRun> &run : std::as_const(m_runs)) {
        if (run) {
            run->cancel();
            run->deleteLater(); // it may be the caller of the callback that destroyed us
        }
    }
}

void OAuthClient::start(OAuthRun *run)
{
    m_runs.removeAll(QPointer<OAuthRun>());
    m_runs.append(run);
    run->start();
}
