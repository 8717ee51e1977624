#pragma once

#include "core/engine/base_tweak.h"
#include "ui/widgets/glass_card.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

/// One tweak in the tweaks page's grid: risk badge, category, name,
/// description, state text and a switch. Every action leaves the card as a
/// signal carrying the tweak's id; the card only reads the tweak's state.
///
/// State checks that may start a process run in the background: the card shows
/// "Checking…" until the answer arrives, and the switch stays usable.
///
/// A tweak that only records a preference carries a "Preference only" badge.
/// A tweak found applied that this program never applied reads "Already set on
/// this PC"; turning its switch off restores nothing (nothing_to_undo) and the
/// switch stays on.
class TweakCard : public GlassCard
{
    Q_OBJECT

public:
    /// Without check_now the card shows "Checking…" until show_checked().
    explicit TweakCard(TweakPtr tweak, QWidget *parent = nullptr, bool check_now = true);

    /// Whether the switch is on (applied, or asked to be).
    bool is_selected() const;
    /// Moves the switch without any signal; the state text stays.
    void set_selected(bool selected);
    /// The selection mark, apart from the switch: what "Apply selected" takes.
    bool is_marked() const;
    /// Sets the mark without any signal.
    void set_marked(bool marked);
    /// Asks the tweak for its state and shows it.
    void refresh_state();
    /// Shows the answer of a check made elsewhere, as refresh_state() would.
    void show_checked(std::optional<TweakStatus> status);
    /// Shows the state a change's own check read back, in place of
    /// refresh_state() after that change: the switch follows it.
    void show_read_back(TweakStatus status);
    /// The last state shown from a check (nullopt: none, or it failed).
    std::optional<TweakStatus> status() const { return m_shown; }
    /// Shows "Applied"/"Off" without asking the tweak.
    void mark_applied(bool applied);
    /// Shows work on the tweak under way ("Restoring…") with the switch held
    /// still; the next state shown (refresh_state, mark_applied) ends it.
    void show_working(const QString &text);

    /// Whether a state check is still out.
    bool is_checking() const { return m_checking; }
    /// Answers whether this program applied the tweak; asked when a check finds
    /// it applied. Without one, every applied tweak reads "Applied".
    void set_origin_check(std::function<bool()> applied_by_program);
    /// The last state shown is the applied one ("Applied" or "Already set on this PC").
    bool is_active() const { return m_active; }
    /// Applied, but not by this program.
    bool is_already_set() const { return m_already_set; }
    bool is_preference_only() const { return m_preference != nullptr; }
    /// Moves the switch to the last state shown, without any signal (a state
    /// that is neither on nor off leaves it).
    void sync_switch();

    const TweakPtr &tweak() const { return m_tweak; }
    const TweakMeta &meta() const { return m_meta; }
    QString badge_text() const;
    /// The evidence grade as shown ("Documented", "No effect here", ...); empty when ungraded.
    QString evidence_text() const;
    /// What the evidence says: what a user sees or why it does nothing, the
    /// Windows versions and the source, a line each.
    QString evidence_detail() const;
    QString badge_colour() const { return m_badge_colour; }
    QString state_text() const;
    QString state_colour() const { return m_state_colour; }

    QLabel *title_label() const { return m_title; }
    /// What sets it apart from a namesake; null when nothing does.
    QLabel *distinction_label() const { return m_distinction; }
    /// "Same setting as …": the other tweaks that set one of its values; null when none.
    QLabel *namesakes_label() const { return m_namesakes; }
    /// The "Preference only" badge; null for other tweaks.
    QLabel *preference_label() const { return m_preference; }
    /// The evidence grade beside the risk; null when ungraded or preference only.
    QLabel *evidence_label() const { return m_evidence; }
    QLabel *description_label() const { return m_description; }
    QLabel *state_label() const { return m_status; }
    /// "Details".
    QPushButton *info_button() const { return m_info; }
    /// The switch: on while the tweak is applied or asked to be.
    QCheckBox *switch_box() const { return m_switch; }
    /// The selection mark.
    QCheckBox *mark_box() const { return m_mark; }
    /// Shown on tweaks that need Administrator rights; null for the others.
    QWidget *lock_mark() const { return m_lock; }
    /// Names the other tweaks that set one of this tweak's values (empty: none).
    void set_namesakes(const QStringList &names);
    const QStringList &namesakes() const { return m_namesake_names; }

    static constexpr const char *Muted = "#737373";
    static constexpr const char *Green = "#22C55E";
    static constexpr const char *Amber = "#F59E0B";
    static constexpr const char *PreferenceBadge = "Preference only";
    static constexpr const char *PreferenceDetail = "Records your preference; changes no Windows setting.";
    static constexpr const char *AlreadySet = "Already set on this PC";

signals:
    void apply_clicked(const QString &id);
    void restore_clicked(const QString &id);
    void info_clicked(const QString &id);
    void selection_changed(const QString &id, bool on);
    void toggled(const QString &id, bool on);
    /// The user set or cleared the card's selection mark.
    void mark_changed(const QString &id, bool on);
    /// A state check's answer has been shown (the page recounts its header).
    void state_refreshed(const QString &id);
    /// The user turned off a tweak that was already set on this PC: there is
    /// nothing of this program's to undo; the switch has gone back on.
    void nothing_to_undo(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _on_toggle(bool on);
    void show_state(std::optional<TweakStatus> status, bool move_switch);
    void set_state(const QString &text, const QString &colour);
    void set_switch(bool on);

    TweakPtr m_tweak;
    TweakMeta m_meta;
    QLabel *m_title = nullptr;
    QLabel *m_distinction = nullptr;
    QLabel *m_namesakes = nullptr;
    QLabel *m_preference = nullptr;
    QLabel *m_evidence = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_info = nullptr;
    QCheckBox *m_switch = nullptr;
    QCheckBox *m_mark = nullptr;
    QWidget *m_lock = nullptr;
    QStringList m_namesake_names;
    QLabel *m_badge = nullptr;
    QString m_badge_colour;
    QString m_state_colour;
    std::function<bool()> m_applied_by_program;
    std::optional<TweakStatus> m_shown; // the last state shown
    bool m_active = false;
    bool m_already_set = false;
    quint64 m_check_generation = 0;
    bool m_checking = false;
    bool m_user_moved = false;
};
