#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

/// Runs action on the next modal dialog once it is up (polled on the event
/// loop), so that a test can answer a dialog that exec() is about to block on.
/// The timer gives up after about ten seconds so a test never hangs.
inline void when_modal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer(qApp);
    auto *tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete tries;
            action(modal);
        } else if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
            delete tries;
        }
    });
    timer->start(10);
}
