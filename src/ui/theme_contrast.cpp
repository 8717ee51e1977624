#include "ui/theme_contrast.h"

#include "ui/theme_manager.h"

#include <QFontInfo>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace theme_contrast {

namespace {

constexpr const char *OriginalSheet = "_contrast_original_sheet";
constexpr const char *AdjustedSheet = "_contrast_adjusted_sheet";

const QRegularExpression &colourDeclaration()
{
    // "color: #xxxxxx" but not "background-color" or "border-color".
    static const QRegularExpression re(QStringLiteral("(^|[;{\\s])color\\s*:\\s*(#[0-9A-Fa-f]{6})"));
    return re;
}

const QRegularExpression &backgroundDeclaration()
{
    static const QRegularExpression re(QStringLiteral("background(-color)?\\s*:\\s*(#[0-9A-Fa-f]{6})"));
    return re;
}

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor &from, const QColor &to, double t)
{
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(lerp(from.redF(), to.redF())), float(lerp(from.greenF(), to.greenF())),
                            float(lerp(from.blueF(), to.blueF())));
}

/// The closest colour from `from` toward `to` that reads at ratio on every surface.
QColor readable_text(const QColor &from, const QColor &to, const QList<QColor> &surfaces, double ratio)
{
    const auto worst = [&surfaces](const QColor &text) {
        double low = 21.0;
        for (const QColor &s : surfaces)
            low = std::min(low, contrast_ratio(text, s));
        return low;
    };
    for (int step = 0; step <= 20; ++step) {
        const QColor c = mix(from, to, step / 20.0);
        if (worst(c) >= ratio + 0.05)
            return c;
    }
    return to;
}

/// What labels of a page may sit on in this theme: the window, its gradient,
/// the cards and the dialogs.
QList<QColor> theme_surfaces(const ThemeManager &theme)
{
    const QColor base(theme.get(QStringLiteral("bg_primary"), QStringLiteral("#08080A")));
    QList<QColor> surfaces{base};
    for (const char *key : {"bg_secondary", "gradient_start", "gradient_mid", "gradient_end", "bg_card", "bg_card_hover"}) {
        const QColor c = parse_colour(theme.get(QLatin1String(key)));
        if (c.isValid())
            surfaces << over(c, base);
    }
    return surfaces;
}

struct Adjusted
{
    QString sheet;
    bool changed = false;
};

Adjusted with_readable_colours(const QString &sheet, const QColor &toward, const QList<QColor> &themeSurfaces,
                               double ratio)
{
    QList<QColor> surfaces = themeSurfaces;
    // A label that paints its own background is read against that alone.
    const QRegularExpressionMatch own = backgroundDeclaration().match(sheet);
    if (own.hasMatch())
        surfaces = {QColor(own.captured(2))};

    Adjusted out;
    qsizetype last = 0;
    auto it = colourDeclaration().globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QColor colour(m.captured(2));
        bool reads = true;
        for (const QColor &s : std::as_const(surfaces))
            reads = reads && contrast_ratio(colour, s) >= ratio;
        if (reads)
            continue;
        out.sheet += sheet.mid(last, m.capturedStart(2) - last);
        // A near-white text was a page's main text: it takes the theme's own;
        // a grey or a signal colour moves toward it only as far as it must.
        const QColor readable = is_near_white(m.captured(2)) ? toward : readable_text(colour, toward, surfaces, ratio);
        out.sheet += readable.name(QColor::HexRgb).toUpper();
        last = m.capturedEnd(2);
        out.changed = true;
    }
    out.sheet += sheet.mid(last);
    return out;
}

// The cards of a page share a handful of label sheets, and working one out
// searches for readable colours: the answers are kept, per theme colours and
// ratio, for every later label and pass (the interface thread alone mends).
Adjusted worked_out(const QString &sheet, const QColor &toward, const QList<QColor> &surfaces, double ratio)
{
    static QHash<QString, Adjusted> worked;
    QString key = QString::number(ratio) + QLatin1Char('|') + toward.name();
    for (const QColor &s : surfaces)
        key += QLatin1Char('|') + s.name(QColor::HexArgb);
    key += QLatin1Char('|') + sheet;
    const auto found = worked.constFind(key);
    if (found != worked.cend())
        return found.value();
    if (worked.size() >= 1024)
        worked.clear();
    const Adjusted adjusted = with_readable_colours(sheet, toward, surfaces, ratio);
    worked.insert(key, adjusted);
    return adjusted;
}

