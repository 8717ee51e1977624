#pragma once

#include <QPushButton>

class QPropertyAnimation;

/// A push button in one of three looks (object names "PrimaryButton",
/// "SecondaryButton", "DangerButton") that eases its `scale` up on hover.
class ModernButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE set_scale)

public:
    explicit ModernButton(const QString &text = QString(), QWidget *parent = nullptr, bool primary = true,
                          bool danger = false);

    qreal scale() const { return m_scale; }
    void set_scale(qreal value);

    QPropertyAnimation *scale_animation() const { return m_anim; }

    static constexpr qreal HoverScale = 1.03;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void animate_to(qreal target);

    qreal m_scale = 1.0;
    QPropertyAnimation *m_anim = nullptr;
};
