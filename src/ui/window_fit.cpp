#include "ui/window_fit.h"

#include "core/config_manager.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace window_fit {

namespace {

// Room for the title bar and borders the window manager adds.
constexpr int FrameWidth = 16;
constexpr int FrameHeight = 48;
constexpr QSize Largest{2560, 1600};

} // namespace

QSize fitted_size(QSize wanted, const QRect &available)
{
    if (wanted.width() <= 0 || wanted.height() <= 0)
        wanted = DefaultSize;
    int width = std::clamp(wanted.width(), MinimumSize.width(), Largest.width());
    int height = std::clamp(wanted.height(), MinimumSize.height(), Largest.height());
    if (available.isEmpty())
        return {width, height};
    const int roomW = std::max(1, available.width() - FrameWidth);
    const int roomH = std::max(1, available.height() - FrameHeight);
    return {std::min(width, roomW), std::min(height, roomH)};
}

QSize restored_size(const ConfigManager &config, const QRect &available)
{
    const QSize wanted(config.get_int(QStringLiteral("window_width"), DefaultSize.width()),
                       config.get_int(QStringLiteral("window_height"), DefaultSize.height()));
    return fitted_size(wanted, available);
}

QRect centred(QSize size, const QRect &available)
{
    if (available.isEmpty())
        return QRect(QPoint(0, 0), size);
    const int x = available.left() + std::max(0, (available.width() - size.width()) / 2);
    const int y = available.top() + std::max(0, (available.height() - size.height()) / 2);
    return QRect(QPoint(x, y), size);
}

QRect primary_available()
{
    // The offscreen platform's screen is a fixed stand-in, not a display that
    // could cut a window off: windows there keep the size they ask for.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return {};
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return {};
}

} // namespace window_fit
