#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>

/// Lets the event loop run for ms milliseconds (animations, pool answers).
inline void wait_ms(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

/// Saves the window as the screen shows it (floating chrome and toasts
/// included) as out/name.png, and says so on standard output.
inline void save_window_shot(QWidget *widget, const QDir &out, const QString &name)
{
    wait_ms(150);
    const QString path = out.filePath(name + QStringLiteral(".png"));
    QPixmap shot = widget->screen()->grabWindow(widget->winId());
    if (shot.isNull() || shot.width() < 10)
        shot = widget->grab();
    std::printf("%s %s\n", shot.save(path) ? "saved" : "FAILED", qPrintable(path));
}
