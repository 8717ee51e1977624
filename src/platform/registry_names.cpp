#include "platform/registry_names.h"

namespace platform {

QString canonical_hive(const QString &hive)
{
    const QString upper = hive.toUpper();
    if (upper == QLatin1String("HKLM") || upper == QLatin1String("HKCU")
        || upper == QLatin1String("HKCR") || upper == QLatin1String("HKU"))
        return upper;
    return QStringLiteral("HKCU");
}

QString registry_fold(const QString &text)
{
    QString folded = text;
    QChar *units = folded.data();
    for (qsizetype i = 0, n = folded.size(); i < n; ++i) {
        const char16_t unit = units[i].unicode();
        if (unit < 0x80) {
            if (unit >= u'a' && unit <= u'z')
                units[i] = QChar(char16_t(unit - 0x20));
        } else if (!QChar::isSurrogate(unit)) {
            const char32_t upper = QChar::toUpper(char32_t(unit));
            if (upper <= 0xFFFF)
                units[i] = QChar(char16_t(upper));
        }
    }
    return folded;
}

} // namespace platform
