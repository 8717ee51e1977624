#include "ui/widgets/batch_details.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

BatchDetails::BatchDetails(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("GlassCard"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 12);
    layout->setSpacing(6);
    auto *head = new QHBoxLayout;
    m_heading = new QLabel(this);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setObjectName(QStringLiteral("CardTitle"));
    m_hide = new QPushButton(QStringLiteral("Hide"), this);
    m_hide->setObjectName(QStringLiteral("SecondaryButton"));
    m_hide->setCursor(Qt::PointingHandCursor);
    m_hide->setFocusPolicy(Qt::NoFocus);
    head->addWidget(m_heading, 1);
    head->addWidget(m_hide);
    layout->addLayout(head);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("BatchDetailsText"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; font-size: 12px; }"));
    layout->addWidget(m_text);
    connect(m_hide, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void BatchDetails::show_results(const QStringList &lines, int applied, int failed)
{
    m_heading->setText(QStringLiteral("Last batch: %1 applied, %2 failed").arg(applied).arg(failed));
    m_text->setPlainText(lines.join(QLatin1Char('\n')));
    // Room for up to six lines; more scroll.
    const int lineHeight = m_text->fontMetrics().lineSpacing();
    m_text->setFixedHeight(std::min<int>(lines.size(), 6) * lineHeight + 12);
    show();
}

QStringList BatchDetails::lines() const
{
    const QString text = m_text->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
