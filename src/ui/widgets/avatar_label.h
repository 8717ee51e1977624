#pragma once

#include <QLabel>
#include <QPixmap>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;

/// The picture scaled to cover size x size, its middle kept, clipped to a circle.
QPixmap make_circular(const QPixmap &pixmap, int size);

/// A user's picture as a circle: a letter disc at once, then the downloaded
/// image. Only the latest load_url can change the picture.
class AvatarLabel : public QLabel
{
    Q_OBJECT

public:
    explicit AvatarLabel(int size = 40, QWidget *parent = nullptr);
    /// A download still running is aborted; its reply belongs to the shared manager.
    ~AvatarLabel() override;

    void set_letter(const QString &letter);
    void load_url(const QString &url, const QString &fallback_letter = QStringLiteral("?"));

    /// The first letter or digit of a name (any script), else "?".
    static QString initial_of(const QString &name);

    int avatar_size() const { return m_size; }
    bool downloading() const { return m_reply != nullptr; }
    QString pending_url() const { return m_pending_url; }
    /// The one manager every avatar download goes through.
    static QNetworkAccessManager *network_manager();

    static const QByteArray USER_AGENT;

signals:
    /// A download ended; picture tells whether it now shows the image.
    void download_done(bool picture);

private:
    void _on_finished(QNetworkReply *reply);

    int m_size;
    QPointer<QNetworkReply> m_reply;
    QString m_pending_url;
};
