#include "ui/widgets/toggle_switch.h"

#include <QPainter>

namespace {

constexpr qreal Inset = 3.0;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QCheckBox(parent)
{
    setObjectName(QStringLiteral("ToggleSwitch"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // Keyboard users reach it by Tab; a click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
}

QRectF ToggleSwitch::knob_rect() const
{
    const qreal d = height() - 2 * Inset;
    const qreal x = isChecked() ? width() - Inset - d : Inset;
    return {x, Inset, d, d};
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    p.setOpacity(isEnabled() ? 1.0 : 0.45);
    // Off keeps an outline, so the switch reads as a control and not as a filled "on".
    p.setPen(on ? Qt::NoPen : QPen(m_edge, 1.0));
    p.setBrush(on ? m_track_on : m_track_off);
    p.drawRoundedRect(track, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? m_knob_on : m_knob_off);
    p.drawEllipse(knob_rect());
    if (hasFocus()) {
        p.setOpacity(1.0);
        p.setPen(QPen(m_ring, 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}
