#include "ui/theme_manager.h"

#include "core/config_manager.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

ThemeManager::StyleOptions ThemeManager::StyleOptions::from(const ConfigManager &config)
{
    StyleOptions options;
    options.hover_effects = config.get_bool(QStringLiteral("hover_effects"), true);
    options.rounded_corners = config.get_bool(QStringLiteral("rounded_corners"), true);
    options.glow_effects = config.get_bool(QStringLiteral("glow_effects"), true);
    options.background_effects = config.get_bool(QStringLiteral("background_effects"), true);
    return options;
}

static void register_ui_resources()
{
    // The sheet's images live in this static library: pull its resources in by hand.
    static const bool registered = [] {
        Q_INIT_RESOURCE(ui);
        return true;
    }();
    Q_UNUSED(registered);
}

// The application style sheet. Kept apart from the manager's state handling
// because it is long; every rule reads the working palette.
QString ThemeManager::build_stylesheet(const StyleOptions &options) const
{
    register_ui_resources();
    const auto c = [this](const char *key) { return m_colors.value(QLatin1String(key)); };
    const QString hgrad = QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)");

    QStringList rules;
    rules << QStringLiteral("QWidget { font-family: %1; font-size: 13px; color: %2; background: transparent; }")
                 .arg(m_font_list, c("text_primary"));
    if (options.background_effects)
        rules << QStringLiteral("QMainWindow, #MainWindow, #LoginWindow, #WelcomeWindow { background: "
                                "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:0.5 %2, stop:1 %3); }")
                     .arg(c("gradient_start"), c("gradient_mid"), c("gradient_end"));
    else
        rules << QStringLiteral("QMainWindow, #MainWindow, #LoginWindow, #WelcomeWindow { background: %1; }")
                     .arg(c("bg_primary"));
    rules << QStringLiteral("#Sidebar { background: %1; border-right: 1px solid %2; }").arg(c("sidebar_bg"), c("border"));
    rules << QStringLiteral("#SidebarButton { background: transparent; border: none; border-radius: 12px; color: %1; "
                            "text-align: left; padding: 12px 16px; font-size: 14px; font-weight: 500; }")
                 .arg(c("text_secondary"));
    rules << QStringLiteral("#SidebarButton:hover { background: rgba(255,255,255,0.06); color: %1; }").arg(c("text_primary"));
    rules << QStringLiteral("#SidebarButton[active=\"true\"] { background: %1; color: white; font-weight: 600; }").arg(c("accent"));
    rules << QStringLiteral("#AppTitle { font-size: 18px; font-weight: 700; color: %1; letter-spacing: 0.5px; }").arg(c("text_primary"));
    rules << QStringLiteral("#AppSubtitle { font-size: 11px; color: %1; letter-spacing: 1px; }").arg(c("text_muted"));
    rules << QStringLiteral("#GlassCard { background: %1; border: 1px solid %2; border-radius: 18px; }").arg(c("bg_card"), c("border"));
    rules << QStringLiteral("#GlassCard:hover { background: %1; border: 1px solid %2; }").arg(c("bg_card_hover"), c("border_strong"));
    rules << QStringLiteral("#PrimaryButton { background: %1; color: white; border: none; border-radius: 12px; "
                            "padding: 11px 22px; font-weight: 600; font-size: 13px; }")
                 .arg(hgrad.arg(c("accent"), c("accent_hover")));
    rules << QStringLiteral("#PrimaryButton:hover { background: %1; }").arg(c("accent_hover"));
    rules << QStringLiteral("#PrimaryButton:pressed { background: %1; }").arg(c("accent_pressed"));
    rules << QStringLiteral("#PrimaryButton:disabled { background: %1; color: %2; }").arg(c("bg_tertiary"), c("text_muted"));
    rules << QStringLiteral("#SecondaryButton { background: transparent; color: %1; border: 1px solid %2; "
                            "border-radius: 12px; padding: 11px 20px; font-weight: 500; }")
                 .arg(c("text_primary"), c("border_strong"));
    rules << QStringLiteral("#SecondaryButton:hover { background: rgba(255,255,255,0.05); border-color: %1; color: %1; }")
                 .arg(c("accent"));
    rules << QStringLiteral("#DangerButton { background: %1; color: white; border: none; border-radius: 12px; "
                            "padding: 11px 20px; font-weight: 600; }")
                 .arg(c("error"));
    rules << QStringLiteral("#DiscordButton { background: %1; color: white; border: none; border-radius: 14px; "
                            "padding: 14px 28px; font-weight: 700; font-size: 15px; }")
                 .arg(hgrad.arg(QStringLiteral("#5865F2"), QStringLiteral("#4752C4")));
    rules << QStringLiteral("#DiscordButton:hover { background: #4752C4; }");
    rules << QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }");
    rules << QStringLiteral("QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 30px; }")
                 .arg(c("border_strong"));
    rules << QStringLiteral("QScrollBar::handle:vertical:hover { background: %1; }").arg(c("text_muted"));
    rules << QStringLiteral("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }");
    rules << QStringLiteral("QScrollBar:horizontal { height: 0; }");
    rules << QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    rules << QStringLiteral("#SectionTitle { font-size: 24px; font-weight: 700; color: %1; letter-spacing: -0.4px; }")
                 .arg(c("text_primary"));
    rules << QStringLiteral("#SectionSubtitle { font-size: 13px; color: %1; }").arg(c("text_secondary"));
    rules << QStringLiteral("#CardTitle { font-size: 15px; font-weight: 600; color: %1; }").arg(c("text_primary"));
    rules << QStringLiteral("#CardValue { font-size: 20px; font-weight: 700; color: %1; }").arg(c("accent"));
    rules << QStringLiteral("#MutedLabel { color: %1; font-size: 12px; }").arg(c("text_muted"));
    rules << QStringLiteral("#TypewriterLabel { color: %1; font-size: 18px; font-weight: 500; }").arg(c("text_primary"));
    rules << QStringLiteral("#ProfileName { font-size: 13px; font-weight: 600; color: %1; }").arg(c("text_primary"));
    rules << QStringLiteral("QLineEdit, QComboBox, QSpinBox { background: %1; border: 1px solid %2; border-radius: 10px; "
                            "padding: 9px 14px; color: %3; selection-background-color: %4; }")
                 .arg(c("bg_tertiary"), c("border"), c("text_primary"), c("accent"));
    rules << QStringLiteral("QLineEdit:focus, QComboBox:focus { border: 1px solid %1; }").arg(c("accent"));
    rules << QStringLiteral("QComboBox::drop-down { border: none; width: 28px; }");
    // A styled drop-down loses the platform's arrow; draw our own so the box
    // still reads as a list to open.
    rules << QStringLiteral("QComboBox::down-arrow { image: url(:/ui/chevron-down.png); width: 12px; height: 8px; }");
    rules << QStringLiteral("QComboBox QAbstractItemView { background: %1; border: 1px solid %2; "
                            "selection-background-color: %3; color: %4; border-radius: 8px; }")
                 .arg(c("bg_secondary"), c("border"), c("accent"), c("text_primary"));
    rules << QStringLiteral("QCheckBox { spacing: 8px; color: %1; }").arg(c("text_primary"));
    rules << QStringLiteral("QCheckBox::indicator { width: 18px; height: 18px; border-radius: 5px; "
                            "border: 1px solid %1; background: %2; }")
                 .arg(c("border_strong"), c("bg_tertiary"));
    rules << QStringLiteral("QCheckBox::indicator:checked { background: %1; border-color: %1; }").arg(c("accent"));
    rules << QStringLiteral("QSlider::groove:horizontal { height: 6px; background: %1; border-radius: 3px; }")
                 .arg(c("bg_tertiary"));
    rules << QStringLiteral("QSlider::handle:horizontal { width: 16px; height: 16px; margin: -5px 0; "
                            "background: %1; border-radius: 8px; }")
                 .arg(c("accent"));
    rules << QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 6px; text-align: center; "
                            "color: %2; height: 12px; }")
                 .arg(c("bg_tertiary"), c("text_primary"));
    rules << QStringLiteral("QProgressBar::chunk { background: %1; border-radius: 6px; }")
                 .arg(hgrad.arg(c("accent"), c("accent_hover")));
    rules << QStringLiteral("QStackedWidget { background: transparent; }");
    rules << QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                            "padding: 6px 10px; }")
                 .arg(c("bg_secondary"), c("text_primary"), c("border"));
    if (!options.hover_effects)
        rules.erase(std::remove_if(rules.begin(), rules.end(),
                                   [](const QString &rule) { return rule.section(QLatin1Char('{'), 0, 0).contains(QLatin1String(":hover")); }),
                    rules.end());
    QString sheet = rules.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (!options.rounded_corners)
        sheet.replace(QRegularExpression(QStringLiteral("border-radius: \\d+px")), QStringLiteral("border-radius: 0px"));
    return sheet;
}
