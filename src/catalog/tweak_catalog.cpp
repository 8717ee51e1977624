#include "catalog/tweak_catalog.h"

#include "catalog/catalog_loader.h"

#include <QSet>

namespace {

TweakList load(const char *catalog)
{
    return CatalogLoader::load(QLatin1String(catalog)).tweaks;
}

} // namespace

TweakList get_system_tweaks() { return load("system"); }
TweakList get_performance_tweaks() { return load("performance"); }
TweakList get_gaming_tweaks() { return load("gaming"); }
TweakList get_input_tweaks() { return load("input"); }
TweakList get_privacy_tweaks() { return load("privacy"); }
TweakList get_windows_ui_tweaks() { return load("windows_ui"); }
TweakList get_power_tweaks() { return load("power"); }
TweakList get_storage_tweaks() { return load("storage"); }
TweakList get_network_tweaks() { return load("network"); }
TweakList get_bulk_tweaks() { return load("bulk"); }
TweakList get_extra_tweaks() { return load("extra"); }

TweakList get_all_tweaks()
{
    const TweakList parts[] = {
        get_system_tweaks(),  get_performance_tweaks(), get_gaming_tweaks(),
        get_input_tweaks(),   get_privacy_tweaks(),     get_windows_ui_tweaks(),
        get_power_tweaks(),   get_storage_tweaks(),     get_network_tweaks(),
        get_bulk_tweaks(),    get_extra_tweaks(),
    };
    TweakList all;
    QSet<QString> seen;
    for (const TweakList &part : parts) {
        for (const auto &tweak : part) {
            if (seen.contains(tweak->meta.id))
                continue; // first occurrence wins
            seen.insert(tweak->meta.id);
            all.append(tweak);
        }
    }
    return all;
}
