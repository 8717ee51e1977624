#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class NotificationBanner;
class QVBoxLayout;
class QWidget;

/// The toast stack of a window: banners in a click-through box under the
/// window's top bar, oldest on top, each fading out after its duration.
class NotificationManager : public QObject
{
    Q_OBJECT

public:
    explicit NotificationManager(QWidget *window);

    void show(const QString &message, const QString &level = QStringLiteral("info"), int duration_ms = 3500);

    /// Fits the box to the window's current width (the window calls it on resize).
    void _reposition();
    void _drop(NotificationBanner *banner);

    QWidget *container() const { return m_container; }
    const QList<NotificationBanner *> &banners() const { return m_banners; }

    static constexpr int Top = 56;
    static constexpr int MaxWidth = 480;
    static constexpr int Height = 280;

private:
    QPointer<QWidget> m_window;
    QWidget *m_container = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<NotificationBanner *> m_banners;
};
