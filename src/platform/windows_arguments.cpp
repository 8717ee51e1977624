#include "platform/windows_arguments.h"

namespace platform {

QString quote_windows_argument(const QString &argument)
{
    QString out;
    out.reserve(argument.size() + 2);
    out += QLatin1Char('"');
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            out += QString(backslashes * 2 + 1, QLatin1Char('\\'));
            out += c;
        } else {
            out += QString(backslashes, QLatin1Char('\\'));
            out += c;
        }
        backslashes = 0;
    }
    out += QString(backslashes * 2, QLatin1Char('\\'));
    out += QLatin1Char('"');
    return out;
}

QString join_windows_arguments(const QStringList &arguments)
{
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &argument : arguments)
        quoted << quote_windows_argument(argument);
    return quoted.join(QLatin1Char(' '));
}

QStringList split_windows_arguments(const QString &parameters)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    const qsizetype n = parameters.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = parameters.at(i);
        if (!inQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument) {
                arguments << current;
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            qsizetype end = i;
            while (end < n && parameters.at(end) == QLatin1Char('\\'))
                ++end;
            const qsizetype count = end - i;
            if (end < n && parameters.at(end) == QLatin1Char('"')) {
                current += QString(count / 2, QLatin1Char('\\'));
                if (count % 2 == 1) {
                    current += QLatin1Char('"');
                    ++end;
                }
                // With an even count the quote opens or closes a quoted part next round.
            } else {
                current += QString(count, QLatin1Char('\\'));
            }
            i = end;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Inside quotes "" stands for one literal quote (the C runtime's rule since 2008).
            if (inQuotes && i + 1 < n && parameters.at(i + 1) == QLatin1Char('"')) {
                current += c;
                i += 2;
            } else {
                inQuotes = !inQuotes;
                ++i;
            }
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        arguments << current;
    return arguments;
}

} // namespace platform
