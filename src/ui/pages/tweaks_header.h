#pragma once

#include <QWidget>

class ModernButton;
class QCheckBox;
class QLabel;
class QLineEdit;

/// The tweaks page's header: the title and the counts below it, the search
/// field and the "Apply selected", "⚡ Quick Optimize" and "Presets" buttons,
/// and below them the boxes that hide preference-only tweaks and tweaks with
/// no effect here (there, a narrow window still holds them in any language).
class TweaksHeader : public QWidget
{
    Q_OBJECT

public:
    explicit TweaksHeader(QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }
    QLineEdit *search() const { return m_search; }
    ModernButton *apply_selected_button() const { return m_apply_selected; }
    ModernButton *quick_button() const { return m_quick; }
    ModernButton *presets_button() const { return m_presets; }
    bool hides_preferences() const;
    bool hides_no_effect() const;

signals:
    /// A hide box changed: the grid must be laid out again.
    void filters_changed();

private:
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLineEdit *m_search = nullptr;
    ModernButton *m_apply_selected = nullptr;
    ModernButton *m_quick = nullptr;
    ModernButton *m_presets = nullptr;
    QCheckBox *m_hide_preferences = nullptr;
    QCheckBox *m_hide_no_effect = nullptr; // hides the tweaks Windows 10/11 ignores
};
