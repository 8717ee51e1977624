#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ps_text {

/// A double-quoted string as PowerShell reads it: backtick escapes, doubled
/// quotes, and $variables and $(subexpressions) expanded. What would have been
/// evaluated is collected in `evaluated` (the simulation runs none of it).
struct QuotedString
{
    QString text;
    QStringList evaluated;
    int end = -1; // index after the closing quote; -1 when unterminated
};

/// Reads the string whose opening quote is just before index i.
QuotedString read_double_quoted(const QString &s, int i);

/// A whole text that is one quoted string, single or double.
std::optional<QString> literal(const QString &text);

/// The index of the bracket closing the one at open ("(" or "{"), skipping
/// quoted strings; -1 when it is not closed.
int closing_bracket(const QString &s, int open);

/// Splits at separator (';' and line ends, or '|') outside quotes and brackets;
/// the parts trimmed, empty ones dropped.
QStringList split_outside(const QString &script, const QString &separators);

} // namespace ps_text
