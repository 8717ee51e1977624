#pragma once

#include <QRect>
#include <QSize>

class ConfigManager;

namespace window_fit {

/// The smallest window the pages are laid out for.
inline constexpr QSize MinimumSize{900, 600};
/// The size a first start opens at.
inline constexpr QSize DefaultSize{1280, 800};

/// A wanted window size made to fit the available area of a screen: never
/// larger than the area (less a margin for the window frame), never smaller
/// than MinimumSize unless the area itself is smaller. An empty wanted size
/// means DefaultSize; an empty area leaves the size as wanted (within limits).
QSize fitted_size(QSize wanted, const QRect &available);

/// The remembered size (window_width / window_height) fitted to the screen
/// the window opens on, the primary screen when there is no other.
QSize restored_size(const ConfigManager &config, const QRect &available);

/// A rectangle of size centred on the available area (top-left kept inside it).
QRect centred(QSize size, const QRect &available);

/// The available area of the primary screen (empty without one, and on the
/// offscreen platform, whose screen stands in for none).
QRect primary_available();

} // namespace window_fit
