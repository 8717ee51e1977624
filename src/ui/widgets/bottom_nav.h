#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QString>

/// The floating bar of six icon buttons that selects the main window's page.
class BottomNav : public QFrame
{
    Q_OBJECT

public:
    struct Item
    {
        QString page_id;
        QString icon_id;
        QString tooltip;
    };
    /// Display order, left to right.
    static const QList<Item> &NAV_ITEMS();

    explicit BottomNav(QWidget *parent = nullptr);

    /// Marks exactly that button active; an id without a button leaves all inactive.
    void set_active(const QString &page_id);


    QAbstractButton *button(const QString &page_id) const { return m_buttons.value(page_id); }

signals:
    void page_changed(const QString &page_id);

private:
    QMap<QString, QAbstractButton *> m_buttons;
};
