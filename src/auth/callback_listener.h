#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

/// The loopback HTTP listener that receives a browser sign-in's redirect. One
/// request per connection, answered and closed. Hostile local clients are kept
/// within bounds: an oversized request head gets 431 (and what the client still
/// sends is read and dropped for a while, so the answer arrives before the
/// connection closes), a malformed one 400, a
/// client that does not finish its request in time is answered 408 and dropped,
/// and beyond max_connections the oldest unanswered connection is dropped.
class CallbackListener final : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QString path;     // decoded path, without the query
        QByteArray query; // raw query text after "?"
    };
    struct Response
    {
        int status = 200;
        QByteArray body;          // sent as text/html; charset=utf-8 when non-empty
        bool is_callback = false; // the request ended the wait
    };
    struct Limits
    {
        int max_head_bytes = 8192;
        int max_connections = 16;
        int request_timeout_ms = 10000;
    };
    using Handler = std::function<Response(const Request &)>;

    CallbackListener(Handler handler, Limits limits, QObject *parent = nullptr);
    ~CallbackListener() override;

    /// Binds 127.0.0.1:port; on failure answers false with the system's error text.
    bool listen(quint16 port, QString *error);
    /// Stops accepting and drops every connection not yet answered. Answers
    /// already written still reach their clients.
    void close();
    bool is_listening() const;

signals:
    /// A callback's answer has been fully written and its connection closed.
    void callback_answered();

private:
    struct Connection;

    void accept_pending();
    Connection *find(QTcpSocket *socket) const;
    void on_ready_read(Connection *conn);
    void answer(Connection *conn, const Response &response);
    void drop(Connection *conn);
    void finished(Connection *conn);

    Handler m_handler;
    Limits m_limits;
    QTcpServer *m_server = nullptr;
    QList<Connection *> m_connections;
};
