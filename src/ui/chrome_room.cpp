#include "ui/chrome_room.h"

#include <QLayout>
#include <QScrollArea>
#include <QVariant>

void reserve_chrome_room(QWidget *page, int room)
{
    if (!page)
        return;
    for (QScrollArea *scroll : page->findChildren<QScrollArea *>()) {
        QWidget *content = scroll->widget();
        QLayout *layout = content ? content->layout() : nullptr;
        if (!layout || scroll->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        QMargins margins = layout->contentsMargins();
        const QVariant own = content->property("own_bottom_margin");
        const int base = own.isValid() ? own.toInt() : margins.bottom();
        content->setProperty("own_bottom_margin", base);
        margins.setBottom(base + room);
        if (margins != layout->contentsMargins())
            layout->setContentsMargins(margins);
    }
}
