#include "auth/user_record.h"

namespace {

std::optional<QString> optional_text(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QString text_or(const QVariantMap &map, const QString &key, const QString &fallback)
{
    return optional_text(map, key).value_or(fallback);
}

QVariant to_variant(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

QString UserRecord::display_name() const
{
    return global_name && !global_name->isEmpty() ? *global_name : username;
}

UserRecord::Dict UserRecord::to_dict() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("username"), username},
        {QStringLiteral("discriminator"), discriminator},
        {QStringLiteral("global_name"), to_variant(global_name)},
        {QStringLiteral("avatar"), to_variant(avatar)},
        {QStringLiteral("access_token"), QString()},
        {QStringLiteral("provider"), provider},
    };
}

void UserRecord::read_dict(const QVariantMap &map)
{
    id = text_or(map, QStringLiteral("id"), QString());
    username = text_or(map, QStringLiteral("username"), QStringLiteral("User"));
    discriminator = text_or(map, QStringLiteral("discriminator"), QStringLiteral("0"));
    global_name = optional_text(map, QStringLiteral("global_name"));
    avatar = optional_text(map, QStringLiteral("avatar"));
    access_token = text_or(map, QStringLiteral("access_token"), QString());
}
