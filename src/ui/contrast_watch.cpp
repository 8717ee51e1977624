#include "ui/contrast_watch.h"

#include "ui/theme_contrast.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

ContrastWatch::ContrastWatch(QWidget *root, const ThemeManager *theme, QObject *parent)
    : QObject(parent), m_root(root), m_theme(theme)
{
    qApp->installEventFilter(this);
}

bool ContrastWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (m_paused || event->type() != QEvent::StyleChange || !watched->isWidgetType())
        return false;
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label || theme_contrast::is_mended(label) || !m_root->isAncestorOf(label))
        return false;
    theme_contrast::mend(label, *m_theme);
    return false;
}
