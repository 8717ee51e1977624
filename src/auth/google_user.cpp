#include "auth/google_user.h"

GoogleUser GoogleUser::from_dict(const QVariantMap &map)
{
    GoogleUser user;
    user.read_dict(map);
    return user;
}
