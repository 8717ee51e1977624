#pragma once

#include <QWidget>

/// The welcome page's still background: a near-black ground with soft
/// radial light, a faint floor glow and a vignette.
class DepthBG : public QWidget
{
    Q_OBJECT

public:
    explicit DepthBG(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
