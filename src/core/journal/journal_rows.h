#pragma once

#include "core/journal/journal_types.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

/// How the journal's rows are written and read: keys in their folded form,
/// values as (present, type, data) columns, times as UTC text, runs by column.
class JournalRows
{
public:
    /// The columns run_from reads, in its order.
    static const QString &run_columns();
    /// A run from a row selected with run_columns().
    static JournalRun run_from(const QSqlQuery &q);

    /// Binds hive, folded path and folded name (never NULL: see text).
    static void bind_key(QSqlQuery &q, const ValueKey &key);
    /// Binds present, type and data (type and data NULL when absent).
    static void bind_value(QSqlQuery &q, const StoredValue &value);
    /// A text as bound: never NULL, as the default value's name is the empty text.
    static QString text(const QString &value);
    /// The hive as stored: the canonical name, or the services' pseudo-hive as it is.
    static QString hive_of(const ValueKey &key);

    /// Now, as stored.
    static QString now_text();
    /// A stored time in local time (invalid when NULL).
    static QDateTime time_of(const QVariant &text);
};
