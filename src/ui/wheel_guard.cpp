#include "ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace {

bool guarded_kind(const QWidget *widget)
{
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

WheelGuard::WheelGuard(QObject *parent)
    : QObject(parent)
{
}

void WheelGuard::install(QWidget *root)
{
    if (!root)
        return;
    auto *guard = root->findChild<WheelGuard *>(QString(), Qt::FindDirectChildrenOnly);
    if (!guard)
        guard = new WheelGuard(root);
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!guarded_kind(widget) || widget->property("wheel_guarded").toBool())
            continue;
        widget->setProperty("wheel_guarded", true);
        // A wheel turn must not hand out the focus (Qt::WheelFocus would).
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(guard);
    }
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && !widget->hasFocus()) {
            // The scroll area around the control scrolls instead (through its
            // viewport, where smooth scrolling listens).
            for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
                if (auto *area = qobject_cast<QAbstractScrollArea *>(up)) {
                    QCoreApplication::sendEvent(area->viewport(), event);
                    return true;
                }
            }
            // None: ignored and filtered, so the application offers it to the parents.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
