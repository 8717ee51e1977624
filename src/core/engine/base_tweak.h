#pragma once

#include "core/engine/raw_values.h"
#include "core/engine/tweak_meta.h"
#include "core/engine/tweak_result.h"
#include "core/engine/tweak_status.h"

#include <memory>
#include <optional>

/// One small, reversible change to the system. Created once by the catalog,
/// immutable afterwards; the state is read from the system at every call.
class BaseTweak
{
public:
    explicit BaseTweak(TweakMeta meta) : meta(std::move(meta)) {}
    virtual ~BaseTweak() = default;

    BaseTweak(const BaseTweak &) = delete;
    BaseTweak &operator=(const BaseTweak &) = delete;

    /// The state of the tweak on this system now.
    virtual TweakStatus get_current_state() const = 0;
    /// The current values apply would overwrite, for the backup.
    virtual RawValues get_current_values() const = 0;
    virtual TweakResult apply() const = 0;
    /// Returns to original_values, or to the kind's fallback without them.
    virtual TweakResult restore(const std::optional<RawValues> &original_values) const = 0;
    virtual bool is_available() const { return true; }

    const TweakMeta meta;
};

using TweakPtr = std::shared_ptr<BaseTweak>;
