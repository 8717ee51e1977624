#pragma once

#include <QString>

/// The state of a tweak on this system. The kinds answer only UNKNOWN, APPLIED
/// and DEFAULT; consumers treat anything but APPLIED and DEFAULT as not known.
enum class TweakStatus { UNKNOWN, APPLIED, DEFAULT, PARTIAL, ERROR };

/// "unknown", "applied", "default", "partial", "error".
inline QString status_text(TweakStatus status)
{
    switch (status) {
    case TweakStatus::APPLIED: return QStringLiteral("applied");
    case TweakStatus::DEFAULT: return QStringLiteral("default");
    case TweakStatus::PARTIAL: return QStringLiteral("partial");
    case TweakStatus::ERROR: return QStringLiteral("error");
    case TweakStatus::UNKNOWN: break;
    }
    return QStringLiteral("unknown");
}
