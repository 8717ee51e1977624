#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QWidget>

/// A still backdrop painted from layers: a ground colour, soft radial glows, a
/// faint light along the floor and a vignette. Sizes are fractions of the
/// widget (radii of its longer side), so it scales with the page.
class LayeredBackdrop : public QWidget
{
    Q_OBJECT

public:
    struct Glow
    {
        QPointF centre;                      // fractions of width and height
        qreal radius = 0.5;                  // fraction of the longer side
        QList<QPair<qreal, QColor>> stops;
    };

    struct Layers
    {
        QColor ground;
        QList<Glow> glows;
        qreal floor_from = 0.7;              // fraction of the height where the floor light starts
        int floor_alpha = 10;                // white at the bottom edge
        qreal vignette_radius = 0.72;
        qreal vignette_from = 0.55;
        int vignette_alpha = 90;
    };

    LayeredBackdrop(const Layers &layers, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Layers m_layers;
};
