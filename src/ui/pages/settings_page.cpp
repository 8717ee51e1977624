#include "ui/pages/settings_page.h"

#include "core/setting_keys.h"

#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/i18n.h"
#include "core/retention.h"
#include "core/ignore_failure.h"
#include "core/logger.h"
#include "ui/pages/page_scaffold.h"
#include "ui/themes.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/keep_applied_box.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/themed_message_box.h"
#include "ui/widgets/wrap_label.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const QString DefaultAccent = QStringLiteral("#3B82F6");

// A check box's text from the language table; "&" would otherwise mark a shortcut.
QString checkText(const QString &key)
{
    return i18n::t(key).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QHBoxLayout *labelledRow(const QString &label, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new WrapLabel(label, parent));
    return row;
}

} // namespace

SettingsPage::SettingsPage(ConfigManager *configManager, QWidget *parent)
    : QWidget(parent), m_config(configManager)
{
    m_form = build_page_scaffold(this, i18n::t(QStringLiteral("settings_title")), i18n::t(QStringLiteral("settings_subtitle")),
                                 QStringLiteral("SettingsContent"), 16);
    QWidget *content = m_form->parentWidget();
    content->setMaximumWidth(MaxContentWidth);

    // Language
    auto *language = new GlassCard(content);
    language->add_widget(_heading(i18n::t(QStringLiteral("language"))));
    m_language = new QComboBox(language);
    m_language->setObjectName(QStringLiteral("LanguageCombo"));
    for (const QString &code : i18n::SUPPORTED)
        m_language->addItem(i18n::LANG_NAMES.value(code, code), code);
    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(m_language, 1);
    m_language->setAccessibleName(i18n::t(QStringLiteral("language")));
    language->add_layout(languageRow);
    auto *hint = new WrapLabel(i18n::t(QStringLiteral("language_hint")), language);
    hint->setObjectName(QStringLiteral("MutedLabel"));
    hint->setWordWrap(true);
    m_language_hint = hint;
    language->add_widget(hint);
    m_restart = new ModernButton(i18n::t(QStringLiteral("restart_now")), language, true);
    m_restart->hide();
    connect(m_restart, &QPushButton::clicked, this, &SettingsPage::restart_requested);
    auto *restartRow = new QHBoxLayout;
    restartRow->addWidget(m_restart);
    restartRow->addStretch(1);
    language->add_layout(restartRow);
    m_form->addWidget(language);

    // Appearance
    auto *appearance = new GlassCard(content);
    appearance->add_widget(_heading(i18n::t(QStringLiteral("appearance"))));
    m_theme = new QComboBox(appearance);
    m_theme->setObjectName(QStringLiteral("ThemeCombo"));
    for (const auto &theme : THEMES())
        m_theme->addItem(theme.second.value(QStringLiteral("name")), theme.first);
    QHBoxLayout *themeRow = labelledRow(i18n::t(QStringLiteral("theme")), appearance);
    themeRow->addWidget(m_theme, 1);
    m_theme->setAccessibleName(i18n::t(QStringLiteral("theme")));
    appearance->add_layout(themeRow);
    m_accent_preview = new QLabel(appearance);
    m_accent_preview->setObjectName(QStringLiteral("AccentPreview"));
    m_accent_preview->setFixedSize(28, 28);
    show_accent(DefaultAccent, false);
    m_accent = new ModernButton(i18n::t(QStringLiteral("set_choose_color")), appearance, false);
    QHBoxLayout *accentRow = labelledRow(i18n::t(QStringLiteral("accent_color")), appearance);
    accentRow->addWidget(m_accent_preview);
    accentRow->addWidget(m_accent);
    accentRow->addStretch(1);
    appearance->add_layout(accentRow);
    add_box(appearance, QStringLiteral("use_theme_accent"), "use_theme_accent", true);
    m_form->addWidget(appearance);

    // Motion & effects
    auto *motion = new GlassCard(content);
    motion->add_widget(_heading(i18n::t(QStringLiteral("motion"))));
    add_box(motion, QStringLiteral("animations_enabled"), "enable_animations", true);
    m_intensity = new QSlider(Qt::Horizontal, motion);
    m_intensity->setObjectName(QStringLiteral("AnimationIntensity"));
    m_intensity->setRange(20, 100);
    m_intensity_value = new QLabel(motion);
    m_intensity_value->setObjectName(QStringLiteral("AnimationIntensityValue"));
    // As wide as the widest value, so that the slider does not shift while it moves.
    m_intensity_value->setMinimumWidth(
        m_intensity_value->fontMetrics().horizontalAdvance(i18n::t(QStringLiteral("pages_percent")).arg(100)) + 4);
    m_intensity_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QHBoxLayout *intensityRow = labelledRow(i18n::t(QStringLiteral("anim_intensity")), motion);
    intensityRow->addWidget(m_intensity, 1);
    intensityRow->addWidget(m_intensity_value);
    motion->add_layout(intensityRow);
    m_intensity->setAccessibleName(i18n::t(QStringLiteral("anim_intensity")));
    add_box(motion, QStringLiteral("page_animations"), "page_animations", true);
    add_box(motion, QStringLiteral("hover_effects"), "hover_effects", true);
    add_box(motion, QStringLiteral("smooth_scroll"), "smooth_scroll", true);
    add_box(motion, QStringLiteral("rounded_corners"), "rounded_corners", true);
    add_box(motion, QStringLiteral("glow_effects"), "glow_effects", true);
    add_box(motion, QStringLiteral("background_effects"), "gradient_bg", true);
    m_form->addWidget(motion);

    // Tweaks
    auto *tweaks = new GlassCard(content);
    tweaks->add_widget(_heading(i18n::t(QStringLiteral("set_tweaks"))));
    add_box(tweaks, setting_keys::ConfirmBeforeApply, "set_confirm", true);
    add_box(tweaks, setting_keys::AutoBackup, "set_backups", true);
    add_box(tweaks, setting_keys::AutoRestorePoint, "set_restore_point", true);
    add_box(tweaks, setting_keys::ShowDetailedOutput, "set_detailed", true);
    add_box(tweaks, QStringLiteral("check_admin_on_start"), "set_check_admin", true);
    m_notify_duration = new QSpinBox(tweaks);
    m_notify_duration->setObjectName(QStringLiteral("NotificationDuration"));
    m_notify_duration->setRange(2, 15);
    m_notify_duration->setSuffix(i18n::t(QStringLiteral("set_sec")));
    QHBoxLayout *durationRow = labelledRow(i18n::t(QStringLiteral("set_notify_duration")), tweaks);
    durationRow->addWidget(m_notify_duration);
    durationRow->addStretch(1);
    tweaks->add_layout(durationRow);
    m_notify_duration->setAccessibleName(i18n::t(QStringLiteral("set_notify_duration")));
    m_form->addWidget(tweaks);

    // History and backups: how much is kept
    auto *retention = new GlassCard(content);
    retention->add_widget(_heading(i18n::t(QStringLiteral("retention_title"))));
    m_keep_runs = new QSpinBox(retention);
    m_keep_runs->setRange(10, 100000);
    m_keep_backups = new QSpinBox(retention);
    m_keep_backups->setRange(1, 1000);
    m_keep_days = new QSpinBox(retention);
    m_keep_days->setRange(0, 36500);
    m_keep_days->setSuffix(i18n::t(QStringLiteral("retention_days_suffix")));
    m_keep_days->setSpecialValueText(i18n::t(QStringLiteral("retention_never")));
    for (const auto &[box, key] : {std::pair{m_keep_runs, "retention_runs"}, std::pair{m_keep_backups, "retention_backups"},
                                   std::pair{m_keep_days, "retention_days"}}) {
        const QString label = i18n::t(QLatin1String(key));
        box->setObjectName(QLatin1String(key));
        box->setAccessibleName(label);
        QHBoxLayout *row = labelledRow(label, retention);
        row->addWidget(box);
        row->addStretch(1);
        retention->add_layout(row);
    }
    retention->add_widget(new WrapLabel(i18n::t(QStringLiteral("retention_note")), retention));
    m_form->addWidget(retention);

    // Application
    auto *application = new GlassCard(content);
    application->add_widget(_heading(i18n::t(QStringLiteral("set_application"))));
    add_box(application, QStringLiteral("start_minimized"), "set_start_min", false);
    add_box(application, QStringLiteral("remember_window_size"), "set_remember", true);
    add_box(application, QStringLiteral("show_login"), "set_show_login", true);
    add_box(application, QStringLiteral("show_welcome"), "set_show_welcome", true);
    add_box(application, QStringLiteral("show_loading_message"), "set_show_wait", true);
    m_clear_logs = new ModernButton(i18n::t(QStringLiteral("set_clear_logs")), application, false);
    m_reset = new ModernButton(i18n::t(QStringLiteral("set_reset")), application, false);
    m_logout = new ModernButton(i18n::t(QStringLiteral("set_sign_out")), application, false);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_clear_logs);
    actions->addWidget(m_reset);
    actions->addWidget(m_logout);
    actions->addStretch(1);
    application->add_layout(actions);
    m_form->addWidget(application);
    m_form->addStretch(1);

    _load();

    connect(m_language, &QComboBox::currentIndexChanged, this, [this] { _on_language(); });
    connect(m_theme, &QComboBox::currentIndexChanged, this, [this] { _on_theme(); });
    for (QCheckBox *box : std::as_const(m_boxes))
        connect(box, &QCheckBox::stateChanged, this, [this] { _save(); });
    // Its state is the scheduled task's, not a stored setting.
    tweaks->add_widget(new KeepAppliedBox(tweaks));
    connect(m_intensity, &QSlider::valueChanged, this, [this](int value) {
        show_intensity(value);
        _save();
    });
    connect(m_notify_duration, &QSpinBox::valueChanged, this, [this] { _save(); });
    for (QSpinBox *box : {m_keep_runs, m_keep_backups, m_keep_days})
        connect(box, &QSpinBox::valueChanged, this, [this] { _save(); });
    connect(m_accent, &QPushButton::clicked, this, [this] { _choose_accent(); });
    connect(m_clear_logs, &QPushButton::clicked, this, [this] { _clear_logs(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { _reset(); });
    connect(m_logout, &QPushButton::clicked, this, [this] { _logout(); });
}

QCheckBox *SettingsPage::add_box(GlassCard *card, const QString &key, const char *text_key, bool fallback)
{
    auto *box = new QCheckBox(checkText(QLatin1String(text_key)), card);
    box->setObjectName(key);
    card->add_widget(box);
    m_boxes.insert(key, box);
    m_defaults.insert(key, fallback);
    return box;
}

QPushButton *SettingsPage::accent_button() const
{
    return m_accent;
}

QPushButton *SettingsPage::clear_logs_button() const
{
    return m_clear_logs;
}

QPushButton *SettingsPage::reset_button() const
{
    return m_reset;
}

QPushButton *SettingsPage::sign_out_button() const
{
    return m_logout;
}

QPushButton *SettingsPage::restart_button() const
{
    return m_restart;
}

void SettingsPage::show_intensity(int value)
{
    const QString text = i18n::t(QStringLiteral("pages_percent")).arg(value);
    m_intensity_value->setText(text);
    m_intensity->setAccessibleDescription(text);
}

QLabel *SettingsPage::_heading(const QString &text)
{
    auto *label = new WrapLabel(text);
    label->setObjectName(QStringLiteral("CardTitle"));
    return label;
}

void SettingsPage::show_accent(const QString &accent, bool bordered)
{
    m_accent_preview->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 6px;%2")
            .arg(accent, bordered ? QStringLiteral(" border: 1px solid rgba(255,255,255,0.2);") : QString()));
}

