#include "ui/widgets/glass_card.h"

#include "ui/widgets/frame_pieces.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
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

void GlassCard::set_frame_from_pieces(bool on)
{
    m_frame_from_pieces = on;
    m_look.reset();
    if (on && testAttribute(Qt::WA_WState_Polished)) {
        setAttribute(Qt::WA_StyledBackground, false);
    } else if (!on) {
        setAttribute(Qt::WA_StyledBackground, true);
    }
    update();
}

bool GlassCard::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    if (m_frame_from_pieces && (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)) {
        // The sheet has just asked Qt to paint the frame before every
        // paintEvent(); this card paints it there itself. Its look is worked
        // out when it next paints: a restyle may come several times over, and
        // to cards that are not painted before the next.
        setAttribute(Qt::WA_StyledBackground, false);
        m_look.reset();
    }
    return handled;
}

void GlassCard::paintEvent(QPaintEvent *event)
{
    if (m_frame_from_pieces) {
        QStyleOption option;
        option.initFrom(this);
        QPainter painter(this);
        if (!m_look)
            m_look = FramePieces::look_of(this);
        if (!FramePieces::draw(&painter, option, this, *m_look))
            style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    QFrame::paintEvent(event);
}
