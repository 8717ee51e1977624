#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

/// One theme's colours by key ("bg_card", "text_muted", ...) plus its display "name".
using Palette = QMap<QString, QString>;
using ThemeTable = QList<QPair<QString, Palette>>;

/// The twelve themes, in the order the settings page lists them.
const ThemeTable &THEMES();

/// The palette of a theme id, or null when the id is not in THEMES.
const Palette *find_theme(const QString &theme_id);