void SettingsPage::_load()
{
    // Blocked notifications: loading must write nothing back and announce nothing.
    ignore_failure("a language the list does not hold leaves the list where it is", [&] {
        const QSignalBlocker block(m_language);
        const int i = m_language->findData(m_config->get_text(QStringLiteral("language"), QStringLiteral("en")));
        if (i >= 0)
            m_language->setCurrentIndex(i);
    });
    {
        const QSignalBlocker block(m_theme);
        const int i = m_theme->findData(m_config->get_text(QStringLiteral("theme"), QStringLiteral("dark")));
        if (i >= 0)
            m_theme->setCurrentIndex(i);
    }
    show_accent(m_config->get_text(QStringLiteral("accent_color"), DefaultAccent), true);

    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QSignalBlocker block(it.value());
        it.value()->setChecked(m_config->get_bool(it.key(), m_defaults.value(it.key(), true)));
    }
    {
        const QSignalBlocker block(m_intensity);
        const double intensity = m_config->get_real(QStringLiteral("animation_intensity"), 1.0) * 100.0;
        m_intensity->setValue(int(std::clamp(std::trunc(intensity), 20.0, 100.0)));
        show_intensity(m_intensity->value());
    }
    {
        const QSignalBlocker block(m_notify_duration);
        m_notify_duration->setValue(std::clamp(m_config->get_int(QStringLiteral("notification_duration_sec"), 4), 2, 15));
    }
    const Retention kept = Retention::from(*m_config);
    for (const auto &[box, value] : {std::pair{m_keep_runs, kept.history_runs}, std::pair{m_keep_backups, kept.backups_per_tweak},
                                     std::pair{m_keep_days, kept.days}}) {
        const QSignalBlocker block(box);
        box->setValue(value);
    }
}

