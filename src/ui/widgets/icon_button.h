#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

/// A 48 x 44 navigation button that paints a line icon over its styled
/// background. Its dynamic property `active` ("true"/"false") selects the look;
/// the icon's three colours come from the style sheet (qproperty-idleColour, ...).
class IconButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QColor idleColour MEMBER m_idle)
    Q_PROPERTY(QColor hoverColour MEMBER m_hover)
    Q_PROPERTY(QColor activeColour MEMBER m_active)

public:
    /// icon_id: "home", "tweaks", "info", "profile", "settings" or "network".
    IconButton(const QString &icon_id, const QString &tooltip, QWidget *parent = nullptr);

    const QString &icon_id() const { return m_icon; }
    bool is_active() const;
    /// The colour the icon is drawn in now.
    QColor icon_color() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    bool m_hovered = false;
    QColor m_idle{0xA3, 0xA3, 0xA3};
    QColor m_hover{0xE5, 0xE5, 0xE5};
    QColor m_active{0xFF, 0xFF, 0xFF};
};
