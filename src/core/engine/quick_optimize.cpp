#include "core/engine/quick_optimize.h"

#include "core/engine/tweak_engine.h"

QStringList quick_optimize_ids(const TweakEngine &engine)
{
    QStringList ids;
    for (const TweakPtr &tweak : engine.get_all()) {
        if (ids.size() == QuickOptimizeCount)
            break;
        if (tweak->meta.recommended)
            ids.append(tweak->meta.id);
    }
    return ids;
}
