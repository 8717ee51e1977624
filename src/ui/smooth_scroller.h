#pragma once

#include <QObject>
#include <QPointer>

class ConfigManager;
class QAbstractScrollArea;
class QPropertyAnimation;
class QScrollBar;

/// Eases wheel scrolling of one scroll area: each wheel step moves the target
/// and the bar glides there. Reads the setting smooth_scroll at every wheel
/// event; when it is off the area scrolls as Qt does by default.
class SmoothScroller : public QObject
{
    Q_OBJECT

public:
    static constexpr int DurationMs = 220;

    SmoothScroller(QAbstractScrollArea *area, ConfigManager *config);

    QPropertyAnimation *animation() const { return m_anim; }
    int target() const { return m_target; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QAbstractScrollArea> m_area;
    ConfigManager *m_config = nullptr;
    QPropertyAnimation *m_anim = nullptr;
    int m_target = 0;
};

/// A SmoothScroller on root (when it is a scroll area) and every scroll area below it now.
void install_smooth_scrolling(QObject *root, ConfigManager *config);
