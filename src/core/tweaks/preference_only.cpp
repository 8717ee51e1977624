#include "core/tweaks/preference_only.h"

#include "core/tweaks/registry_tweak.h"
#include "platform/registry_names.h"

bool is_preference_only(const BaseTweak &tweak)
{
    const auto *registry = dynamic_cast<const RegistryTweak *>(&tweak);
    if (!registry || registry->values_to_set.isEmpty())
        return false;
    static const QString marker = platform::registry_fold(QStringLiteral("SOFTWARE\\ZedodiVodorurov"));
    for (const RegistryValue &value : registry->values_to_set) {
        const QString path = platform::registry_fold(value.path);
        if (path != marker && !path.startsWith(marker + u'\\'))
            return false;
    }
    return true;
}
