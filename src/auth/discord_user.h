#pragma once

#include "auth/user_record.h"

/// A Discord account; avatar holds the avatar hash.
class DiscordUser final : public UserRecord
{
public:
    static const QString CDN_BASE; // https://cdn.discordapp.com

    DiscordUser() : UserRecord(QStringLiteral("discord")) {}
    static DiscordUser from_dict(const QVariantMap &map);

    /// The uploaded avatar (gif when animated), else the default avatar for the id.
    std::optional<QString> avatar_url() const override;
};
