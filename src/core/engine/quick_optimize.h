#pragma once

#include "core/engine/base_tweak.h"

#include <QList>
#include <QStringList>

/// The set "Quick Optimize" applies: the first `count` tweaks, in the order
/// given, that are recommended and change a Windows setting (a tweak that only
/// records a preference is never part of it).
QStringList quick_optimize_ids(const QList<TweakPtr> &tweaks, int count);
