#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class NotificationBanner;
class QTimer;
class QVBoxLayout;
class QWidget;

/// The toast stack of a window: banners in a click-through box below the
/// window's top chrome, oldest on top, each fading out after its duration. A
/// message already on screen at the same level is not stacked again: its
/// banner stays for the new duration instead.
class NotificationManager : public QObject
{
    Q_OBJECT

public:
    explicit NotificationManager(QWidget *window);

    /// Shows a toast, with a button doing action when action_text is given;
    /// every toast has a close button. Answers the toast on screen.
    NotificationBanner *show(const QString &message, const QString &level = QStringLiteral("info"),
                             int duration_ms = 3500, const QString &action_text = QString(),
                             std::function<void()> action = {});

    /// Fits the box to the window's current width (the window calls it on resize).
    void reposition();
    /// The band the box keeps to, in window coordinates: centred between left
    /// and right, starting at top. Until set, centred in the window at Top.
    void set_lane(int left, int right, int top);
    void drop(NotificationBanner *banner);

    QWidget *container() const { return m_container; }
    const QList<NotificationBanner *> &banners() const { return m_banners; }

    static constexpr int Top = 56;
    static constexpr int MaxWidth = 480;
    static constexpr int Height = 280;
    static constexpr int ActionMs = 8000;

private:
    /// Only the toasts take clicks; the box's empty rest lets them through.
    void update_mask();
    void leave(NotificationBanner *banner);

    QPointer<QWidget> m_window;
    QWidget *m_container = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<NotificationBanner *> m_banners;
    QHash<NotificationBanner *, QTimer *> m_timers;
    QSet<NotificationBanner *> m_leaving; // fading out: a repeat makes a new one
    int m_left = -1; // no lane set
    int m_right = -1;
    int m_top = Top;
};
