#include "ui/widgets/profile_chip.h"

#include "core/i18n.h"
#include "ui/widgets/avatar_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

ProfileChip::ProfileChip(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ProfileChip"));
    setFixedHeight(56);
    setMinimumWidth(180);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 16, 8);
    row->setSpacing(12);
    avatar = new AvatarLabel(40, this);
    row->addWidget(avatar);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_name = i18n::t(QStringLiteral("guest"));
    m_sub = i18n::t(QStringLiteral("not_signed_in"));
    name = new QLabel(m_name, this);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("ChipName"));
    sub = new QLabel(m_sub, this);
    sub->setTextFormat(Qt::PlainText);
    sub->setObjectName(QStringLiteral("ChipSub"));
    column->addWidget(name);
    column->addWidget(sub);
    row->addLayout(column, 1);
}

void ProfileChip::set_user(const QString &nameText, const QString &username, const QString &avatar_url)
{
    m_name = nameText.isEmpty() ? i18n::t(QStringLiteral("guest")) : nameText;
    m_sub = username.isEmpty() ? QStringLiteral("Signed in") : QStringLiteral("@") + username;
    avatar->load_url(avatar_url, AvatarLabel::initial_of(nameText));
    fit_texts();
}

void ProfileChip::set_width_limit(int width)
{
    width = std::max(minimumWidth(), width);
    if (width == m_width_limit)
        return;
    m_width_limit = width;
    setMaximumWidth(width);
    fit_texts();
}

void ProfileChip::fit_texts()
{
    // What the avatar, the spacing and the margins leave for the texts.
    name->ensurePolished();
    sub->ensurePolished();
    const QMargins margins = layout()->contentsMargins();
    const int room = m_width_limit - margins.left() - margins.right() - avatar->width() - layout()->spacing();
    name->setText(name->fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(20, room)));
    sub->setText(sub->fontMetrics().elidedText(m_sub, Qt::ElideRight, std::max(20, room)));
    setToolTip(name->text() == m_name ? QString() : m_name);
    adjustSize();
}