void SettingsPage::_save()
{
    ConfigManager::Pairs values = {
        {QStringLiteral("animation_intensity"), m_intensity->value() / 100.0},
        {QStringLiteral("notification_duration_sec"), m_notify_duration->value()},
        {QStringLiteral("history_keep_runs"), m_keep_runs->value()},
        {QStringLiteral("backup_keep_per_tweak"), m_keep_backups->value()},
        {QStringLiteral("retention_days"), m_keep_days->value()},
    };
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        values.append({it.key(), it.value()->isChecked()});
    m_config->update(values);
    emit settings_changed();
}

void SettingsPage::_on_theme()
{
    const QString themeId = m_theme->currentData().toString();
    if (themeId.isEmpty())
        return;
    m_config->set(QStringLiteral("theme"), themeId);
    QString accent = m_config->get_text(QStringLiteral("accent_color"), DefaultAccent);
    if (m_boxes.value(QStringLiteral("use_theme_accent"))->isChecked()) {
        if (const Palette *palette = find_theme(themeId))
            accent = palette->value(QStringLiteral("default_accent"), accent);
        m_config->set(QStringLiteral("accent_color"), accent);
        show_accent(accent, true);
    }
    emit theme_changed(themeId, accent);
}

void SettingsPage::_choose_accent()
{
    const QColor start(m_config->get_text(QStringLiteral("accent_color"), DefaultAccent));
    // Qt's own dialog, so that it takes the theme's sheet like every other window.
    const QColor colour = QColorDialog::getColor(start, this, i18n::t(QStringLiteral("accent_color_title")),
                                                 QColorDialog::DontUseNativeDialog);
    if (!colour.isValid())
        return;
    const QString hex = colour.name(QColor::HexRgb).toLower();
    m_config->set(QStringLiteral("accent_color"), hex);
    show_accent(hex, true);
    emit theme_changed(m_config->get_text(QStringLiteral("theme"), QStringLiteral("dark")), hex);
}

