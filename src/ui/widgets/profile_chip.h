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

    /// An empty name is nobody's: the chip then reads "Guest / Not signed in".
    void set_user(const QString &name, const QString &username = QString(), const QString &avatar_url = QString());

    /// The widest the chip may grow; longer names end in "…" (full in the tool tip).
    void set_width_limit(int width);

    AvatarLabel *avatar() const { return m_avatar; }
    QLabel *name_label() const { return m_name_label; }
    QLabel *sub_label() const { return m_sub_label; }

private:
    void fit_texts();

    AvatarLabel *m_avatar = nullptr;
    QLabel *m_name_label = nullptr;
    QLabel *m_sub_label = nullptr;

    QString m_name = QStringLiteral("Guest");
    QString m_sub = QStringLiteral("Not signed in");
    int m_width_limit = QWIDGETSIZE_MAX;
};
