#include "core/tweaks/preference_only.h"

#include "core/engine/base_tweak.h"
#include "core/tweaks/registry_value.h"
#include "platform/registry_names.h"

bool is_preference_only(const BaseTweak &tweak)
{
    const QList<RegistryValue> values = tweak.registry_values();
    if (values.isEmpty())
        return false;
    static const QString marker = platform::registry_fold(QStringLiteral("SOFTWARE\\ZedodiVodorurov"));
    for (const RegistryValue &value : values) {
        const QString path = platform::registry_fold(value.path);
        if (path != marker && !path.startsWith(marker + u'\\'))
            return false;
    }
    return true;
}
