#include "ui/widgets/layered_backdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

LayeredBackdrop::LayeredBackdrop(const Layers &layers, QWidget *parent)
    : QWidget(parent), m_layers(layers)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LayeredBackdrop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = std::max(1, width());
    const qreal h = std::max(1, height());
    const qreal m = std::max(w, h);
    const QRectF all(0, 0, w, h);

    p.fillRect(all, m_layers.ground);
    for (const Glow &glow : m_layers.glows) {
        QRadialGradient gradient(QPointF(glow.centre.x() * w, glow.centre.y() * h), glow.radius * m);
        for (const auto &[at, colour] : glow.stops)
            gradient.setColorAt(at, colour);
        p.fillRect(all, gradient);
    }

    QLinearGradient floor(QPointF(0, m_layers.floor_from * h), QPointF(0, h));
    floor.setColorAt(0, QColor(0, 0, 0, 0));
    floor.setColorAt(1, QColor(255, 255, 255, m_layers.floor_alpha));
    p.fillRect(all, floor);

    QRadialGradient vignette(QPointF(0.5 * w, 0.5 * h), m_layers.vignette_radius * m);
    vignette.setColorAt(m_layers.vignette_from, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, m_layers.vignette_alpha));
    p.fillRect(all, vignette);
}
