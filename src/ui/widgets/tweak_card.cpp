#include "ui/widgets/tweak_card.h"

#include "core/engine/evidence.h"
#include "core/i18n.h"
#include "core/logger.h"
#include "core/tweaks/preference_only.h"
#include "ui/background_task.h"
#include "ui/state_check_policy.h"
#include "ui/widgets/link_button.h"
#include "ui/widgets/lock_mark.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/wrap_label.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString LabelStyle = QStringLiteral("background: transparent; %1");

QString text(const char *key)
{
    return i18n::t(QString::fromLatin1(key));
}

QLabel *make_label(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new WrapLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(LabelStyle.arg(style));
    return label;
}

} // namespace

TweakCard::TweakCard(TweakPtr tweak, QWidget *parent, bool check_now)
    : GlassCard(parent, false), m_tweak(std::move(tweak)), m_meta(m_tweak->meta)
{
    set_frame_from_pieces(true); // the theme's plain frame, on every one of ~230 cards
    // The content rows sit straight in the card's layout, its margins grown by
    // the content's own 4, 2, 4, 2: one layout less to run for each of ~230 cards.
    QVBoxLayout *content = _layout;
    const QMargins card = content->contentsMargins();
    content->setContentsMargins(card.left() + 4, card.top() + 2, card.right() + 4, card.bottom() + 2);
    content->setSpacing(10);

    if (m_meta.requires_admin && m_meta.restart_required) {
        m_badge_colour = QStringLiteral("#EF4444");
        m_badge = make_label(text("tw_badge_high"), QString(), this);
    } else if (m_meta.requires_admin) {
        m_badge_colour = QStringLiteral("#F59E0B");
        m_badge = make_label(text("tw_badge_admin"), QString(), this);
    } else {
        m_badge_colour = QStringLiteral("#22C55E");
        m_badge = make_label(text("tw_badge_safe"), QString(), this);
    }
    m_badge->setStyleSheet(LabelStyle.arg(
        QStringLiteral("color: %1; font-size: 11px; font-weight: 700; letter-spacing: 0.5px;").arg(m_badge_colour)));

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    // The selection mark: what "Apply selected" and a saved preset take. It is
    // apart from the switch, which shows and changes whether the tweak is applied.
    m_mark = new QCheckBox(this);
    m_mark->setObjectName(QStringLiteral("SelectMark"));
    m_mark->setToolTip(i18n::t(QStringLiteral("card_select_tip")));
    m_mark->setAccessibleName(i18n::t(QStringLiteral("card_select"), {{QStringLiteral("name"), m_meta.name}}));
    m_mark->setFocusPolicy(Qt::TabFocus);
    connect(m_mark, &QCheckBox::toggled, this, [this](bool on) { emit mark_changed(m_meta.id, on); });
    top->addWidget(m_mark);
    top->addWidget(m_badge);
    if (m_meta.requires_admin) {
        m_lock = new LockMark(this);
        m_lock->setToolTip(i18n::t(QStringLiteral("card_needs_admin")));
        top->addWidget(m_lock);
    }
    // The evidence, beside the risk; a preference-only tweak has its own badge below.
    if (!m_meta.evidence_grade.isEmpty() && m_meta.evidence_grade != evidence::PreferenceOnly) {
        const bool no_effect = m_meta.evidence_grade == evidence::NoEffect;
        m_evidence = make_label(evidence_text(), no_effect ? QStringLiteral("color: %1; font-size: 11px; font-weight: 700;").arg(QLatin1String(Amber))
                                                             : QStringLiteral("color: #737373; font-size: 11px; font-weight: 600;"),
                                  this);
        m_evidence->setToolTip(evidence_detail());
        m_evidence->setAccessibleName(i18n::t(QStringLiteral("evidence_badge_name"), {{QStringLiteral("grade"), evidence_text()}}));
        top->addWidget(m_evidence);
    }
    top->addStretch();
    top->addWidget(make_label(m_meta.category, QStringLiteral("color: #737373; font-size: 11px; font-weight: 600;"), this));
    content->addLayout(top);

    m_title = make_label(m_meta.name, QStringLiteral("color: #F5F5F5; font-size: 15px; font-weight: 650;"), this);
    m_title->setWordWrap(true);
    content->addWidget(m_title);
    if (::is_preference_only(*m_tweak)) {
        // A line of its own: the top row has no room left on the narrowest card.
        m_preference = make_label(text("tw_preference_badge"),
                                    QStringLiteral("color: #A3A3A3; font-size: 11px; font-weight: 600; padding: 1px 6px;"
                                                   " border: 1px solid rgba(255,255,255,0.18); border-radius: 8px;"),
                                    this);
        m_preference->setToolTip(text("tw_preference_detail"));
        content->addWidget(m_preference, 0, Qt::AlignLeft);
    }
    if (!m_meta.distinction.isEmpty()) {
        m_distinction = make_label(m_meta.distinction, QStringLiteral("color: #737373; font-size: 11px;"), this);
        m_distinction->setWordWrap(true);
        content->addWidget(m_distinction);
    }

    m_description = make_label(m_meta.description, QStringLiteral("color: #A3A3A3; font-size: 12px;"), this);
    m_description->setWordWrap(true);
    content->addWidget(m_description);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 4, 0, 0);
    m_status = new WrapLabel(QString(), this);
    m_status->setTextFormat(Qt::PlainText);
    set_state(text("tw_state_off"), QLatin1String(Muted));
    bottom->addWidget(m_status);
    bottom->addStretch();

    m_info = new LinkButton(text("tw_details"), this);
    // Forty cards say "Details": the name says whose.
    m_info->setAccessibleName(i18n::t(QStringLiteral("tw_details_name"), {{QStringLiteral("name"), m_meta.name}}));
    connect(m_info, &QPushButton::clicked, this, [this] { emit info_clicked(m_meta.id); });
    bottom->addWidget(m_info);

    m_switch = new ToggleSwitch(this);
    // A screen reader says the tweak's name, the switch's state and the card's.
    m_switch->setAccessibleName(m_meta.name);
    connect(m_switch, &QCheckBox::toggled, this, &TweakCard::_on_toggle);
    bottom->addWidget(m_switch);
    content->addLayout(bottom);

    setMinimumHeight(108);
    // As tall as its text needs at the width it gets: a fixed height would be
    // the height at its preferred width, and a narrower card would cut off its
    // last line. The grid places cards at the top of their rows, so a card
    // never grows past what it needs.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    if (check_now) {
        refresh_state();
    } else {
        m_checking = true; // until show_checked() brings the answer
        set_state(text("tw_state_checking"), QLatin1String(Muted));
    }
}

