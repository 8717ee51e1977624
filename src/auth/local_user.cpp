#include "auth/local_user.h"

LocalUser::LocalUser(const QString &typed) : LocalUser()
{
    const int at = typed.indexOf(QLatin1Char('@'));
    id = QStringLiteral("local");
    username = at < 0 ? typed : typed.left(at);
    global_name = username;
    email = at < 0 ? QString() : typed;
}

LocalUser LocalUser::from_dict(const QVariantMap &map)
{
    LocalUser user;
    user.read_dict(map);
    return user;
}

UserRecord::Dict LocalUser::to_dict() const
{
    Dict dict = UserRecord::to_dict();
    dict[4].second = QVariant(); // a local user never has a picture
    return dict;
}
