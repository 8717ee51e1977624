#include "support/stand_in_browser.h"

#include <QNetworkReply>

void StandInBrowser::open(const QUrl &url)
{
    opened.append(url);
    if (m_follow && !url.isLocalFile())
        fetch(url);
}

void StandInBrowser::fetch(const QUrl &url)
{
    QNetworkReply *reply = m_network.get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        final_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        final_page = reply->readAll();
        page_arrived = true;
        reply->deleteLater();
    });
}
