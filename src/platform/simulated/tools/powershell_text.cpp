#include "powershell_text.h"

#include <cstring>

namespace ps_text {

namespace {

bool is_quote(QChar c)
{
    // PowerShell also closes a double-quoted string with the typographic quotes.
    return c == QLatin1Char('"') || c == QChar(0x201C) || c == QChar(0x201D) || c == QChar(0x201E);
}

// The index after the string whose opening quote is at i.
int skip_string(const QString &s, int i)
{
    if (s[i] == QLatin1Char('\'')) {
        for (int j = i + 1; j < s.size(); ++j) {
            if (s[j] == QLatin1Char('\'')) {
                if (j + 1 < s.size() && s[j + 1] == QLatin1Char('\''))
                    ++j;
                else
                    return j + 1;
            }
        }
        return int(s.size());
    }
    const int end = read_double_quoted(s, i + 1).end;
    return end < 0 ? int(s.size()) : end;
}

} // namespace

QuotedString read_double_quoted(const QString &s, int i)
{
    QuotedString r;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == QLatin1Char('`') && i + 1 < s.size()) {
            const QChar n = s[i + 1];
            const char *specials = "0abefnrtv";
            const char *values = "\0\a\b\x1b\f\n\r\t\v";
            const char *found = n.unicode() < 128 ? strchr(specials, char(n.unicode())) : nullptr;
            r.text += found && *found ? QChar(values[found - specials]) : n;
            i += 2;
        } else if (is_quote(c)) {
            if (i + 1 < s.size() && is_quote(s[i + 1])) {
                r.text += c;
                i += 2;
            } else {
                r.end = i + 1;
                return r;
            }
        } else if (c == QLatin1Char('$') && i + 1 < s.size() && s[i + 1] == QLatin1Char('(')) {
            int depth = 0;
            int j = i + 1;
            for (; j < s.size(); ++j) {
                if (s[j] == QLatin1Char('('))
                    ++depth;
                else if (s[j] == QLatin1Char(')') && --depth == 0)
                    break;
            }
            r.evaluated.append(s.mid(i, j - i + 1));
            i = j + 1;
        } else if (c == QLatin1Char('$') && i + 1 < s.size()
                   && (s[i + 1].isLetterOrNumber() || s[i + 1] == QLatin1Char('_') || s[i + 1] == QLatin1Char('{'))) {
            int j = i + 1;
            if (s[j] == QLatin1Char('{')) {
                j = int(s.indexOf(QLatin1Char('}'), j));
                j = j < 0 ? int(s.size()) : j + 1;
            } else {
                while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char(':')))
                    ++j;
            }
            r.evaluated.append(s.mid(i, j - i));
            i = j;
        } else {
            r.text += c;
            ++i;
        }
    }
    return r;
}

std::optional<QString> literal(const QString &text)
{
    if (text.size() >= 2 && text.front() == QLatin1Char('\'')) {
        QString value;
        for (int i = 1; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\'')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
                    value += text[++i];
                    continue;
                }
                return i == text.size() - 1 ? std::optional<QString>(value) : std::nullopt;
            }
            value += text[i];
        }
        return std::nullopt;
    }
    if (!text.isEmpty() && text.front() == QLatin1Char('"')) {
        const QuotedString q = read_double_quoted(text, 1);
        if (q.end == text.size())
            return q.text;
    }
    return std::nullopt;
}

int closing_bracket(const QString &s, int open)
{
    const QChar opener = s[open];
    const QChar closer = opener == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char('}');
    int depth = 0;
    for (int i = open; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || is_quote(c)) {
            i = skip_string(s, i);
            continue;
        }
        if (c == opener)
            ++depth;
        else if (c == closer && --depth == 0)
            return i;
        ++i;
    }
    return -1;
}

QStringList split_outside(const QString &script, const QString &separators)
{
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < script.size();) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || is_quote(c)) {
            i = skip_string(script, i);
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('{'))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char('}')) && depth > 0)
            --depth;
        else if (depth == 0 && separators.contains(c)) {
            parts.append(script.mid(start, i - start).trimmed());
            start = i + 1;
        }
        ++i;
    }
    parts.append(script.mid(start).trimmed());
    parts.removeAll(QString());
    return parts;
}

} // namespace ps_text
