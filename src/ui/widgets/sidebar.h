#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class AvatarLabel;
class QLabel;

/// The classic side column: brand logo, title, five page buttons, the signed-in
/// user and the administrator state. The main window keeps it hidden but informed.
class Sidebar : public QFrame
{
    Q_OBJECT

public:
    /// Page id and label, top to bottom (no network entry).
    static const QList<QPair<QString, QString>> &PAGES();

    explicit Sidebar(QWidget *parent = nullptr);

    void set_active(const QString &page_id);
    void set_admin_status(bool is_admin);
    /// Repaints the brand logo tinted with the accent.
    void set_accent(const QString &accent);
    void set_user(const QString &display_name, const QString &username = QString(),
                  const QString &avatar_url = QString());

    QAbstractButton *button(const QString &page_id) const { return m_buttons.value(page_id); }
    QLabel *logo_label() const { return m_logo; }
    QLabel *name_label() const { return m_name; }
    QLabel *sub_label() const { return m_sub; }
    QLabel *admin_label() const { return m_admin; }
    AvatarLabel *avatar() const { return m_avatar; }
    const QString &accent() const { return m_accent; }

signals:
    void page_changed(const QString &page_id);

private:
    QMap<QString, QAbstractButton *> m_buttons;
    QLabel *m_logo = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_sub = nullptr;
    QLabel *m_admin = nullptr;
    AvatarLabel *m_avatar = nullptr;
    QString m_accent = QStringLiteral("#3B82F6");
};
