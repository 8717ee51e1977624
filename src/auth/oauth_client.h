#pragma once

#include "auth/oauth_options.h"

#include <QList>
#include <QPointer>
#include <QString>

class OAuthRun;

/// What every browser sign-in client holds: its credentials (trimmed), the
/// loopback port and redirect address, and the attempts still running, which
/// end without a callback when the client goes away.
class OAuthClient
{
public:
    OAuthClient(const OAuthClient &) = delete;
    OAuthClient &operator=(const OAuthClient &) = delete;

    const QString client_id;
    const QString client_secret;
    const quint16 port;
    const QString redirect_uri;

protected:
    OAuthClient(const QString &client_id, const QString &client_secret, quint16 port, OAuthOptions options);
    ~OAuthClient();

    const OAuthOptions &options() const { return m_options; }
    void start(OAuthRun *run);

private:
    OAuthOptions m_options;
    QList<QPointer<OAuthRun>> m_runs;
};
