#include "ui/widgets/avatar_label.h"

#include "core/ignore_failure.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

const QByteArray AvatarLabel::USER_AGENT = QByteArrayLiteral("Mozilla/5.0 ZedodiVodorurov/1.2");

QPixmap make_circular(const QPixmap &pixmap, int size)
{
    const QPixmap scaled = pixmap.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, size, size));
    p.setClipPath(clip);
    const int x = std::max(0, (scaled.width() - size) / 2);
    const int y = std::max(0, (scaled.height() - size) / 2);
    p.drawPixmap(-x, -y, scaled);
    return out;
}

AvatarLabel::AvatarLabel(int size, QWidget *parent)
    : QLabel(parent), m_size(size)
{
    setFixedSize(m_size, m_size);
    setAlignment(Qt::AlignCenter);
    setScaledContents(false);
    set_letter(QStringLiteral("?"));
}

AvatarLabel::~AvatarLabel()
{
    if (QNetworkReply *old = m_reply) {
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
}

QNetworkAccessManager *AvatarLabel::network_manager()
{
    // One manager for every avatar, alive until the process ends.
    static QNetworkAccessManager *nam = new QNetworkAccessManager;
    return nam;
}

QString AvatarLabel::initial_of(const QString &name)
{
    for (const char32_t cp : name.toUcs4()) {
        if (QChar::isLetterOrNumber(cp))
            return QString::fromUcs4(&cp, 1);
    }
    return QStringLiteral("?");
}

void AvatarLabel::set_letter(const QString &letter)
{
    clear();
    const QList<uint> upper = letter.toUpper().toUcs4();
    if (upper.isEmpty()) {
        setText(QStringLiteral("?"));
    } else {
        const char32_t first = upper.first();
        setText(QString::fromUcs4(&first, 1));
    }
    setStyleSheet(QStringLiteral("background: #5865F2; border-radius: %1px; color: white; "
                                 "font-size: %2px; font-weight: 700;")
                      .arg(m_size / 2)
                      .arg(std::max(12, int(m_size / 2.4))));
}

void AvatarLabel::load_url(const QString &url, const QString &fallback_letter)
{
    set_letter(fallback_letter);
    if (QNetworkReply *old = m_reply) {
        // Forget it before aborting: the abort's finished must find it stale.
        m_reply = nullptr;
        old->abort();
        old->deleteLater();
    }
    if (url.isEmpty())
        return;

    m_pending_url = url;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, USER_AGENT);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network_manager()->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { _on_finished(reply); });
}

void AvatarLabel::_on_finished(QNetworkReply *reply)
{
    if (reply != m_reply) {
        reply->deleteLater();
        return;
    }
    m_reply = nullptr;
    bool shown = false;
    // A picture that cannot be read leaves the initials in place (shown stays false).
    ignore_failure("the avatar picture", [&] {
        if (reply->error() == QNetworkReply::NoError) {
            const QByteArray bytes = reply->readAll();
            QImage image;
            // The format comes from the data; an animated GIF gives its first frame.
            if (!bytes.isEmpty() && image.loadFromData(bytes) && !image.isNull()) {
                const QPixmap round = make_circular(QPixmap::fromImage(image), m_size);
                setText(QString());
                setPixmap(round);
                setStyleSheet(QStringLiteral("border-radius: %1px; background: transparent;").arg(m_size / 2));
                shown = true;
            }
        }
    });
    reply->deleteLater();
    emit download_done(shown);
}
