#include "core/export/powershell_text.h"

#include <QStringList>

#include <limits>

using namespace platform;

namespace {

bool isSingleQuote(QChar c)
{
    return c == u'\'' || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A) || c == QChar(0x201B);
}

QString crlf(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return out.replace(u'\n', QStringLiteral("\r\n"));
}

// A line a here-string would take for its end: a single quote then @, at the
// start of the line (leading blanks allowed, to be safe with every version).
bool endsHereString(const QString &text)
{
    for (const QString &line : text.split(u'\n')) {
        const QString rest = line.trimmed();
        if (rest.size() >= 2 && isSingleQuote(rest[0]) && rest[1] == u'@')
            return true;
    }
    return false;
}

} // namespace

QString PowerShellText::quoted(const QString &text)
{
    QString out(u'\'');
    for (const QChar c : text) {
        out += c;
        if (isSingleQuote(c))
            out += c;
    }
    return out + u'\'';
}

QString PowerShellText::assignment(const QString &variable, const QString &text)
{
    const QString body = crlf(text);
    if (endsHereString(body))
        return u'$' + variable + QStringLiteral(" = ") + quoted(body);
    return u'$' + variable + QStringLiteral(" = @'\r\n") + body + QStringLiteral("\r\n'@");
}

std::optional<QString> PowerShellText::property_type(quint32 type)
{
    switch (type) {
    case RegDword: return QStringLiteral("DWord");
    case RegQword: return QStringLiteral("QWord");
    case RegSz: return QStringLiteral("String");
    case RegExpandSz: return QStringLiteral("ExpandString");
    case RegMultiSz: return QStringLiteral("MultiString");
    case RegBinary: return QStringLiteral("Binary");
    default: return std::nullopt;
    }
}

QString PowerShellText::data_literal(const RegistryData &data)
{
    switch (data.type) {
    case RegDword:
        // The registry provider takes a DWORD as a signed 32-bit number.
        return QStringLiteral("([int32]%1)").arg(qint32(quint32(data.data.toULongLong())));
    case RegQword: {
        const qint64 number = qint64(data.data.toULongLong());
        if (number == std::numeric_limits<qint64>::min())
            return QStringLiteral("([int64]::MinValue)");
        return QStringLiteral("([int64]%1)").arg(number);
    }
    case RegMultiSz: {
        QStringList items;
        for (const QString &text : data.data.toStringList())
            items << quoted(text);
        return QStringLiteral("([string[]]@(") + items.join(u',') + QStringLiteral("))");
    }
    case RegBinary: {
        QStringList items;
        for (const char byte : data.data.toByteArray())
            items << QStringLiteral("0x%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
        return QStringLiteral("([byte[]]@(") + items.join(u',') + QStringLiteral("))");
    }
    default:
        return quoted(data.data.toString());
    }
}

std::optional<QString> PowerShellText::start_type(const QString &start_type)
{
    if (start_type == QLatin1String("auto"))
        return QStringLiteral("Automatic");
    if (start_type == QLatin1String("manual"))
        return QStringLiteral("Manual");
    if (start_type == QLatin1String("disabled"))
        return QStringLiteral("Disabled");
    return std::nullopt;
}

QString PowerShellText::comment(const QString &text)
{
    QString out = text;
    return out.replace(u'\r', u' ').replace(u'\n', u' ');
}
