#pragma once

#include "ui/themes.h"

#include <QStringList>
#include <QWidget>

/// Explains why the program wants Administrator rights and offers the
/// elevated restart. Texts follow the current language. Answers true when the
/// user chose the restart, which then runs 80 ms later (request_admin) with
/// restart_args, or this process's arguments when they are empty. colors are
/// the theme's (its surface, texts and accent); without them the dialog is dark.
bool show_admin_dialog(QWidget *parent = nullptr, const QStringList &restart_args = {},
                       const Palette &colors = {});

/// The dialog's 44 x 44 shield emblem.
class ShieldIcon : public QWidget
{
    Q_OBJECT

public:
    explicit ShieldIcon(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
