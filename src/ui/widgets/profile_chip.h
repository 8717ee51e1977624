#pragma once

#include <QFrame>
#include <QString>

class AvatarLabel;
class QLabel;

/// The small floating card with the signed-in user's avatar, name and handle.
class ProfileChip : public QFrame
{
    Q_OBJECT

public:
    explicit ProfileChip(QWidget *parent = nullptr);

    void set_user(const QString &name, const QString &username = QString(), const QString &avatar_url = QString());

    /// Square corners when false (the "Rounded corners" setting).
    void set_rounded(bool rounded);

    AvatarLabel *avatar = nullptr;
    QLabel *name = nullptr;
    QLabel *sub = nullptr;
};
