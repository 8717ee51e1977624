#include "ui/widgets/chrome_shadow.h"

#include <qdrawutil.h>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace {

constexpr int Opacity = 150; // of black, where the shadow is darkest
constexpr int BoxRadius = 8; // three box blurs of this radius come close to a Gaussian one

// Three passes of a box blur along one direction of an alpha plane.
void blur_line(std::vector<int> &alpha, int width, int height, bool rows)
{
    const int count = rows ? height : width;
    const int length = rows ? width : height;
    std::vector<int> line(length), out(length);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < length; ++j)
            line[j] = alpha[rows ? i * width + j : j * width + i];
        for (int pass = 0; pass < 3; ++pass) {
            int sum = 0;
            for (int j = -BoxRadius; j <= BoxRadius; ++j)
                sum += line[std::clamp(j, 0, length - 1)];
            for (int j = 0; j < length; ++j) {
                out[j] = sum / (2 * BoxRadius + 1);
                sum += line[std::min(j + BoxRadius + 1, length - 1)] - line[std::max(j - BoxRadius, 0)];
            }
            line.swap(out);
        }
        for (int j = 0; j < length; ++j)
            alpha[rows ? i * width + j : j * width + i] = line[j];
    }
}

QImage shadow_picture(int radius)
{
    const int side = 2 * ChromeShadow::Reach + 2 * radius + 1;
    QImage shape(side, side, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(ChromeShadow::Reach, ChromeShadow::Reach, 2 * radius + 1, 2 * radius + 1), radius,
                            radius);
        painter.fillPath(path, QColor(0, 0, 0, Opacity));
    }
    std::vector<int> alpha(size_t(side) * side);
    for (int y = 0; y < side; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < side; ++x)
            alpha[size_t(y) * side + x] = qAlpha(line[x]);
    }
    blur_line(alpha, side, side, true);
    blur_line(alpha, side, side, false);
    for (int y = 0; y < side; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(shape.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgba(0, 0, 0, alpha[size_t(y) * side + x]); // black: premultiplied as it is
    }
    return shape;
}

} // namespace

ChromeShadow::ChromeShadow(QWidget *target, int corner_radius) : QWidget(target->parentWidget()), m_target(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    set_corner_radius(corner_radius);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow(true);
}

void ChromeShadow::set_corner_radius(int radius)
{
    radius = std::max(0, radius);
    if (!m_picture.isNull() && radius == m_radius)
        return;
    m_radius = radius;
    m_picture = QPixmap::fromImage(shadow_picture(radius));
    update();
}

void ChromeShadow::follow(bool restack)
{
    if (!m_target)
        return;
    setGeometry(m_target->geometry().adjusted(-Reach, -Reach + Drop, Reach, Reach + Drop));
    setVisible(m_target->isVisible());
    if (restack)
        stackUnder(m_target);
}

bool ChromeShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move: // every frame of a glide: the order stays
        case QEvent::Resize:
            follow(false);
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow(true);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChromeShadow::paintEvent(QPaintEvent *)
{
    // The corners of the picture as they are, its edges and middle stretched.
    const int corner = Reach + m_radius;
    if (width() < 2 * corner || height() < 2 * corner)
        return;
    QPainter painter(this);
    const QMargins margins(corner, corner, corner, corner);
    qDrawBorderPixmap(&painter, rect(), margins, m_picture, m_picture.rect(), margins);
}
