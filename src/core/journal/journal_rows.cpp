#include "core/journal/journal_rows.h"

#include "platform/registry_names.h"

const QString &JournalRows::run_columns()
{
    static const QString columns =
        QStringLiteral("id, started, finished, kind, who, tweak_ids, outcome, restore_point, undone_by");
    return columns;
}

JournalRun JournalRows::run_from(const QSqlQuery &q)
{
    JournalRun r;
    r.id = q.value(0).toLongLong();
    r.started = time_of(q.value(1));
    r.finished = time_of(q.value(2));
    r.unfinished = q.value(2).isNull();
    r.kind = run_kind_from_text(q.value(3).toString());
    r.who = q.value(4).toString();
    r.tweak_ids = q.value(5).toString().split(u',', Qt::SkipEmptyParts);
    r.outcome = q.value(6).toString();
    r.restore_point = q.value(7).toString();
    r.undone_by = q.value(8).toLongLong();
    return r;
}

void JournalRows::bind_key(QSqlQuery &q, const ValueKey &key)
{
    q.addBindValue(hive_of(key));
    q.addBindValue(text(platform::registry_fold(key.path)));
    q.addBindValue(text(platform::registry_fold(key.name)));
}

QString JournalRows::text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

void JournalRows::bind_value(QSqlQuery &q, const StoredValue &value)
{
    q.addBindValue(int(value.present));
    q.addBindValue(value.present ? QVariant(qlonglong(value.type)) : QVariant());
    q.addBindValue(value.present ? QVariant(value.bytes()) : QVariant());
}

QString JournalRows::hive_of(const ValueKey &key)
{
    return stored_hive(key.hive);
}

QString JournalRows::now_text() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QDateTime JournalRows::time_of(const QVariant &text)
{
    if (text.isNull())
        return {};
    QDateTime at = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    return at.isValid() ? at.toLocalTime() : at;
}
