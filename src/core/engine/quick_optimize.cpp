#include "core/engine/quick_optimize.h"

#include "core/tweaks/preference_only.h"

QStringList quick_optimize_ids(const QList<TweakPtr> &tweaks, int count)
{
    QStringList ids;
    for (const TweakPtr &tweak : tweaks) {
        if (ids.size() >= count)
            break;
        if (tweak->meta.recommended && !is_preference_only(*tweak))
            ids.append(tweak->meta.id);
    }
    return ids;
}
