#pragma once

#include "platform/registry_backend.h"

#include <QString>

#include <optional>

/// PowerShell literals for text that comes from outside the script: nothing
/// in them is ever read as code, a variable or an escape.
class PowerShellText
{
public:
    /// A single-quoted string: every quote character PowerShell takes for a
    /// single quote (' and the typographic ‘ ’ ‚ ‛) is doubled.
    static QString quoted(const QString &text);
    /// `$variable = <literal>` for a script's text: a single-quoted here-string
    /// when no line could end it early, else a single-quoted string. Line ends
    /// become CRLF.
    static QString assignment(const QString &variable, const QString &text);
    /// The -PropertyType name ("DWord", "String", ...), or nothing for types
    /// PowerShell does not write.
    static std::optional<QString> property_type(quint32 type);
    /// The -Value argument for checked data: ([int32]-1), ([string[]]@('a')), ...
    static QString data_literal(const platform::RegistryData &data);
    /// "Automatic", "Manual" or "Disabled" for "auto", "manual", "disabled".
    static std::optional<QString> start_type(const QString &start_type);
    /// A comment's text with line breaks made spaces, so it stays one comment.
    static QString comment(const QString &text);
};
