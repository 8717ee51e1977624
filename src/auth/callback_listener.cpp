#include "auth/callback_listener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

struct CallbackListener::Connection
{
    QTcpSocket *socket = nullptr;
    QTimer *deadline = nullptr;
    QByteArray head;
    bool answered = false;
    bool is_callback = false;
    bool lingering = false; // answered, but the client may still be sending its head
    qint64 drained = 0;
};

namespace {

// What an oversized head's sender may still push after its 431 before the
// connection is cut: enough for a client to finish writing and read the answer.
constexpr qint64 MaxDrainBytes = 16 * 1024 * 1024;

QByteArray reason_phrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default: return "Error";
    }
}

// Index just past the blank line that ends the request head, or -1.
int head_end(const QByteArray &data)
{
    const int crlf = data.indexOf("\r\n\r\n");
    const int lf = data.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return crlf + 4;
    return lf >= 0 ? lf + 2 : -1;
}

bool parse_request_line(const QByteArray &head, CallbackListener::Request *request)
{
    int eol = head.indexOf('\n');
    QByteArray line = head.left(eol < 0 ? head.size() : eol);
    if (line.endsWith('\r'))
        line.chop(1);
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[2].startsWith("HTTP/") || !parts[1].startsWith('/'))
        return false;
    for (const char c : parts[0]) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    QByteArray target = parts[1];
    const int hash = target.indexOf('#');
    if (hash >= 0)
        target.truncate(hash);
    const int q = target.indexOf('?');
    request->method = parts[0];
    request->path = QUrl::fromPercentEncoding(q < 0 ? target : target.left(q));
    request->query = q < 0 ? QByteArray() : target.mid(q + 1);
    return true;
}

} // namespace

CallbackListener::CallbackListener(Handler handler, Limits limits, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_limits(limits)
{
}

CallbackListener::~CallbackListener()
{
    for (Connection *conn : std::as_const(m_connections))
        delete conn;
}

bool CallbackListener::listen(quint16 port, QString *error)
{
    close();
    m_server = new QTcpServer(this);
    m_server->setMaxPendingConnections(m_limits.max_connections);
    connect(m_server, &QTcpServer::newConnection, this, &CallbackListener::accept_pending);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        if (error)
            *error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

bool CallbackListener::is_listening() const
{
    return m_server && m_server->isListening();
}

void CallbackListener::close()
{
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    const QList<Connection *> open = m_connections;
    for (Connection *conn : open) {
        if (!conn->answered)
            drop(conn);
    }
}

void CallbackListener::accept_pending()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        socket->setParent(this);
        socket->setReadBufferSize(64 * 1024);

        int unanswered = 0;
        for (Connection *c : std::as_const(m_connections))
            unanswered += c->answered ? 0 : 1;
        if (unanswered >= m_limits.max_connections) {
            for (Connection *c : std::as_const(m_connections)) {
                if (!c->answered) {
                    drop(c);
                    break;
                }
            }
        }

        auto *conn = new Connection;
        conn->socket = socket;
        conn->deadline = new QTimer(socket);
        conn->deadline->setSingleShot(true);
        m_connections.append(conn);

        // The socket is the context of every connection below: once it is gone,
        // nothing queued for it runs.
        connect(conn->deadline, &QTimer::timeout, socket, [this, socket] {
            if (Connection *c = find(socket)) {
                if (c->lingering) {
                    c->lingering = false;
                    c->socket->disconnectFromHost();
                    c->deadline->start(m_limits.request_timeout_ms);
                } else if (c->answered) {
                    drop(c); // the client never read its answer
                } else {
                    answer(c, {408, {}, false});
                }
            }
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (Connection *c = find(socket))
                on_ready_read(c);
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            if (Connection *c = find(socket))
                finished(c);
        }, Qt::QueuedConnection);
        connect(socket, &QTcpSocket::errorOccurred, socket, [this, socket] {
            Connection *c = find(socket);
            if (c && !c->answered)
                drop(c);
        }, Qt::QueuedConnection);
        conn->deadline->start(m_limits.request_timeout_ms);
        if (socket->bytesAvailable() > 0)
            on_ready_read(conn);
    }
}

void CallbackListener::on_ready_read(Connection *conn)
{
    if (conn->answered) {
        // One request per connection; the rest is ignored.
        conn->drained += conn->socket->readAll().size();
        if (conn->lingering && conn->drained > MaxDrainBytes)
            drop(conn);
        return;
    }
    // Take all that arrived (so closing never meets unread data) but keep only
    // what the limit allows.
    conn->head += conn->socket->readAll().left(m_limits.max_head_bytes + 1 - conn->head.size());
    const int end = head_end(conn->head);
    if (end < 0) {
        if (conn->head.size() > m_limits.max_head_bytes) {
            // Closing now, with the client still writing, would reset the
            // connection before it reads the answer: read on for a while.
            answer(conn, {431, {}, false});
            conn->lingering = true;
        }
        return;
    }
    Request request;
    if (!parse_request_line(conn->head.left(end), &request)) {
        answer(conn, {400, {}, false});
        return;
    }
    answer(conn, m_handler(request));
}

void CallbackListener::answer(Connection *conn, const Response &response)
{
    conn->answered = true;
    conn->is_callback = response.is_callback;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason_phrase(response.status) + "\r\n";
    if (!response.body.isEmpty())
        out += "Content-Type: text/html; charset=utf-8\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    out += response.body;
    conn->socket->write(out);
    conn->deadline->start(m_limits.request_timeout_ms); // bound the time to read the answer
    if (response.status != 431)
        conn->socket->disconnectFromHost(); // "disconnected" finishes the connection

    if (response.is_callback) {
        // The wait is over: take no further requests.
        close();
    }
}

CallbackListener::Connection *CallbackListener::find(QTcpSocket *socket) const
{
    for (Connection *conn : m_connections) {
        if (conn->socket == socket)
            return conn;
    }
    return nullptr;
}

void CallbackListener::drop(Connection *conn)
{
    conn->answered = true;
    conn->is_callback = false;
    conn->socket->abort();
    finished(conn);
}

void CallbackListener::finished(Connection *conn)
{
    const int index = m_connections.indexOf(conn);
    if (index < 0)
        return;
    m_connections.removeAt(index);
    const bool wasCallback = conn->is_callback;
    conn->socket->deleteLater();
    delete conn;
    if (wasCallback)
        emit callback_answered();
}
