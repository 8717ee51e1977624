#pragma once

#include "auth/user_record.h"

/// A name-only sign-in made on this machine; it has no picture.
class LocalUser final : public UserRecord
{
public:
    LocalUser() : UserRecord(QStringLiteral("local")) {}
    /// From the typed text (already trimmed, non-empty): the part before the first
    /// "@" names the user; the whole text is the e-mail when it holds an "@".
    explicit LocalUser(const QString &typed);
    static LocalUser from_dict(const QVariantMap &map);

    std::optional<QString> avatar_url() const override { return std::nullopt; }
    Dict to_dict() const override;
};
