#pragma once

#include <QWidget>

/// The login page's still backdrop: a near-black fill with soft indigo and violet
/// glows, a faint floor light and a vignette. Painted only when Qt asks.
class AmbientBackground final : public QWidget
{
    Q_OBJECT

public:
    explicit AmbientBackground(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
