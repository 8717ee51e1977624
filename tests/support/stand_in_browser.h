#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>

/// Plays the user's browser: every http address it is asked to open is fetched
/// (following redirects, so the authorization address leads to the callback);
/// file addresses are only recorded.
class StandInBrowser final : public QObject
{
    Q_OBJECT

public:
    /// With follow false, addresses are recorded but not fetched until follow_last().
    explicit StandInBrowser(bool follow = true) : m_follow(follow) {}

    std::function<void(const QUrl &)> opener()
    {
        return [this](const QUrl &url) { open(url); };
    }

    void follow_last() { fetch(opened.last()); }

    QList<QUrl> opened;
    int final_status = 0;
    QByteArray final_page;
    bool page_arrived = false;

private:
    void open(const QUrl &url);
    void fetch(const QUrl &url);

    bool m_follow;
    QNetworkAccessManager m_network;
};
