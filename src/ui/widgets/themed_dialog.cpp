#include "ui/widgets/themed_dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

ThemedDialog::ThemedDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("ThemedDialog"));
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_StyledBackground, true);
}

void ThemedDialog::centre_on_parent()
{
    if (QWidget *owner = parentWidget()) {
        const QRect g = owner->window()->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

void ThemedDialog::paintEvent(QPaintEvent *)
{
    // A translucent window gets no background of its own: the sheet's rounded card is drawn here.
    QStyleOption option;
    option.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
}

void ThemedDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_drag = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void ThemedDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_drag);
    QDialog::mouseMoveEvent(event);
}
