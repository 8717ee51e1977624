#include "ui/widgets/notification_manager.h"

#include "ui/widgets/notification_banner.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// The banner draws the level's icon itself; a message that starts with the
// same mark would show it twice.
QString without_leading_icon(const QString &message, const QString &level)
{
    const QString icon = NotificationBanner::look_for(level).icon;
    QString text = message;
    if (!icon.isEmpty() && text.startsWith(icon))
        text = text.mid(icon.size()).trimmed();
    return text.isEmpty() ? message : text;
}

} // namespace

NotificationManager::NotificationManager(QWidget *window)
    : QObject(window), m_window(window)
{
    m_container = new QWidget(window);
    m_container->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout = new QVBoxLayout(m_container);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    _reposition();
}

void NotificationManager::set_lane(int left, int right, int top)
{
    m_left = std::max(0, left);
    m_right = std::max(m_left, right);
    m_top = std::max(0, top);
    _reposition();
}

void NotificationManager::_reposition()
{
    const int w = m_window ? m_window->width() : 400;
    if (m_left < 0) {
        const int left = std::max(0, (w - MaxWidth) / 2);
        m_container->setGeometry(left, m_top, std::max(0, std::min(MaxWidth, w - 40)), Height);
    } else {
        const int room = m_right - m_left;
        const int width = std::min(MaxWidth, room);
        m_container->setGeometry(m_left + (room - width) / 2, m_top, width, Height);
    }
    m_container->raise();
}

void NotificationManager::show(const QString &message, const QString &level, int duration_ms)
{
    _reposition();
    const QString text = without_leading_icon(message, level);
    const QString icon = NotificationBanner::look_for(level).icon;
    for (NotificationBanner *shown : std::as_const(m_banners)) {
        if (m_leaving.contains(shown) || shown->message() != text || shown->icon() != icon)
            continue;
        // The same news again: the banner on screen stays longer instead.
        if (QTimer *timer = m_timers.value(shown))
            timer->start(std::max(duration_ms, timer->remainingTime()));
        return;
    }

    auto *banner = new NotificationBanner(text, level, m_container);
    m_layout->addWidget(banner);
    m_banners.append(banner);
    banner->show();
    banner->fade_in();
    m_container->show();
    m_container->raise();

    auto *timer = new QTimer(banner);
    timer->setSingleShot(true);
    m_timers.insert(banner, timer);
    QPointer<NotificationBanner> guard(banner);
    connect(timer, &QTimer::timeout, this, [this, guard] {
        if (!guard)
            return;
        m_leaving.insert(guard.data());
        guard->fade_out([this, guard] {
            if (guard)
                _drop(guard.data());
        });
    });
    timer->start(duration_ms);
}

void NotificationManager::_drop(NotificationBanner *banner)
{
    if (!banner)
        return;
    m_banners.removeAll(banner);
    m_timers.remove(banner);
    m_leaving.remove(banner);
    m_layout->removeWidget(banner);
    banner->hide();
    banner->deleteLater();
}
