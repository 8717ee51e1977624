#include "ui/widgets/nav_buttons.h"

#include <QStyle>

void mark_active_button(const QMap<QString, QAbstractButton *> &buttons, const QString &page_id)
{
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
        QAbstractButton *button = it.value();
        button->setProperty("active", it.key() == page_id ? QStringLiteral("true") : QStringLiteral("false"));
        button->style()->unpolish(button);
        button->style()->polish(button);
        button->update();
    }
}
