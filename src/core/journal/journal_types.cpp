#include "core/journal/journal_types.h"

#include "platform/registry_convert.h"

QString run_kind_text(RunKind kind)
{
    switch (kind) {
    case RunKind::Switch: return QStringLiteral("switch");
    case RunKind::Quick: return QStringLiteral("quick");
    case RunKind::Restore: return QStringLiteral("restore");
    case RunKind::Undo: return QStringLiteral("undo");
    case RunKind::Batch: break;
    }
    return QStringLiteral("batch");
}

RunKind run_kind_from_text(const QString &text)
{
    for (const RunKind kind : {RunKind::Switch, RunKind::Quick, RunKind::Restore, RunKind::Undo})
        if (run_kind_text(kind) == text)
            return kind;
    return RunKind::Batch;
}

bool StoredValue::same_as(const StoredValue &other) const
{
    if (present != other.present)
        return false;
    if (!present)
        return true;
    if (type != other.type)
        return false;
    const auto a = platform::normalized_registry_data({type, data});
    const auto b = platform::normalized_registry_data({other.type, other.data});
    if (a && b)
        return a->data == b->data;
    return data == other.data;
}

QString StoredValue::display() const
{
    if (!present)
        return QStringLiteral("absent");
    QString shown;
    switch (type) {
    case 4:  // REG_DWORD
    case 11: // REG_QWORD
        shown = QString::number(data.toULongLong());
        break;
    case 1: // REG_SZ
    case 2: // REG_EXPAND_SZ
        shown = u'"' + data.toString() + u'"';
        break;
    case 7: // REG_MULTI_SZ
        shown = u'[' + data.toStringList().join(QStringLiteral(", ")) + u']';
        break;
    default:
        shown = QString::fromLatin1(data.toByteArray().toHex(' '));
    }
    return platform::registry_type_name(type) + u' ' + shown;
}
