#pragma once

#include "ui/themes.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QString>
#include <QWidget>

class DepthBG;
class QGraphicsOpacityEffect;
class QLabel;

class QPushButton;

/// The greeting after sign-in or on a first start: it fades in, checks the
/// administrator rights, and ends with finished(true) from its main button.
/// An empty name is a guest's: the greeting then names nobody.
class WelcomePage : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomePage(const QString &name = QString(), QWidget *parent = nullptr, bool returning = false);

    /// Starts the fade-in and, 500 ms later, the rights check.
    void start();

    /// A line under the buttons, e.g. how a restore point went; ok picks the colour.
    void show_message(const QString &text, bool ok);
    /// Enables or disables the restore-point button (while one is being made).
    void set_restore_busy(bool busy);
    /// Takes the theme's colours: its background (the window's sheet draws
    /// it), texts and accent. Until called the page keeps its dark backdrop.
    void follow_theme(const Palette &colors);
    bool follows_theme() const { return !m_colors.isEmpty(); }

    /// The name greeted, trimmed; empty for a guest.
    const QString &user_name() const { return m_user_name; }
    /// The column of greeting, buttons and message that fades in.
    QWidget *block() const { return m_block; }

    QGraphicsOpacityEffect *opacity_effect() const { return m_effect; }
    QPropertyAnimation *animation() const { return m_anim; }
    QPushButton *open_button() const { return m_open; }
    QPushButton *restore_button() const { return m_restore; }
    QLabel *message_label() const { return m_message; }

signals:
    void finished(bool did_tutorial);
    void create_restore();
    /// The administrator offer was made (one per start is enough).
    void admin_offered();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _maybe_admin();
    void _show_admin_dialog();

    QString m_user_name;
    DepthBG *m_background = nullptr;
    QWidget *m_block = nullptr;
    QGraphicsOpacityEffect *m_effect = nullptr;
    QPointer<QPropertyAnimation> m_anim;
    QPushButton *m_open = nullptr;
    QPushButton *m_restore = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_back = nullptr;
    QLabel *m_sub = nullptr;
    Palette m_colors; // empty: the page's own dark look
    bool m_message_ok = true;
    void fit_name();
    void restyle();
};
