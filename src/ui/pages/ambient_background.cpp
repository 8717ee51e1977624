#include "ui/pages/ambient_background.h"

AmbientBackground::AmbientBackground(QWidget *parent)
    : LayeredBackdrop({QColor(6, 6, 8),
                       {{QPointF(0.5, 0.38), 0.55,
                         {{0, QColor(88, 101, 242, 38)}, {0.35, QColor(40, 40, 60, 22)}, {1, QColor(0, 0, 0, 0)}}},
                        {QPointF(0.85, 0.12), 0.4,
                         {{0, QColor(139, 92, 246, 28)}, {0.5, QColor(88, 101, 242, 8)}, {1, QColor(0, 0, 0, 0)}}}},
                       0.7, 10, 0.72, 0.55, 90},
                      parent)
{
}
