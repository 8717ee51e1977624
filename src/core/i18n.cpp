#include "core/i18n.h"

#include <optional>

namespace i18n {

namespace {

QString currentLanguage = QStringLiteral("en");

std::optional<QString> fill(const QString &text, const QVariantHash &values)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{')) {
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('{')) {
                out += c;
                ++i;
                continue;
            }
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0)
                return std::nullopt;
            const QString name = text.mid(i + 1, close - i - 1);
            const auto value = values.constFind(name);
            if (name.contains(QLatin1Char('{')) || value == values.constEnd())
                return std::nullopt;
            out += value->toString();
            i = close;
        } else if (c == QLatin1Char('}')) {
            if (i + 1 >= n || text.at(i + 1) != QLatin1Char('}'))
                return std::nullopt;
            out += c;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

void set_language(const QString &code)
{
    const QString wanted = code.trimmed().toLower();
    for (const QString &supported : SUPPORTED) {
        if (wanted == supported || wanted.startsWith(supported + QLatin1Char('-'))
            || wanted.startsWith(supported + QLatin1Char('_'))) {
            currentLanguage = supported;
            return;
        }
    }
    currentLanguage = QStringLiteral("en");
}

QString get_language()
{
    return currentLanguage;
}

QString t(const QString &key)
{
    const auto table = STRINGS.constFind(currentLanguage);
    if (table != STRINGS.constEnd()) {
        const auto text = table->constFind(key);
        if (text != table->constEnd())
            return *text;
    }
    return STRINGS.value(QStringLiteral("en")).value(key, key);
}

QString t(const QString &key, const QVariantHash &values)
{
    const QString text = t(key);
    if (values.isEmpty())
        return text;
    return fill(text, values).value_or(text);
}

} // namespace i18n
