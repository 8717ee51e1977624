#include "ui/pages/depth_bg.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

DepthBG::DepthBG(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DepthBG::paintEvent(QPaintEvent *)
{
    try {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = std::max(1, width());
        const qreal h = std::max(1, height());
        const qreal m = std::max(w, h);
        const QRectF all(0, 0, w, h);

        p.fillRect(all, QColor(4, 4, 6));

        QRadialGradient depth(QPointF(0.5 * w, 0.5 * h), 0.7 * m);
        depth.setColorAt(0, QColor(32, 32, 48, 80));
        depth.setColorAt(0.4, QColor(14, 14, 22, 35));
        depth.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(all, depth);

        QRadialGradient light(QPointF(0.4 * w, 0.42 * h), 0.32 * m);
        light.setColorAt(0, QColor(255, 255, 255, 32));
        light.setColorAt(0.35, QColor(180, 180, 255, 12));
        light.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(all, light);

        QLinearGradient floor(QPointF(0, 0.68 * h), QPointF(0, h));
        floor.setColorAt(0, QColor(0, 0, 0, 0));
        floor.setColorAt(1, QColor(255, 255, 255, 12));
        p.fillRect(all, floor);

        QRadialGradient vignette(QPointF(0.5 * w, 0.5 * h), 0.75 * m);
        vignette.setColorAt(0.5, QColor(0, 0, 0, 0));
        vignette.setColorAt(1, QColor(0, 0, 0, 100));
        p.fillRect(all, vignette);
    } catch (...) {
    }
}
