#include "ui/pages/admin_choice.h"

#include "core/i18n.h"
#include "ui/widgets/themed_message_box.h"

#include <QPushButton>

AdminChoice ask_admin_choice(QWidget *parent, int need, int total, int others)
{
    const QString text = others > 0 ? i18n::t(QStringLiteral("tw_admin_mixed"), {{QStringLiteral("admin"), need},
                                                                                 {QStringLiteral("total"), total},
                                                                                 {QStringLiteral("others"), others}})
                                    : i18n::t(QStringLiteral("tw_admin_all"));
    QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::Cancel;
    if (others > 0)
        buttons |= QDialogButtonBox::Ignore;
    ThemedMessageBox box(ThemedMessageBox::Kind::Warning, i18n::t(QStringLiteral("tw_admin_title")), text, buttons,
                         parent);
    box.setObjectName(QStringLiteral("AdminChoice"));
    box.button(QDialogButtonBox::Yes)->setText(i18n::t(QStringLiteral("tw_restart_admin")));
    box.button(QDialogButtonBox::Cancel)->setText(i18n::t(QStringLiteral("tw_cancel")));
    if (QAbstractButton *apply = box.button(QDialogButtonBox::Ignore))
        apply->setText(i18n::t(QStringLiteral("tw_apply_others"), {{QStringLiteral("count"), others}}));
    // Enter and Escape both cancel: nothing restarts or runs by a stray key.
    for (QDialogButtonBox::StandardButton which : {QDialogButtonBox::Yes, QDialogButtonBox::Ignore}) {
        if (auto *push = qobject_cast<QPushButton *>(box.button(which)))
            push->setDefault(false);
    }
    if (auto *cancel = qobject_cast<QPushButton *>(box.button(QDialogButtonBox::Cancel))) {
        cancel->setDefault(true);
        cancel->setFocus();
    }
    switch (box.run()) {
    case QDialogButtonBox::Yes:
        return AdminChoice::Restart;
    case QDialogButtonBox::Ignore:
        return AdminChoice::WithoutAdmin;
    default:
        return AdminChoice::Cancel;
    }
}
