#include "ui/pages/depth_bg.h"

DepthBG::DepthBG(QWidget *parent)
    : LayeredBackdrop({QColor(4, 4, 6),
                       {{QPointF(0.5, 0.5), 0.7,
                         {{0, QColor(32, 32, 48, 80)}, {0.4, QColor(14, 14, 22, 35)}, {1, QColor(0, 0, 0, 0)}}},
                        {QPointF(0.4, 0.42), 0.32,
                         {{0, QColor(255, 255, 255, 32)}, {0.35, QColor(180, 180, 255, 12)}, {1, QColor(0, 0, 0, 0)}}}},
                       0.68, 12, 0.75, 0.5, 100},
                      parent)
{
}
