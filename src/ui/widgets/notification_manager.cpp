#include "ui/widgets/notification_manager.h"

#include "ui/widgets/notification_banner.h"

#include <QPointer>
#include <QRegion>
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
    m_container = new QWidget(window); // only its toasts take clicks (update_mask)
    m_layout = new QVBoxLayout(m_container);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    reposition();
}

void NotificationManager::set_lane(int left, int right, int top)
{
    m_left = std::max(0, left);
    m_right = std::max(m_left, right);
    m_top = std::max(0, top);
    reposition();
}

void NotificationManager::reposition()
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
    update_mask();
}

void NotificationManager::update_mask()
{
    m_layout->activate();
    QRegion region;
    for (NotificationBanner *banner : std::as_const(m_banners))
        if (banner->isVisible())
            region += banner->geometry();
    if (region.isEmpty())
        region = QRect(0, 0, 1, 1) ; // an empty mask would mean none at all
    m_container->setMask(region);
}

void NotificationManager::leave(NotificationBanner *banner)
{
    if (!banner || m_leaving.contains(banner))
        return;
    m_leaving.insert(banner);
    QPointer<NotificationBanner> guard(banner);
    banner->fade_out([this, guard] {
        if (guard)
            drop(guard.data());
    });
}

NotificationBanner *NotificationManager::show(const QString &message, const QString &level, int duration_ms,
                                              const QString &action_text, std::function<void()> action)
{
    reposition();
    const QString text = without_leading_icon(message, level);
    const QString icon = NotificationBanner::look_for(level).icon;
    for (NotificationBanner *shown : std::as_const(m_banners)) {
        if (m_leaving.contains(shown) || shown->message() != text || shown->icon() != icon)
            continue;
        // The same news again: the banner on screen stays longer instead.
        if (QTimer *timer = m_timers.value(shown))
            timer->start(std::max(duration_ms, timer->remainingTime()));
        if (action)
            shown->set_action(action_text, std::move(action));
        return shown;
    }

    auto *banner = new NotificationBanner(text, level, m_container);
    m_layout->addWidget(banner);
    m_banners.append(banner);
    if (action)
        banner->set_action(action_text, std::move(action));
    connect(banner, &NotificationBanner::close_requested, this, [this, banner] { leave(banner); });
    banner->show();
    banner->fade_in();
    m_container->show();
    m_container->raise();
    update_mask();

    auto *timer = new QTimer(banner);
    timer->setSingleShot(true);
    m_timers.insert(banner, timer);
    QPointer<NotificationBanner> guard(banner);
    connect(timer, &QTimer::timeout, this, [this, guard] {
        if (guard)
            leave(guard.data());
    });
    // A toast with something to do stays long enough to do it.
    timer->start(action ? std::max(duration_ms, ActionMs) : duration_ms);
    return banner;
}

void NotificationManager::drop(NotificationBanner *banner)
{
    if (!banner)
        return;
    m_banners.removeAll(banner);
    m_timers.remove(banner);
    m_leaving.remove(banner);
    m_layout->removeWidget(banner);
    banner->hide();
    banner->deleteLater();
    update_mask();
}