void TweakCard::set_namesakes(const QStringList &names)
{
    m_namesake_names = names;
    if (names.isEmpty()) {
        delete m_namesakes;
        m_namesakes = nullptr;
        return;
    }
    // A handful of names on the card; the tooltip holds them all.
    constexpr int Shown = 3;
    QString shown = QStringList(names.mid(0, Shown)).join(QStringLiteral(", "));
    if (names.size() > Shown)
        shown = i18n::t(QStringLiteral("card_same_setting_more"),
                        {{QStringLiteral("names"), shown}, {QStringLiteral("count"), names.size() - Shown}});
    const QString text = i18n::t(QStringLiteral("card_same_setting"), {{QStringLiteral("names"), shown}});
    if (!m_namesakes) {
        m_namesakes = make_label(QString(), QStringLiteral("color: #737373; font-size: 11px;"), this);
        m_namesakes->setObjectName(QStringLiteral("SameSetting"));
        m_namesakes->setWordWrap(true);
        card_layout()->insertWidget(card_layout()->indexOf(m_description), m_namesakes);
    }
    m_namesakes->setText(text);
    m_namesakes->setToolTip(
        i18n::t(QStringLiteral("card_same_setting_tip"), {{QStringLiteral("names"), names.join(QStringLiteral(", "))}}));
}

bool TweakCard::is_marked() const
{
    return m_mark->isChecked();
}

void TweakCard::set_marked(bool marked)
{
    const QSignalBlocker blocker(m_mark);
    m_mark->setChecked(marked);
}

bool TweakCard::is_selected() const
{
    return m_switch->isChecked();
}

void TweakCard::set_selected(bool selected)
{
    set_switch(selected);
}

void TweakCard::set_origin_check(std::function<bool()> applied_by_program)
{
    m_applied_by_program = std::move(applied_by_program);
    if (!m_checking && m_shown)
        show_state(m_shown, false);
}

void TweakCard::sync_switch()
{
    if (m_shown && (*m_shown == TweakStatus::APPLIED || *m_shown == TweakStatus::DEFAULT))
        set_switch(*m_shown == TweakStatus::APPLIED);
}

