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
    name->setStyleSheet(QStringLiteral("color: #F5F5F5; font-size: 13px; font-weight: 700; background: transparent;"));
    sub = new QLabel(QStringLiteral("Not signed in"), this);
    sub->setTextFormat(Qt::PlainText);
    sub->setStyleSheet(QStringLiteral("color: #737373; font-size: 11px; background: transparent;"));
    column->addWidget(name);
    column->addWidget(sub);
    row->addLayout(column, 1);
}

void ProfileChip::set_rounded(bool rounded)
{
    setStyleSheet(QStringLiteral("#ProfileChip { background: rgba(14,14,14,0.96); "
                                 "border: 1px solid rgba(255,255,255,0.12); border-radius: %1px; }")
                      .arg(rounded ? 16 : 0));
}

void ProfileChip::set_user(const QString &nameText, const QString &username, const QString &avatar_url)
{
    name->setText(nameText.isEmpty() ? QStringLiteral("Guest") : nameText);
    sub->setText(username.isEmpty() ? QStringLiteral("Signed in") : QStringLiteral("@") + username);
    avatar->load_url(avatar_url, AvatarLabel::initial_of(nameText));
    adjustSize();
}
