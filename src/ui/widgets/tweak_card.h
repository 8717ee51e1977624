#pragma once

#include "core/engine/base_tweak.h"
#include "ui/widgets/glass_card.h"

#include <QString>

#include <optional>

class QCheckBox;
class QLabel;

/// One tweak in the tweaks page's grid: risk badge, category, name,
/// description, state text and a switch. Every action leaves the card as a
/// signal carrying the tweak's id; the card only reads the tweak's state.
///
/// State checks that may start a process run in the background: the card shows
/// "Checking…" until the answer arrives, and the switch stays usable.
class TweakCard : public GlassCard
{
    Q_OBJECT

public:
    explicit TweakCard(TweakPtr tweak, QWidget *parent = nullptr);

    bool is_selected() const;
    /// Moves the switch without any signal; the state text stays.
    void set_selected(bool selected);
    /// Asks the tweak for its state and shows it.
    void refresh_state();
    /// Shows "Applied"/"Off" without asking the tweak.
    void mark_applied(bool applied);
    /// Shows work on the tweak under way ("Restoring…") with the switch held
    /// still; the next state shown (refresh_state, mark_applied) ends it.
    void show_working(const QString &text);

    /// Whether a state check is still out.
    bool is_checking() const { return m_checking; }

    const TweakPtr &tweak() const { return m_tweak; }
    const TweakMeta &meta() const { return m_meta; }
    QString badge_text() const;
    QString badge_colour() const { return m_badge_colour; }
    QString state_text() const;
    QString state_colour() const { return m_state_colour; }

    QLabel *title_lbl = nullptr;
    QLabel *desc_lbl = nullptr;
    QLabel *status_lbl = nullptr;
    QLabel *info_btn = nullptr;
    QCheckBox *toggle = nullptr;
    QCheckBox *checkbox = nullptr; // the same switch

    static constexpr const char *Muted = "#737373";
    static constexpr const char *Green = "#22C55E";
    static constexpr const char *Amber = "#F59E0B";

signals:
    void apply_clicked(const QString &id);
    void restore_clicked(const QString &id);
    void info_clicked(const QString &id);
    void selection_changed(const QString &id, bool on);
    void toggled(const QString &id, bool on);
    /// A state check's answer has been shown (the page recounts its header).
    void state_refreshed(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _on_toggle(bool on);
    void show_state(std::optional<TweakStatus> status, bool move_switch);
    void set_state(const QString &text, const QString &colour);
    void set_switch(bool on);

    TweakPtr m_tweak;
    TweakMeta m_meta;
    QLabel *m_badge = nullptr;
    QString m_badge_colour;
    QString m_state_colour;
    quint64 m_check_generation = 0;
    bool m_checking = false;
    bool m_user_moved = false;
};
