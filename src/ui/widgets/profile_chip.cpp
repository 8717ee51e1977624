#include "ui/widgets/profile_chip.h"

#include "ui/widgets/avatar_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ProfileChip::ProfileChip(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ProfileChip"));
    setFixedHeight(56);
    setMinimumWidth(180);
    set_rounded(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 16, 8);
    row->setSpacing(12);
    avatar = new AvatarLabel(40, this);
    row->addWidget(avatar);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    name = new QLabel(QStringLiteral("Guest"), this);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("ChipName"));
    sub = new QLabel(QStringLiteral("Not signed in"), this);
    sub->setTextFormat(Qt::PlainText);
    sub->setObjectName(QStringLiteral("ChipSub"));
    column->addWidget(name);
    column->addWidget(sub);
    row->addLayout(column, 1);
}

void ProfileChip::set_rounded(bool rounded)
{
    // Colours come from the theme's sheet; only the corners are the chip's own.
    setStyleSheet(QStringLiteral("#ProfileChip { border-radius: %1px; }").arg(rounded ? 16 : 0));
}

void ProfileChip::set_user(const QString &nameText, const QString &username, const QString &avatar_url)
{
    name->setText(nameText.isEmpty() ? QStringLiteral("Guest") : nameText);
    sub->setText(username.isEmpty() ? QStringLiteral("Signed in") : QStringLiteral("@") + username);
    avatar->load_url(avatar_url, AvatarLabel::initial_of(nameText));
    adjustSize();
}
