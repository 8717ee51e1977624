#include "auth/discord_user.h"

const QString DiscordUser::CDN_BASE = QStringLiteral("https://cdn.discordapp.com");

namespace {

bool all_digits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int default_avatar_index(const QString &id, const QString &discriminator)
{
    bool ok = false;
    if (all_digits(id)) {
        const quint64 snowflake = id.toULongLong(&ok, 10);
        if (ok)
            return int((snowflake >> 22) % 6);
    }
    const qlonglong legacy = (discriminator.isEmpty() ? QStringLiteral("0") : discriminator).trimmed().toLongLong(&ok, 10);
    if (ok)
        return int(((legacy % 5) + 5) % 5);
    return 0;
}

} // namespace

DiscordUser DiscordUser::from_dict(const QVariantMap &map)
{
    DiscordUser user;
    user.read_dict(map);
    return user;
}

std::optional<QString> DiscordUser::avatar_url() const
{
    if (avatar && !avatar->isEmpty()) {
        const QString ext = avatar->startsWith(QLatin1String("a_")) ? QStringLiteral("gif") : QStringLiteral("png");
        return CDN_BASE + QStringLiteral("/avatars/") + id + QLatin1Char('/') + *avatar + QLatin1Char('.') + ext
               + QStringLiteral("?size=256");
    }
    return CDN_BASE + QStringLiteral("/embed/avatars/") + QString::number(default_avatar_index(id, discriminator))
           + QStringLiteral(".png");
}
