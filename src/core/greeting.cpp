#include "core/greeting.h"

#include "core/i18n.h"

namespace greeting {

QString line(const QString &name, bool returning)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return i18n::t(returning ? QStringLiteral("welcome_back_plain") : QStringLiteral("welcome_plain"));
    return i18n::t(returning ? QStringLiteral("welcome_back_named") : QStringLiteral("login_welcome"),
                   {{QStringLiteral("name"), trimmed}});
}

QString heading(const QString &name, bool returning)
{
    if (name.trimmed().isEmpty())
        return line(name, returning);
    return i18n::t(returning ? QStringLiteral("welcome_back") : QStringLiteral("welcome_first"));
}

} // namespace greeting
