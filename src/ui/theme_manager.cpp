#include "ui/theme_manager.h"

#include "ui/theme_contrast.h"

#include <cmath>

namespace {

const QString DefaultTheme = QStringLiteral("dark");
const QString DefaultAccent = QStringLiteral("#3B82F6");

QString quoted(const QString &family)
{
    return QLatin1Char('"') + family + QLatin1Char('"');
}

bool is_hex_digit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

QString scale_colour(const QString &colour, double factor, bool cap)
{
    QString hex = colour;
    while (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    if (hex.size() < 6)
        return hex;
    QString out = QStringLiteral("#");
    for (int i = 0; i < 3; ++i) {
        const QString pair = hex.mid(i * 2, 2);
        bool ok = true;
        for (QChar c : pair)
            ok = ok && is_hex_digit(c);
        if (!ok)
            return hex;
        long long channel = static_cast<long long>(std::trunc(pair.toInt(nullptr, 16) * factor));
        if (cap && channel > 255)
            channel = 255;
        out += QString::number(channel, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return out;
}

} // namespace

ThemeManager::ThemeManager(const QString &theme_id, const QString &accent, const QString &font_family)
    : m_theme_id(find_theme(theme_id) ? theme_id : DefaultTheme), m_accent(accent)
{
    set_ui_font(font_family);
    recompute_palette();
}

void ThemeManager::set_theme(const QString &theme_id)
{
    if (!find_theme(theme_id))
        return;
    m_theme_id = theme_id;
    recompute_palette();
}

void ThemeManager::set_accent(const QString &accent)
{
    m_accent = accent;
    recompute_accent();
}

void ThemeManager::apply_theme_defaults(const QString &theme_id)
{
    const Palette *palette = find_theme(theme_id);
    if (!palette)
        return;
    m_theme_id = theme_id;
    m_accent = palette->value(QStringLiteral("default_accent"), DefaultAccent);
    recompute_palette();
}

void ThemeManager::set_ui_font(const QString &family)
{
    QStringList names;
    if (!family.isEmpty())
        names << quoted(family) << quoted(QStringLiteral("Inter")) << quoted(QStringLiteral("Segoe UI"));
    else
        names << quoted(QStringLiteral("Inter")) << quoted(QStringLiteral("Segoe UI"))
              << quoted(QStringLiteral("SF Pro Display"));
    names << QStringLiteral("sans-serif");
    m_font_list = names.join(QStringLiteral(", "));
}

QString ThemeManager::get(const QString &key, const QString &fallback) const
{
    return m_colors.value(key, fallback);
}

QString ThemeManager::lighten(const QString &colour, double factor)
{
    return scale_colour(colour, factor, true);
}

QString ThemeManager::darken(const QString &colour, double factor)
{
    return scale_colour(colour, factor, false);
}

void ThemeManager::recompute_palette()
{
    m_colors = *find_theme(m_theme_id);
    recompute_accent();
}

void ThemeManager::recompute_accent()
{
    m_colors.insert(QStringLiteral("accent"), m_accent);
    m_colors.insert(QStringLiteral("accent_hover"), lighten(m_accent, 1.15));
    m_colors.insert(QStringLiteral("accent_pressed"), darken(m_accent, 0.85));

    // Text on the accent is black or white by the accent's luminance; the
    // button's hover and pressed shades give way toward the accent where that
    // text would no longer read on them.
    const QColor accent(m_accent);
    if (!accent.isValid()) {
        m_colors.insert(QStringLiteral("on_accent"), QStringLiteral("#FFFFFF"));
        m_colors.insert(QStringLiteral("accent_button_hover"), m_colors.value(QStringLiteral("accent_hover")));
        m_colors.insert(QStringLiteral("accent_button_pressed"), m_colors.value(QStringLiteral("accent_pressed")));
        return;
    }
    const QColor onAccent = theme_contrast::text_on(accent);
    const auto shade = [&](const QString &key) {
        const QColor c(m_colors.value(key));
        const QColor safe = theme_contrast::readable_surface(c.isValid() ? c : accent, accent, onAccent);
        return safe.name(QColor::HexRgb).toUpper();
    };
    m_colors.insert(QStringLiteral("on_accent"), onAccent.name(QColor::HexRgb).toUpper());
    m_colors.insert(QStringLiteral("accent_button_hover"), shade(QStringLiteral("accent_hover")));
    m_colors.insert(QStringLiteral("accent_button_pressed"), shade(QStringLiteral("accent_pressed")));
}
