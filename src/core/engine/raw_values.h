#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

/// Values read from the system, keyed by text in insertion order. A raw value
/// is null (QVariant(): the value does not exist), an integer, a text, a list
/// of texts or bytes; the key form belongs to each tweak kind.
using RawValues = QList<QPair<QString, QVariant>>;

/// Sets key to value; an existing key keeps its place.
inline void set_raw_value(RawValues &values, const QString &key, const QVariant &value)
{
    for (auto &entry : values) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    values.append({key, value});
}

/// The value stored under key, or null when there is none.
inline QVariant raw_value(const RawValues &values, const QString &key)
{
    for (const auto &entry : values)
        if (entry.first == key)
            return entry.second;
    return {};
}
