#include "ui/pages/ambient_background.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

AmbientBackground::AmbientBackground(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AmbientBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = std::max(1, width());
    const qreal h = std::max(1, height());
    const qreal m = std::max(w, h);
    const QRectF all(0, 0, w, h);

    p.fillRect(all, QColor(6, 6, 8));

    QRadialGradient centre(QPointF(0.5 * w, 0.38 * h), 0.55 * m);
    centre.setColorAt(0, QColor(88, 101, 242, 38));
    centre.setColorAt(0.35, QColor(40, 40, 60, 22));
    centre.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(all, centre);

    QRadialGradient corner(QPointF(0.85 * w, 0.12 * h), 0.4 * m);
    corner.setColorAt(0, QColor(139, 92, 246, 28));
    corner.setColorAt(0.5, QColor(88, 101, 242, 8));
    corner.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(all, corner);

    QLinearGradient floor(QPointF(0, 0.7 * h), QPointF(0, h));
    floor.setColorAt(0, QColor(0, 0, 0, 0));
    floor.setColorAt(1, QColor(255, 255, 255, 10));
    p.fillRect(all, floor);

    QRadialGradient vignette(QPointF(0.5 * w, 0.5 * h), 0.72 * m);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 90));
    p.fillRect(all, vignette);
}
