#pragma once

#include "ui/themes.h"

#include <QString>

class ConfigManager;

/// The active theme, accent and interface font, and the application style
/// sheet built from them. Widgets take their look from object names the sheet
/// styles ("GlassCard", "PrimaryButton", "SectionTitle", "MutedLabel", ...).
/// Nothing here applies the sheet; callers set build_stylesheet() themselves.
class ThemeManager
{
public:
    explicit ThemeManager(const QString &theme_id = QStringLiteral("dark"),
                          const QString &accent = QStringLiteral("#3B82F6"),
                          const QString &font_family = QString());

    const QString &theme_id() const { return m_theme_id; }
    const QString &accent() const { return m_accent; }
    /// The font-family value of the sheet, e.g. "Inter", "Segoe UI", "SF Pro Display", sans-serif.
    const QString &font_list() const { return m_font_list; }

    /// Unknown ids are ignored.
    void set_theme(const QString &theme_id);
    /// Recomputes accent, accent_hover and accent_pressed only.
    void set_accent(const QString &accent);
    /// The theme with its own default accent; unknown ids are ignored.
    void apply_theme_defaults(const QString &theme_id);
    void set_ui_font(const QString &family);

    /// The working palette: the theme's colours plus accent, accent_hover, accent_pressed.
    const Palette &colors() const { return m_colors; }
    QString get(const QString &key, const QString &fallback = QString()) const;

    /// The look settings the sheet honours. All true gives the standard sheet.
    struct StyleOptions
    {
        bool hover_effects = true;      // the :hover rules
        bool rounded_corners = true;    // off: every radius 0
        bool glow_effects = true;       // drawn by the floating chrome, not the sheet
        bool background_effects = true; // off: a plain bg_primary window background
        /// From the settings hover_effects, rounded_corners, glow_effects, background_effects.
        static StyleOptions from(const ConfigManager &config);
        bool operator==(const StyleOptions &o) const
        {
            return hover_effects == o.hover_effects && rounded_corners == o.rounded_corners
                   && glow_effects == o.glow_effects && background_effects == o.background_effects;
        }
        bool operator!=(const StyleOptions &o) const { return !(*this == o); }
    };

    QString build_stylesheet() const { return build_stylesheet(StyleOptions{}); }
    QString build_stylesheet(const StyleOptions &options) const;

    /// Each channel times factor, truncated, capped at 255; a colour that is not
    /// #RRGGBB comes back as the input without its leading '#'.
    static QString lighten(const QString &colour, double factor);
    /// As lighten without the cap.
    static QString darken(const QString &colour, double factor);

private:
    void recompute_palette();
    void recompute_accent();

    QString m_theme_id;
    QString m_accent;
    QString m_font_list;
    Palette m_colors;
};
