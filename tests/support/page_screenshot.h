#pragma once

#include "ui/theme_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

/// Shows page inside a window-like host with the dark theme's sheet and
/// answers the grabbed picture; with $TOVIK_SCREENSHOT_DIR set the picture is
/// also saved there as name.png.
inline QImage grab_page(QWidget *page, const QString &name, const QSize &size = QSize(1280, 744))
{
    QWidget host;
    host.setObjectName(QStringLiteral("MainWindow"));
    host.setAttribute(Qt::WA_StyledBackground);
    host.setStyleSheet(ThemeManager().build_stylesheet());
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *previousParent = page->parentWidget();
    layout->addWidget(page);
    host.resize(size);
    host.show();
    QCoreApplication::processEvents();
    const QImage image = host.grab().toImage();
    const QString dir = qEnvironmentVariable("TOVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    layout->removeWidget(page);
    page->setParent(previousParent);
    return image;
}
