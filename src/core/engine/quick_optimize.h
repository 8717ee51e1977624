#pragma once

#include <QStringList>

class TweakEngine;

/// The tweaks "⚡ Quick Optimize" applies: the first QuickOptimizeCount
/// recommended ones, in engine order.
QStringList quick_optimize_ids(const TweakEngine &engine);

inline constexpr int QuickOptimizeCount = 18;
