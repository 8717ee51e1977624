#include "ui/theme_manager.h"

#include "ui/theme_contrast.h"

#include "core/config_manager.h"

#include <QColor>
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

    // Colours the sheet derives from the palette: the light themes trade the
    // dark chrome for a light one, and every text on a filled surface is
    // chosen for that surface.
    const bool light = theme_contrast::relative_luminance(QColor(c("text_primary"))) < 0.5;
    const QString wash = light ? QStringLiteral("rgba(15, 23, 42, 0.06)") : QStringLiteral("rgba(255,255,255,0.06)");
    const QString washStrong = light ? QStringLiteral("rgba(15, 23, 42, 0.10)") : QStringLiteral("rgba(255,255,255,0.1)");
    const QString chrome = light ? QStringLiteral("rgba(255, 255, 255, 0.96)") : QStringLiteral("rgba(14, 14, 14, 0.96)");
    const QString chromeBorder = light ? c("border_strong") : QStringLiteral("rgba(255,255,255,0.1)");
    const QString chevron = light ? QStringLiteral("dark") : QStringLiteral("light");
    const QColor bg(c("bg_primary"));
    const QColor accent(c("accent"));
    const QString tick = c("on_accent") == QLatin1String("#000000") ? QStringLiteral("black") : QStringLiteral("white");
    // The focus ring must stand out from the page even with a pale accent on a pale theme.
    const QString ring = accent.isValid() && theme_contrast::contrast_ratio(accent, bg) >= theme_contrast::SecondaryRatio
                             ? c("accent") : c("text_primary");
    const QColor errorColour(c("error"));
    const QString danger = errorColour.isValid()
                               ? theme_contrast::readable_surface(errorColour, Qt::black, Qt::white).name().toUpper()
                               : c("error");

    // A control that cannot be used is drawn faint and without colour: the
    // text half-way into its surface, turned grey, so that no theme's disabled
    // button (a light orange on brown, say) reads like the accent's.
    const auto surface = [&c, &bg](const char *key) { return theme_contrast::over(theme_contrast::parse_colour(c(key)), bg); };
    QColor faint = theme_contrast::over(
        QColor::fromRgbF(QColor(c("text_primary")).redF(), QColor(c("text_primary")).greenF(),
                         QColor(c("text_primary")).blueF(), 0.34),
        surface("bg_tertiary"));
    faint = QColor::fromHslF(faint.hslHueF() < 0 ? 0 : faint.hslHueF(), std::min<float>(faint.hslSaturationF(), 0.08f),
                             faint.lightnessF());
    const QString disabled = faint.name().toUpper();
    // The switch's Off knob: the theme's secondary text without its colour, so
    // a bright tint (Cyber's mint) is never taken for On.
    const QColor knob(c("text_secondary"));
    const QString knobOff = QColor::fromHslF(knob.hslHueF() < 0 ? 0 : knob.hslHueF(),
                                             std::min<float>(knob.hslSaturationF(), 0.10f), knob.lightnessF())
                                .name()
                                .toUpper();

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
    rules << QStringLiteral("#SidebarButton:hover { background: %2; color: %1; }").arg(c("text_primary"), wash);
    rules << QStringLiteral("#SidebarButton[active=\"true\"] { background: %1; color: %2; font-weight: 600; }").arg(c("accent"), c("on_accent"));
    rules << QStringLiteral("#SidebarButton:focus { border: 2px solid %1; padding: 10px 14px; }")
                 .arg(c("text_primary"));
    rules << QStringLiteral("#AppTitle { font-size: 18px; font-weight: 700; color: %1; letter-spacing: 0.5px; }").arg(c("text_primary"));
    rules << QStringLiteral("#AppSubtitle { font-size: 11px; color: %1; letter-spacing: 1px; }").arg(c("text_muted"));
    rules << QStringLiteral("#GlassCard { background: %1; border: 1px solid %2; border-radius: 18px; }").arg(c("bg_card"), c("border"));
    rules << QStringLiteral("#GlassCard:hover { background: %1; border: 1px solid %2; }").arg(c("bg_card_hover"), c("border_strong"));
    rules << QStringLiteral("#PrimaryButton { background: %1; color: %2; border: none; border-radius: 12px; "
                            "padding: 11px 22px; font-weight: 600; font-size: 13px; }")
                 .arg(hgrad.arg(c("accent"), c("accent_button_hover")), c("on_accent"));
    rules << QStringLiteral("#PrimaryButton:hover { background: %1; }").arg(c("accent_button_hover"));
    rules << QStringLiteral("#PrimaryButton:pressed { background: %1; }").arg(c("accent_button_pressed"));
    rules << QStringLiteral("#PrimaryButton:disabled { background: %1; color: %2; border: 1px dashed %3; padding: 10px 21px; }")
                 .arg(c("bg_tertiary"), disabled, c("border_strong"));
    rules << QStringLiteral("#SecondaryButton { background: transparent; color: %1; border: 1px solid %2; "
                            "border-radius: 12px; padding: 11px 20px; font-weight: 500; }")
                 .arg(c("text_primary"), c("border_strong"));
    rules << QStringLiteral("#SecondaryButton:hover { background: %2; border-color: %1; color: %3; }")
                 .arg(ring, wash, c("text_primary"));
    rules << QStringLiteral("#SecondaryButton:disabled { background: %1; color: %2; border-color: %3; border-style: dashed; }")
                 .arg(c("bg_tertiary"), disabled, c("border_strong"));
    rules << QStringLiteral("#DangerButton { background: %1; color: white; border: none; border-radius: 12px; "
                            "padding: 11px 20px; font-weight: 600; }")
                 .arg(danger);
    rules << QStringLiteral("#DangerButton:disabled { background: %1; color: %2; border: 1px dashed %3; padding: 10px 19px; }")
                 .arg(c("bg_tertiary"), disabled, c("border_strong"));
    // The keyboard focus on buttons: a two-pixel ring on the button's own rounded edge,
    // the padding giving up the room so nothing moves. On a filled button the
    // ring takes the text's colour, which stands out from both the fill and the page.
    rules << QStringLiteral("#PrimaryButton:focus { border: 2px solid %1; padding: 9px 20px; }").arg(c("text_primary"));
    rules << QStringLiteral("#SecondaryButton:focus { border: 2px solid %1; border-style: solid; padding: 10px 19px; }")
                 .arg(ring);
    rules << QStringLiteral("#DangerButton:focus { border: 2px solid %1; padding: 9px 18px; }").arg(c("text_primary"));
    rules << QStringLiteral("#LinkButton { background: transparent; color: %1; border: 2px solid transparent; "
                            "border-radius: 6px; padding: 1px 4px; font-size: 12px; text-decoration: underline; }")
                 .arg(c("text_secondary"));
    rules << QStringLiteral("#LinkButton:hover { color: %1; }").arg(c("text_primary"));
    rules << QStringLiteral("#LinkButton:focus { border-color: %1; }").arg(ring);
    rules << QStringLiteral("#LinkButton:disabled { color: %1; text-decoration: none; }").arg(disabled);
    rules << QStringLiteral("#DiscordButton { background: %1; color: white; border: none; border-radius: 14px; "
                            "padding: 14px 28px; font-weight: 700; font-size: 15px; }")
                 .arg(hgrad.arg(QStringLiteral("#5865F2"), QStringLiteral("#4752C4")));
    rules << QStringLiteral("#DiscordButton:hover { background: #4752C4; }");
    // Column headers (History, the preview) in the theme's own colours: a
    // style that draws native headers (Windows') would put the theme's text on
    // its own light sections.
    rules << QStringLiteral("QHeaderView { background: %1; border: none; }").arg(c("bg_tertiary"));
    rules << QStringLiteral("QHeaderView::section { background: %1; color: %2; border: none; border-bottom: 1px solid %3; "
                            "border-right: 1px solid %4; padding: 6px 8px; font-weight: 600; }")
                 .arg(c("bg_tertiary"), c("text_primary"), c("border_strong"), c("border"));
    rules << QStringLiteral("QHeaderView::section:last { border-right: none; }");
    rules << QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }");
    rules << QStringLiteral("QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 30px; }")
                 .arg(c("border_strong"));
    rules << QStringLiteral("QScrollBar::handle:vertical:hover { background: %1; }").arg(c("text_muted"));
    rules << QStringLiteral("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }");
    rules << QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    rules << QStringLiteral("QScrollBar:horizontal { height: 0; }");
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
    // The keyboard focus: a two-pixel ring, one pixel of it taken from the padding.
    rules << QStringLiteral("QLineEdit:focus, QComboBox:focus, QSpinBox:focus { border: 2px solid %1; padding: 8px 13px; }")
                 .arg(ring);
    rules << QStringLiteral("QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled { color: %1; background: %2; "
                            "border-style: dashed; border-color: %3; }")
                 .arg(disabled, c("bg_secondary"), c("border_strong"));
    rules << QStringLiteral("QComboBox::down-arrow:disabled { image: none; }"); // nothing to open
    rules << QStringLiteral("QSpinBox { padding-right: 26px; }");
    rules << QStringLiteral("QSpinBox:focus { padding-right: 25px; }");
    rules << QStringLiteral("QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin: border; width: 22px; "
                            "background: transparent; border: none; }");
    rules << QStringLiteral("QSpinBox::up-button { subcontrol-position: top right; margin: 4px 4px 0 0; }");
    rules << QStringLiteral("QSpinBox::down-button { subcontrol-position: bottom right; margin: 0 4px 4px 0; }");
    rules << QStringLiteral("QSpinBox::up-button:hover, QSpinBox::down-button:hover { background: %1; border-radius: 5px; }")
                 .arg(washStrong);
    rules << QStringLiteral("QSpinBox::up-arrow { image: url(:/ui/chevron-up-%1.png); width: 10px; height: 7px; }").arg(chevron);
    rules << QStringLiteral("QSpinBox::down-arrow { image: url(:/ui/chevron-down-%1.png); width: 10px; height: 7px; }")
                 .arg(chevron);
    rules << QStringLiteral("QComboBox { combobox-popup: 0; }"); // a list that drops below the box
    rules << QStringLiteral("QComboBox::drop-down { border: none; width: 28px; }");
    // A styled drop-down loses the platform's arrow; draw our own so the box
    // still reads as a list to open.
    rules << QStringLiteral("QComboBox::down-arrow { image: url(:/ui/chevron-down-%1.png); width: 12px; height: 8px; }")
                 .arg(chevron);
    // The pop-up's frame and its item rows, so no platform colour shows between them.
    rules << QStringLiteral("QComboBox QFrame { background: %1; border: 1px solid %2; border-radius: 8px; }")
                 .arg(c("bg_secondary"), c("border_strong"));
    rules << QStringLiteral("QComboBox QAbstractItemView { background: %1; border: none; outline: 0; padding: 4px; "
                            "selection-background-color: %2; selection-color: %3; color: %4; }")
                 .arg(c("bg_secondary"), c("accent"), c("on_accent"), c("text_primary"));
    rules << QStringLiteral("QComboBox QAbstractItemView::item { min-height: 26px; padding: 2px 8px; border-radius: 6px; }");
    rules << QStringLiteral("QComboBox QAbstractItemView::item:selected { background: %1; color: %2; }")
                 .arg(c("accent"), c("on_accent"));
    rules << QStringLiteral("QCheckBox { spacing: 8px; color: %1; }").arg(c("text_primary"));
    rules << QStringLiteral("QCheckBox::indicator { width: 18px; height: 18px; border-radius: 5px; "
                            "border: 1px solid %1; background: %2; }")
                 .arg(c("text_muted"), c("bg_tertiary"));
    rules << QStringLiteral("QCheckBox::indicator:checked { background: %1; border-color: %1; "
                            "image: url(:/ui/check-%2.png); }")
                 .arg(c("accent"), tick);
    rules << QStringLiteral("QCheckBox::indicator:focus { border: 2px solid %1; }").arg(ring);
    rules << QStringLiteral("QCheckBox:disabled { color: %1; }").arg(disabled);
    rules << QStringLiteral("QCheckBox::indicator:disabled { background: transparent; border: 1px dashed %1; image: none; }")
                 .arg(disabled);
    rules << QStringLiteral("QSlider::groove:horizontal { height: 6px; background: %1; border-radius: 3px; }")
                 .arg(c("text_muted"));
    rules << QStringLiteral("QSlider::sub-page:horizontal { background: %1; border-radius: 3px; }").arg(c("accent"));
    rules << QStringLiteral("QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0; "
                            "background: %1; border: 1px solid %2; border-radius: 9px; }")
                 .arg(c("accent"), c("bg_primary"));
    rules << QStringLiteral("QSlider::handle:horizontal:focus { border: 2px solid %1; }").arg(c("text_primary"));
    rules << QStringLiteral("QSlider::sub-page:horizontal:disabled, QSlider::handle:horizontal:disabled { background: %1; }")
                 .arg(disabled);
    // The tweak card's switch paints itself from these.
    rules << QStringLiteral("ToggleSwitch { qproperty-trackOn: %1; qproperty-knobOn: %2; qproperty-trackOff: %3; "
                            "qproperty-knobOff: %4; qproperty-edge: %5; qproperty-ring: %6; }")
                 .arg(c("accent"), c("on_accent"), c("bg_tertiary"), knobOff, c("text_muted"), ring);
    // The floating chrome and the tweaks page's category column.
    rules << QStringLiteral("#BottomNav, #ProfileChip { background: %1; border: 1px solid %2; }").arg(chrome, chromeBorder);
    rules << QStringLiteral("#BottomNav { border-radius: 20px; }");
    rules << QStringLiteral("#ProfileChip { border-radius: 16px; }");
    rules << QStringLiteral("#ChipName { color: %1; font-size: 13px; font-weight: 700; background: transparent; }")
                 .arg(light ? c("text_primary") : QStringLiteral("#F5F5F5"));
    rules << QStringLiteral("#ChipSub { color: %1; font-size: 11px; background: transparent; }")
                 .arg(light ? c("text_secondary") : QStringLiteral("#A3A3A3"));
    rules << QStringLiteral("IconButton { background: transparent; border: none; border-radius: 12px; "
                            "qproperty-idleColour: %1; qproperty-hoverColour: %2; qproperty-activeColour: %3; }")
                 .arg(light ? c("text_secondary") : QStringLiteral("#A3A3A3"),
                      light ? c("text_primary") : QStringLiteral("#E5E5E5"),
                      light ? c("text_primary") : QStringLiteral("#FFFFFF"));
    rules << QStringLiteral("IconButton:hover { background: %1; }").arg(wash);
    rules << QStringLiteral("IconButton[active=\"true\"] { background: %1; }").arg(washStrong);
    rules << QStringLiteral("IconButton:focus { border: 2px solid %1; }").arg(ring);
    // The category column takes the theme's own sidebar colour (Sunset's is a warm brown).
    rules << QStringLiteral("#TweakCategorySidebar { background: %1; border-right: 1px solid %2; }")
                 .arg(c("sidebar_bg"), light ? c("border_strong") : c("border"));
    rules << QStringLiteral("#TweakCategorySidebar QPushButton { text-align: left; padding: 10px 12px; border: none; "
                            "border-radius: 10px; color: %1; font-size: 13px; font-weight: 600; background: transparent; }")
                 .arg(c("text_secondary"));
    rules << QStringLiteral("#TweakCategorySidebar QPushButton:hover { background: %1; color: %2; }")
                 .arg(wash, c("text_primary"));
    rules << QStringLiteral("#TweakCategorySidebar QPushButton:checked { background: %1; color: %2; }")
                 .arg(washStrong, c("text_primary"));
    rules << QStringLiteral("#TweakCategorySidebar QPushButton:focus { border: 2px solid %1; padding: 8px 10px; }")
                 .arg(ring);
    // Dialogs: the theme's surface, its own buttons, no platform icons on them.
    rules << QStringLiteral("QDialog { background: %1; color: %2; }").arg(c("bg_secondary"), c("text_primary"));
    rules << QStringLiteral("#ThemedDialog { background: %1; border: 1px solid %2; border-radius: 18px; }")
                 .arg(c("bg_secondary"), c("border_strong"));
    rules << QStringLiteral("#DialogTitle { font-size: 16px; font-weight: 700; color: %1; }").arg(c("text_primary"));
    rules << QStringLiteral("#DialogText { font-size: 13px; color: %1; }").arg(c("text_primary"));
    rules << QStringLiteral("QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }");
    rules << QStringLiteral("QDialog QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; "
                            "padding: 8px 18px; min-width: 64px; font-weight: 600; }")
                 .arg(c("bg_tertiary"), c("text_primary"), c("border_strong"));
    rules << QStringLiteral("QDialog QPushButton:hover { border-color: %1; }").arg(ring);
    rules << QStringLiteral("QDialog QPushButton:focus { border: 2px solid %1; }").arg(ring);
    // A dialog's way on (the preview's Apply) is marked by the property "primary": the
    // default button moves with the focus, the mark and its text colour do not.
    rules << QStringLiteral("QDialog QPushButton:default, QDialog #PrimaryButton, QDialog QPushButton[primary=\"true\"] "
                            "{ background: %1; color: %2; border: 1px solid %1; }")
                 .arg(c("accent"), c("on_accent"));
    rules << QStringLiteral("QDialog QPushButton:default:focus, QDialog #PrimaryButton:focus, "
                            "QDialog QPushButton[primary=\"true\"]:focus { border: 2px solid %1; }")
                 .arg(c("text_primary"));
    rules << QStringLiteral("QDialog QPushButton:disabled, QDialog QPushButton:default:disabled, QDialog #PrimaryButton:disabled, "
                            "QDialog QPushButton[primary=\"true\"]:disabled { background: %1; color: %2; border: 1px dashed %3; }")
                 .arg(c("bg_tertiary"), disabled, c("border_strong"));
    // A button with a menu (the preview's Export…) keeps room for its arrow.
    rules << QStringLiteral("QDialog QPushButton#PlanExportButton { padding-right: 34px; }");
    rules << QStringLiteral("QDialog QPushButton#PlanExportButton::menu-indicator { image: url(:/ui/chevron-down-%1.png); "
                            "subcontrol-origin: padding; subcontrol-position: center right; width: 10px; height: 7px; "
                            "right: 12px; }")
                 .arg(chevron);
    // Lists and tables (History, the preview, presets) on the theme's surface.
    rules << QStringLiteral("QTreeView, QListView { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; "
                            "alternate-background-color: %4; selection-background-color: %5; selection-color: %6; }")
                 .arg(c("bg_secondary"), c("text_primary"), c("border"), c("bg_tertiary"), c("accent"), c("on_accent"));
    // The chosen row keeps the accent's own text colour while the window is not active too.
    rules << QStringLiteral("QTreeView::item:selected, QListView::item:selected { background: %1; color: %2; }")
                 .arg(c("accent"), c("on_accent"));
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
