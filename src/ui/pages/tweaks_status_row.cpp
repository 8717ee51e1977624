#include "ui/pages/tweaks_status_row.h"

#include "core/i18n.h"
#include "ui/widgets/batch_details.h"
#include "ui/widgets/link_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

TweaksStatusRow::TweaksStatusRow(QWidget *page) : QObject(page)
{
    m_shown = new QLabel(page);
    m_shown->setObjectName(QStringLiteral("TweaksStats"));
    m_shown->setStyleSheet(
        QStringLiteral("color: #737373; font-size: 12px; padding-left: 2px; background: transparent;"));
    // What is marked for "Apply selected" and presets, and a way to clear it;
    // in the row of the counts, so that it never moves the grid.
    m_selection = new QLabel(page);
    m_selection->setObjectName(QStringLiteral("SelectionCount"));
    m_selection->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; background: transparent;"));
    m_clear = new LinkButton(i18n::t(QStringLiteral("clear_selection")), page);
    m_clear->setObjectName(QStringLiteral("ClearSelection"));
    m_clear->setAccessibleName(i18n::t(QStringLiteral("clear_selection_name")));
    connect(m_clear, &QPushButton::clicked, this, &TweaksStatusRow::clear_selection_requested);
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
    // Its width never widens the window: it gives way to the strip (see eventFilter).
    m_shown->setMinimumWidth(1);
    m_row->addStretch();
    m_batch_details->installEventFilter(this);
}

bool TweaksStatusRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_batch_details && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        m_shown->setVisible(event->type() == QEvent::Hide);
    return QObject::eventFilter(watched, event);
}

void TweaksStatusRow::set_shown_text(const QString &text) { m_shown->setText(text); }

void TweaksStatusRow::show_selection(int count)
{
    m_selection->setText(i18n::t(QStringLiteral("n_selected"), {{QStringLiteral("count"), count}}));
    m_selection->setVisible(count > 0);
    m_clear->setVisible(count > 0);
}
