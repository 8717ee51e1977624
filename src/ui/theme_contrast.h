#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;
class ThemeManager;

/// Readable text in every theme. The colour arithmetic follows the WCAG
/// definitions (relative luminance, contrast ratio); apply() mends the labels
/// the pages give fixed colours made for the dark themes.
namespace theme_contrast {

/// Body text needs this ratio against what is behind it; secondary text
/// (captions, hints, large headings) the smaller one.
constexpr double BodyRatio = 4.5;
constexpr double SecondaryRatio = 3.0;

/// Relative luminance of an opaque colour, 0 (black) to 1 (white).
double relative_luminance(const QColor &colour);
/// (lighter + 0.05) / (darker + 0.05), from 1 to 21.
double contrast_ratio(const QColor &a, const QColor &b);
/// "#RRGGBB", a colour name or "rgba(r, g, b, a)" as the sheets write them.
QColor parse_colour(const QString &text);
/// What a text in this font needs: small captions and large headings the
/// secondary ratio, everything else the body ratio.
double required_ratio(const QFont &font);
/// Black or white, whichever reads better on the surface.
QColor text_on(const QColor &surface);
/// A colour with alpha laid over an opaque base.
QColor over(const QColor &colour, const QColor &base);
/// The surface moved toward anchor, as little as needed, until text reads on
/// it at ratio (anchor itself must pass). Keeps hover and pressed shades of an
/// accent readable under the accent's own text colour.
QColor readable_surface(const QColor &surface, const QColor &anchor, const QColor &text, double ratio = BodyRatio);

/// Labels below root with a fixed text colour that does not read on the
/// theme's surfaces get the theme's colour of the same role (near-white:
/// text_primary; greys: text_secondary); the original comes back when a theme
/// where it reads returns. Buttons and banners keep their colours.
void apply(QWidget *root, const ThemeManager &theme);

/// The same for one label.
void mend(QLabel *label, const ThemeManager &theme);
/// Whether the label shows the sheet mend() gave it (and not a newer one of its owner's).
bool is_mended(const QLabel *label);

/// Whether a colour text (#RRGGBB) is light enough to vanish on a light page.
bool is_near_white(const QString &colour);

} // namespace theme_contrast
