#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class ConfigManager;
class GlassCard;
class ModernButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

/// The stored settings as controls in six cards. Every change is written at
/// once; theme and accent changes are announced for the window to re-theme.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    /// The widest the cards grow: lines stay readable on a wide screen.
    static constexpr int MaxContentWidth = 960;

    explicit SettingsPage(ConfigManager *config, QWidget *parent = nullptr);

    /// The check box storing this setting key (its object name), or null.
    QCheckBox *check_box(const QString &key) const { return m_boxes.value(key); }
    QComboBox *language_combo() const { return m_language; }
    QComboBox *theme_combo() const { return m_theme; }
    QSlider *intensity_slider() const { return m_intensity; }
    /// The slider's value as the page shows it beside the slider ("80 %").
    QLabel *intensity_label() const { return m_intensity_value; }
    QSpinBox *notify_duration() const { return m_notify_duration; }
    QLabel *accent_preview() const { return m_accent_preview; }
    QLabel *language_hint() const { return m_language_hint; }
    QPushButton *accent_button() const;
    QPushButton *clear_logs_button() const;
    QPushButton *reset_button() const;
    QPushButton *sign_out_button() const;
    /// "Restart now" under the language hint, shown once another language is chosen.
    QPushButton *restart_button() const;

signals:
    void theme_changed(const QString &theme_id, const QString &accent);
    void settings_changed();
    /// The stored session was cleared: changes from now on are nobody's.
    void signed_out();
    /// Another language was chosen: it shows after a restart.
    void language_chosen(const QString &code);
    /// "Restart now" was pressed: the new language shows after a restart.
    void restart_requested();

private:
    QLabel *_heading(const QString &text);
    QCheckBox *add_box(GlassCard *card, const QString &key, const char *text_key, bool fallback);
    void _load();
    void _save();
    void _on_theme();
    void _choose_accent();
    void _on_language();
    void _clear_logs();
    void _logout();
    void _reset();
    void show_accent(const QString &accent, bool bordered);
    void show_intensity(int value);

    ConfigManager *m_config = nullptr;
    QVBoxLayout *m_form = nullptr;
    QMap<QString, QCheckBox *> m_boxes;  // by setting key
    QMap<QString, bool> m_defaults;    // each box's value when the key is missing
    QComboBox *m_language = nullptr;
    QComboBox *m_theme = nullptr;
    QLabel *m_accent_preview = nullptr;
    ModernButton *m_accent = nullptr;
    QSlider *m_intensity = nullptr;
    QLabel *m_intensity_value = nullptr;
    QSpinBox *m_notify_duration = nullptr;
    QSpinBox *m_keep_runs = nullptr;
    QSpinBox *m_keep_backups = nullptr;
    QSpinBox *m_keep_days = nullptr;
    ModernButton *m_clear_logs = nullptr;
    ModernButton *m_reset = nullptr;
    ModernButton *m_logout = nullptr;
    QLabel *m_language_hint = nullptr;
    ModernButton *m_restart = nullptr;
};
