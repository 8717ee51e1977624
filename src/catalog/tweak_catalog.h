#pragma once

#include "core/engine/base_tweak.h"

#include <QList>

using TweakList = QList<TweakPtr>;

// The fixed catalog. Every call builds new tweak objects; nothing is cached.

TweakList get_system_tweaks();
TweakList get_performance_tweaks();
TweakList get_gaming_tweaks();
TweakList get_input_tweaks();
TweakList get_privacy_tweaks();
TweakList get_windows_ui_tweaks();
TweakList get_power_tweaks();
TweakList get_storage_tweaks();
TweakList get_network_tweaks();
TweakList get_bulk_tweaks();
TweakList get_extra_tweaks();

/// All eleven lists in that order, keeping only the first tweak of each id.
TweakList get_all_tweaks();
