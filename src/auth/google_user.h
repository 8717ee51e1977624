#pragma once

#include "auth/user_record.h"

/// A Google account; avatar holds the picture address itself.
class GoogleUser final : public UserRecord
{
public:
    GoogleUser() : UserRecord(QStringLiteral("google")) {}
    static GoogleUser from_dict(const QVariantMap &map);

    std::optional<QString> avatar_url() const override { return avatar; }
};
