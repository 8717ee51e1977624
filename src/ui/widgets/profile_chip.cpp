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
    m_avatar = new AvatarLabel(40, this);
    row->addWidget(m_avatar);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_name = i18n::t(QStringLiteral("guest"));
    m_sub = i18n::t(QStringLiteral("not_signed_in"));
    m_name_label = new QLabel(m_name, this);
    m_name_label->setTextFormat(Qt::PlainText);
    m_name_label->setObjectName(QStringLiteral("ChipName"));
    m_sub_label = new QLabel(m_sub, this);
    m_sub_label->setTextFormat(Qt::PlainText);
    m_sub_label->setObjectName(QStringLiteral("ChipSub"));
    column->addWidget(m_name_label);
    column->addWidget(m_sub_label);
    row->addLayout(column, 1);
}

void ProfileChip::set_user(const QString &nameText, const QString &username, const QString &avatar_url)
{
    if (nameText.isEmpty()) {
        m_name = i18n::t(QStringLiteral("guest"));
        m_sub = i18n::t(QStringLiteral("not_signed_in"));
    } else {
        m_name = nameText;
        m_sub = username.isEmpty() ? i18n::t(QStringLiteral("signed_in")) : QStringLiteral("@") + username;
    }
    m_avatar->load_url(avatar_url, AvatarLabel::initial_of(nameText));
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
    m_name_label->ensurePolished();
    m_sub_label->ensurePolished();
    const QMargins margins = layout()->contentsMargins();
    const int room = m_width_limit - margins.left() - margins.right() - m_avatar->width() - layout()->spacing();
    m_name_label->setText(m_name_label->fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(20, room)));
    m_sub_label->setText(m_sub_label->fontMetrics().elidedText(m_sub, Qt::ElideRight, std::max(20, room)));
    setToolTip(m_name_label->text() == m_name ? QString() : m_name);
    adjustSize();
}
