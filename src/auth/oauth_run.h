#pragma once

#include "auth/callback_listener.h"
#include "auth/oauth_options.h"
#include "auth/oauth_support.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class Logger;
class QNetworkAccessManager;
class QNetworkReply;

/// One browser sign-in attempt: binds the loopback listener, opens the
/// authorization page, waits for the redirect, exchanges the code and fetches the
/// profile. Everything runs on the thread that started it, driven by its event
/// loop; exactly one of success or failure is reported, never from inside start().
/// A provider subclass supplies the addresses, texts and record.
class OAuthRun : public QObject
{
    Q_OBJECT

public:
    using ErrorCallback = std::function<void(const QString &)>;

    void start();
    /// Stops everything; no callback runs afterwards.
    void cancel();

protected:
    struct CallbackRules
    {
        QString wait_page;
    };
    struct HttpResult
    {
        int status = 0;
        QString reason;
        QByteArray body;
        QString failure; // set when no HTTP answer came (or the status was not 2xx)
    };

    OAuthRun(const OAuthOptions &options, quint16 port, const QString &redirect_uri, ErrorCallback on_error);

    virtual Logger &log() const = 0;
    virtual QString failure_title() const = 0; // the log line of every failed attempt
    virtual QUrl authorization_url() const = 0;
    virtual CallbackRules callback_rules() const = 0;
    virtual void browser_opened() {}
    /// "Discord", "Google": the provider as the user's messages name it.
    virtual QString provider_name() const = 0;
    virtual QString timeout_message() const = 0;
    virtual QUrl token_url() const = 0;
    virtual oauth::FormFields token_form(const QString &code) const = 0;
    virtual QByteArray user_agent() const = 0;
    virtual QString token_status_message(const HttpResult &result) const = 0;
    virtual QString no_token_message() const = 0;
    virtual QUrl user_url() const = 0;
    /// Builds the record and calls succeed().
    virtual void profile_received(const QJsonObject &profile, const QString &access_token) = 0;

    /// Reports success once; a failure thrown inside becomes the error report.
    void succeed(const std::function<void()> &deliver);
    void fail(const QString &message);
    /// Keeps value out of every message and log line of this attempt.
    void keep_secret(const QString &value);
    QString redact(const QString &text) const;
    void open_browser(const QUrl &url) const;

    static QString endpoint(const QUrl &base, const QString &fallbackBase, const QString &path);

    const OAuthOptions m_options;
    const quint16 m_port;
    const QString m_redirect_uri;
    QString m_state;
    QString m_verifier;
    QString m_challenge;

private:
    CallbackListener::Response handle(const CallbackListener::Request &request);
    /// The plain sentence for a callback that carried error (and perhaps a description).
    QString callback_failure(const QString &error, const std::optional<QString> &description) const;
    void progress(const QString &message) const;
    void wait_over();
    void request_json(QNetworkReply *reply, int timeoutMs, const QString &what,
                      const std::function<void(const HttpResult &, const QJsonObject &)> &done);
    void token_answered(const HttpResult &result, const QJsonObject &json);
    void shut_down();

    ErrorCallback m_on_error;
    CallbackListener *m_listener = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QTimer m_poll;
    int m_polls = 0;
    bool m_waiting = false;
    bool m_done = false;
    std::optional<QString> m_code;
    std::optional<QString> m_error;
    QStringList m_secrets;
};
