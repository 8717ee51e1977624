#include "ui/smooth_scroller.h"

#include "core/config_manager.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

SmoothScroller::SmoothScroller(QAbstractScrollArea *area, ConfigManager *config)
    : QObject(area), m_area(area), m_config(config)
{
    m_anim = new QPropertyAnimation(area->verticalScrollBar(), "value", this);
    m_anim->setDuration(DurationMs);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    area->viewport()->installEventFilter(this);
}

bool SmoothScroller::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !m_area || !m_config
        || !m_config->get_bool(QStringLiteral("smooth_scroll"), true))
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    const int delta = wheel->angleDelta().y();
    if (delta == 0 || (wheel->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        return QObject::eventFilter(watched, event);
    QScrollBar *bar = m_area->verticalScrollBar();
    if (bar->maximum() <= bar->minimum())
        return QObject::eventFilter(watched, event);

    // The same distance a plain wheel step covers, reached over DurationMs.
    const int base = m_anim->state() == QAbstractAnimation::Running ? m_target : bar->value();
    const int lines = QApplication::wheelScrollLines() * delta / 120;
    m_target = std::clamp(base - lines * bar->singleStep(), bar->minimum(), bar->maximum());
    m_anim->stop();
    m_anim->setStartValue(bar->value());
    m_anim->setEndValue(m_target);
    m_anim->start();
    return true;
}

void install_smooth_scrolling(QObject *root, ConfigManager *config)
{
    QList<QAbstractScrollArea *> areas = root->findChildren<QAbstractScrollArea *>();
    if (auto *self = qobject_cast<QAbstractScrollArea *>(root))
        areas.prepend(self);
    for (QAbstractScrollArea *area : std::as_const(areas)) {
        if (!area->findChild<SmoothScroller *>(QString(), Qt::FindDirectChildrenOnly))
            new SmoothScroller(area, config);
    }
}
