#pragma once

#include <QString>

class QWidget;
class ThemeManager;

/// The pages give many labels a fixed near-white text colour, made for the dark
/// themes. On a theme with dark text (the light theme) those labels would be
/// white on white; this swaps that colour for the theme's own text colour, and
/// puts the original back when a dark theme returns. Only labels below root
/// are touched; buttons and banners keep their colours.
namespace theme_contrast {

void apply(QWidget *root, const ThemeManager &theme);

/// Whether a colour text (#RRGGBB) is light enough to vanish on a light page.
bool is_near_white(const QString &colour);

} // namespace theme_contrast