void SettingsPage::_on_language()
{
    QString code = m_language->currentData().toString();
    if (code.isEmpty())
        code = QStringLiteral("en");
    m_config->set(QStringLiteral("language"), code);
    i18n::set_language(code);
    ignore_failure("the language is set for this run; the file is written again with the next change",
                   [&] { m_config->save(); });
    // Pages built already keep their texts: say when the change shows (in the new language).
    m_language_hint->setText(i18n::t(QStringLiteral("language_restart")));
    m_restart->setText(i18n::t(QStringLiteral("restart_now")));
    m_restart->show();
    emit settings_changed();
    emit language_chosen(code);
}

void SettingsPage::_clear_logs()
{
    const int n = clear_logs();
    ThemedMessageBox::inform(this, i18n::t(QStringLiteral("set_logs")), i18n::t(QStringLiteral("set_cleared_logs")).arg(n));
}

void SettingsPage::_logout()
{
    try {
        SessionManager session;
        const UserPtr user = session.user();
        if (user) {
            // Signing out cannot be taken back here: No is the default answer.
            ThemedMessageBox box(ThemedMessageBox::Kind::Question, i18n::t(QStringLiteral("set_sign_out")),
                                 i18n::t(QStringLiteral("pages_sign_out_q")).arg(user->display_name()),
                                 QDialogButtonBox::Yes | QDialogButtonBox::No, this);
            if (auto *yes = qobject_cast<QPushButton *>(box.button(QDialogButtonBox::Yes)))
                yes->setDefault(false);
            if (auto *no = qobject_cast<QPushButton *>(box.button(QDialogButtonBox::No))) {
                no->setDefault(true);
                no->setFocus();
            }
            if (box.run() != QDialogButtonBox::Yes)
                return;
        }
        const bool discord = user && user->provider == QLatin1String("discord");
        session.clear();
        emit signed_out();
        // Only a Discord account hears about Discord.
        const QString what = discord ? i18n::t(QStringLiteral("set_signed_out_discord"))
                             : user  ? i18n::t(QStringLiteral("set_signed_out_plain"))
                                     : i18n::t(QStringLiteral("set_no_one"));
        ThemedMessageBox::inform(this, i18n::t(QStringLiteral("set_signed_out")),
                                 what + i18n::t(QStringLiteral("set_login_next")));
    } catch (const std::exception &e) {
        ThemedMessageBox::warn(this, i18n::t(QStringLiteral("set_sign_out")), QString::fromUtf8(e.what()));
    }
}

void SettingsPage::_reset()
{
    if (!ThemedMessageBox::ask(this, i18n::t(QStringLiteral("set_reset_title")), i18n::t(QStringLiteral("set_reset_q"))))
        return;
    m_config->reset();
    _load();
    emit theme_changed(m_config->get_text(QStringLiteral("theme"), QStringLiteral("dark")),
                       m_config->get_text(QStringLiteral("accent_color"), DefaultAccent));
    emit settings_changed();
}
