#include "ui/widgets/notification_manager.h"

#include "ui/widgets/notification_banner.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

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

void NotificationManager::_reposition()
{
    const int w = m_window ? m_window->width() : 400;
    const int left = std::max(0, (w - MaxWidth) / 2);
    m_container->setGeometry(left, Top, std::max(0, std::min(MaxWidth, w - 40)), Height);
    m_container->raise();
}

void NotificationManager::show(const QString &message, const QString &level, int duration_ms)
{
    _reposition();
    auto *banner = new NotificationBanner(message, level, m_container);
    m_layout->addWidget(banner);
    m_banners.append(banner);
    banner->show();
    banner->fade_in();
    m_container->show();
    m_container->raise();

    QPointer<NotificationBanner> guard(banner);
    QTimer::singleShot(duration_ms, this, [this, guard] {
        if (!guard)
            return;
        NotificationBanner *b = guard.data();
        b->fade_out([this, guard] {
            if (guard)
                _drop(guard.data());
        });
    });
}

void NotificationManager::_drop(NotificationBanner *banner)
{
    if (!banner)
        return;
    m_banners.removeAll(banner);
    m_layout->removeWidget(banner);
    banner->hide();
    banner->deleteLater();
}