void mend_label(QLabel *label, const QColor &textColour, const QList<QColor> &surfaces)
{
    // A sheet its owner has set since the last pass is the new original.
    QVariant saved = label->property(OriginalSheet);
    if (saved.isValid() && label->styleSheet() != label->property(AdjustedSheet).toString())
        saved = QVariant();
    const QString original = saved.isValid() ? saved.toString() : label->styleSheet();
    if (!original.contains(QLatin1String("color")))
        return;
    label->ensurePolished();
    const Adjusted adjusted = worked_out(original, textColour, surfaces, required_ratio(label->font()));
    if (!adjusted.changed) {
        if (saved.isValid())
            label->setStyleSheet(original);
        label->setProperty(OriginalSheet, QVariant());
        label->setProperty(AdjustedSheet, QVariant());
        return;
    }
    label->setProperty(OriginalSheet, original);
    label->setProperty(AdjustedSheet, adjusted.sheet);
    if (label->styleSheet() != adjusted.sheet)
        label->setStyleSheet(adjusted.sheet);
}

} // namespace

bool is_mended(const QLabel *label)
{
    const QVariant adjusted = label->property(AdjustedSheet);
    return adjusted.isValid() && label->styleSheet() == adjusted.toString();
}

QColor parse_colour(const QString &text)
{
    static const QRegularExpression rgba(
        QStringLiteral("rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*([0-9.]+)\\s*)?\\)"));
    const QRegularExpressionMatch m = rgba.match(text.trimmed());
    if (m.hasMatch()) {
        QColor c(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!m.captured(4).isEmpty())
            c.setAlphaF(std::clamp(m.captured(4).toFloat(), 0.0f, 1.0f));
        return c;
    }
    return QColor(text.trimmed());
}

double relative_luminance(const QColor &colour)
{
    const QColor c = colour.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast_ratio(const QColor &a, const QColor &b)
{
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor text_on(const QColor &surface)
{
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    return contrast_ratio(black, surface) >= contrast_ratio(white, surface) ? black : white;
}

QColor over(const QColor &colour, const QColor &base)
{
    const double a = colour.alphaF();
    const auto blend = [a](double top, double bottom) { return float(top * a + bottom * (1.0 - a)); };
    return QColor::fromRgbF(blend(colour.redF(), base.redF()), blend(colour.greenF(), base.greenF()),
                            blend(colour.blueF(), base.blueF()));
}

QColor readable_surface(const QColor &surface, const QColor &anchor, const QColor &text, double ratio)
{
    for (int step = 0; step <= 20; ++step) {
        const QColor c = mix(surface, anchor, step / 20.0);
        // A little to spare: the colour is written out as #RRGGBB afterwards.
        if (contrast_ratio(c, text) >= ratio + 0.05)
            return c;
    }
    return anchor;
}

double required_ratio(const QFont &font)
{
    const int px = QFontInfo(font).pixelSize();
    const bool large = px >= 24 || (px >= 18 && font.weight() >= QFont::DemiBold);
    return (px < 13 || large) ? SecondaryRatio : BodyRatio;
}

bool is_near_white(const QString &colour)
{
    const QColor c(colour);
    return c.isValid() && c.lightnessF() >= 0.9;
}

void mend(QLabel *label, const ThemeManager &theme)
{
    mend_label(label, QColor(theme.get(QStringLiteral("text_primary"), QStringLiteral("#F4F4F5"))), theme_surfaces(theme));
}

void apply(QWidget *root, const ThemeManager &theme)
{
    if (!root)
        return;
    const QColor textColour(theme.get(QStringLiteral("text_primary"), QStringLiteral("#F4F4F5")));
    const QList<QColor> surfaces = theme_surfaces(theme);
    for (QLabel *label : root->findChildren<QLabel *>())
        mend_label(label, textColour, surfaces);
}

} // namespace theme_contrast
