#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <optional>

// A loopback port that was free a moment ago.
inline quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline bool port_is_free(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

// What one login call reported.
template<typename User>
struct Outcome
{
    int calls = 0;
    std::optional<User> user;
    QString error;

    auto on_success() { return [this](const User &u) { user = u; ++calls; }; }
    auto on_error() { return [this](const QString &m) { error = m; ++calls; }; }
};
