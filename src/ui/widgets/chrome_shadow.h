#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

/// The soft shadow under a floating piece of chrome, painted from one small
/// blurred picture cut in nine (corners as they are, edges stretched). A
/// graphics effect would render the piece and blur it again at every repaint,
/// and hold two window-sized pictures while it does.
class ChromeShadow : public QWidget
{
    Q_OBJECT

public:
    /// How far the shadow reaches beyond the piece, and how far down it falls.
    static constexpr int Reach = 28;
    static constexpr int Drop = 6;

    /// Lies just below target, with its place, size and visibility; goes with it.
    ChromeShadow(QWidget *target, int corner_radius);

    QWidget *target() const { return m_target; }
    void set_corner_radius(int radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(bool restack);

    QPointer<QWidget> m_target;
    int m_radius = 0;
    QPixmap m_picture; // the shadow of a piece as small as the corners allow
};