void TweakCard::refresh_state()
{
    const quint64 generation = ++m_check_generation;
    m_user_moved = false;
    if (!state_check_starts_process(*m_tweak)) {
        m_checking = false;
        show_state(read_tweak_state(*m_tweak), true);
        return;
    }
    m_checking = true;
    set_state(text("tw_state_checking"), QLatin1String(Muted));
    // The task holds its own reference, so the tweak outlives a check still out.
    TweakPtr tweak = m_tweak;
    ui::run_in_background<std::optional<TweakStatus>>(
        ui::state_check_pool(), this, [tweak] { return read_tweak_state(*tweak); },
        [this, generation](std::optional<TweakStatus> status) {
            if (generation != m_check_generation)
                return; // a newer check or mark_applied superseded this one
            m_checking = false;
            // A switch the user moved while the check ran stays where they put it.
            show_state(status, !m_user_moved);
        });
}

void TweakCard::show_checked(std::optional<TweakStatus> status)
{
    ++m_check_generation; // this answer supersedes a check of the card's own
    m_checking = false;
    show_state(status, !m_user_moved);
}

void TweakCard::show_read_back(TweakStatus status)
{
    ++m_check_generation;
    m_user_moved = false;
    m_checking = false;
    show_state(status, true);
}

void TweakCard::mark_applied(bool applied)
{
    ++m_check_generation;
    m_checking = false;
    set_switch(applied);
    m_shown = applied ? TweakStatus::APPLIED : TweakStatus::DEFAULT;
    m_active = applied;
    m_already_set = false;
    if (applied)
        set_state(text("tw_state_applied"), QLatin1String(Green));
    else
        set_state(text("tw_state_off"), QLatin1String(Muted));
}

QString TweakCard::evidence_text() const
{
    return m_meta.evidence_grade.isEmpty() ? QString() : i18n::t(QStringLiteral("evidence_") + m_meta.evidence_grade);
}

QString TweakCard::evidence_detail() const
{
    QStringList lines;
    if (!m_meta.evidence_note.isEmpty())
        lines << m_meta.evidence_note;
    if (!m_meta.evidence_builds.isEmpty())
        lines << i18n::t(QStringLiteral("evidence_builds")) + QStringLiteral(": ") + m_meta.evidence_builds;
    if (!m_meta.evidence_source.isEmpty())
        lines << i18n::t(QStringLiteral("evidence_source")) + QStringLiteral(": ") + m_meta.evidence_source;
    return lines.join(u'\n');
}

QString TweakCard::badge_text() const
{
    return m_badge->text();
}

QString TweakCard::state_text() const
{
    return m_status->text();
}

void TweakCard::show_state(std::optional<TweakStatus> status, bool move_switch)
{
    m_shown = status;
    m_active = status == TweakStatus::APPLIED;
    m_already_set = m_active && m_applied_by_program && !m_applied_by_program();
    if (!status) {
        set_state(text("tw_state_error"), m_state_colour);
    } else if (*status == TweakStatus::APPLIED) {
        if (move_switch)
            set_switch(true);
        set_state(m_already_set ? text("tw_state_already") : text("tw_state_applied"), QLatin1String(Green));
    } else if (*status == TweakStatus::DEFAULT) {
        if (move_switch)
            set_switch(false);
        set_state(text("tw_state_off"), QLatin1String(Muted));
    } else {
        set_state(text("tw_state_unknown"), QLatin1String(Amber));
    }
    emit state_refreshed(m_meta.id);
}

void TweakCard::show_working(const QString &text)
{
    ++m_check_generation; // a check still out would overwrite the note
    m_checking = false;
    set_state(text, QLatin1String(Amber));
    m_switch->setEnabled(false);
}

void TweakCard::set_state(const QString &text, const QString &colour)
{
    if (m_switch)
        m_switch->setEnabled(true); // whatever work was shown has ended
    m_state_colour = colour;
    m_status->setText(text);
    if (m_switch)
        m_switch->setAccessibleDescription(text);
    m_status->setStyleSheet(
        QStringLiteral("background: transparent; color: %1; font-size: 12px; font-weight: 600;").arg(colour));
}

void TweakCard::set_switch(bool on)
{
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(on);
}

void TweakCard::_on_toggle(bool on)
{
    const QString id = m_meta.id;
    if (!on && m_already_set && !m_checking) {
        // Windows had it so before this program touched it: nothing to restore.
        set_switch(true);
        emit nothing_to_undo(id);
        return;
    }
    m_user_moved = true;
    emit selection_changed(id, on);
    emit toggled(id, on);
    if (on)
        emit apply_clicked(id);
    else if (m_meta.reversible)
        emit restore_clicked(id);
}

bool TweakCard::eventFilter(QObject *watched, QEvent *event)
{
    return GlassCard::eventFilter(watched, event);
}
