#pragma once

#include <QObject>

class QWidget;

/// Keeps the mouse wheel for scrolling: a combo box, slider or spin box under
/// the pointer takes wheel turns only while it has the keyboard focus; an
/// unfocused one passes them on to the page that scrolls around it. Clicking
/// or tabbing to the control gives it the focus as before.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    explicit WheelGuard(QObject *parent = nullptr);

    /// Guards every such control below root (scroll bars excepted); guarding
    /// twice is harmless. Controls made later need another call.
    static void install(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
