#include "ui/widgets/glass_card.h"

#include <QVBoxLayout>

GlassCard::GlassCard(QWidget *parent, bool /*glow*/)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("GlassCard"));
    // The sheet's background, border and radius paint only with a styled background.
    setAttribute(Qt::WA_StyledBackground, true);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(20, 18, 20, 18);
    _layout->setSpacing(8);
}

void GlassCard::add_widget(QWidget *widget)
{
    _layout->addWidget(widget);
}

void GlassCard::add_layout(QLayout *layout)
{
    _layout->addLayout(layout);
}
