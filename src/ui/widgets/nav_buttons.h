#pragma once

#include <QAbstractButton>
#include <QMap>
#include <QString>

/// Marks exactly one button of a navigation map active (none for an unknown
/// id) and makes the style sheet re-read the `active` property.
void mark_active_button(const QMap<QString, QAbstractButton *> &buttons, const QString &page_id);
