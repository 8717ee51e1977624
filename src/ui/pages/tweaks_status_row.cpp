#include "ui/pages/tweaks_status_row.h"

#include "core/i18n.h"
#include "ui/widgets/batch_details.h"
#include "ui/widgets/link_button.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

TweaksStatusRow::TweaksStatusRow(QWidget *page) : QObject(page)
{
    m_shown = new QLabel(page);
    m_shown->setObjectName(QStringLiteral("TweaksStats"));
    m_shown->setStyleSheet(QStringLiteral("color: #737373; font-size: 12px; padding-left: 2px; background: transparent;"));
    m_hide_preferences = new QCheckBox(i18n::t(QStringLiteral("tw_hide_preferences")), page);
    m_hide_preferences->setObjectName(QStringLiteral("HidePreferences"));
    m_hide_preferences->setToolTip(i18n::t(QStringLiteral("tw_preference_detail")));
    m_hide_preferences->setStyleSheet(QStringLiteral("font-size: 12px; background: transparent;")); // the theme colours it
    connect(m_hide_preferences, &QCheckBox::toggled, this, &TweaksStatusRow::filters_changed);
    // What is marked for "Apply selected" and presets, and a way to clear it;
    // in the row of the counts, so that it never moves the grid.
    m_selection = new QLabel(page);
    m_selection->setObjectName(QStringLiteral("SelectionCount"));
    m_selection->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; background: transparent;"));
    m_clear = new LinkButton(i18n::t(QStringLiteral("clear_selection")), page);
    m_clear->setObjectName(QStringLiteral("ClearSelection"));
    m_clear->setAccessibleName(i18n::t(QStringLiteral("clear_selection_name")));
    connect(m_clear, &QPushButton::clicked, this, &TweaksStatusRow::clear_selection_requested);
    m_hide_no_effect = new QCheckBox(i18n::t(QStringLiteral("hide_no_effect")), page);
    m_hide_no_effect->setObjectName(QStringLiteral("HideNoEffect"));
    m_hide_no_effect->setToolTip(i18n::t(QStringLiteral("hide_no_effect_tip")));
    m_hide_no_effect->setStyleSheet(m_hide_preferences->styleSheet());
    connect(m_hide_no_effect, &QCheckBox::toggled, this, &TweaksStatusRow::filters_changed);

    m_row = new QHBoxLayout;
    m_row->addWidget(m_shown);
    m_row->addSpacing(12);
    m_row->addWidget(m_selection);
    m_row->addWidget(m_clear);
    // The last batch's strip shares the row: its coming and going moves no card.
    m_batch_details = new BatchDetails(page);
    m_row->addSpacing(12);
    m_row->addWidget(m_batch_details);
    m_shown->setMinimumHeight(BatchDetails::StripHeight);
    m_row->addStretch();
    m_row->addWidget(m_hide_no_effect);
    m_row->addWidget(m_hide_preferences);
}

bool TweaksStatusRow::hides_preferences() const { return m_hide_preferences->isChecked(); }

bool TweaksStatusRow::hides_no_effect() const { return m_hide_no_effect->isChecked(); }

void TweaksStatusRow::set_shown_text(const QString &text) { m_shown->setText(text); }

void TweaksStatusRow::show_selection(int count)
{
    m_selection->setText(i18n::t(QStringLiteral("n_selected"), {{QStringLiteral("count"), count}}));
    m_selection->setVisible(count > 0);
    m_clear->setVisible(count > 0);
}
