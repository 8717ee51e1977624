#pragma once

#include "core/engine/base_tweak.h"

#include <QSemaphore>

#include <atomic>
#include <memory>
#include <stdexcept>

/// A tweak that changes nothing outside itself: its state is a field, apply
/// and restore answer what the test set. Safe to check from other threads.
/// With hold_check (hold_apply, hold_restore) set, each state check (apply,
/// restore) waits until the test releases check_release (apply_release,
/// restore_release).
class FakeTweak : public BaseTweak
{
public:
    explicit FakeTweak(TweakMeta meta, TweakStatus state = TweakStatus::DEFAULT)
        : BaseTweak(std::move(meta)), state(static_cast<int>(state))
    {
    }

    static TweakMeta make_meta(const QString &id, const QString &category = QStringLiteral("Gaming"),
                               bool requires_admin = false, bool restart_required = false, bool reversible = true)
    {
        TweakMeta m;
        m.id = id;
        m.name = QStringLiteral("Name of ") + id;
        m.description = QStringLiteral("Description of ") + id;
        m.category = category;
        m.what_it_changes = QStringLiteral("Changes of ") + id;
        m.why_it_exists = QStringLiteral("Why of ") + id;
        m.expected_benefit = QStringLiteral("Benefit of ") + id;
        m.potential_downside = QStringLiteral("Downside of ") + id;
        m.requires_admin = requires_admin;
        m.restart_required = restart_required;
        m.reversible = reversible;
        m.backup_available = false;
        return m;
    }

    TweakStatus get_current_state() const override
    {
        ++checks;
        if (hold_check)
            check_release.acquire();
        if (check_throws)
            throw std::runtime_error("state check broke");
        return static_cast<TweakStatus>(state.load());
    }
    RawValues get_current_values() const override { return {}; }
    TweakResult apply() const override
    {
        ++applies;
        if (hold_apply)
            apply_release.acquire();
        if (!apply_succeeds)
            return TweakResult(false, QStringLiteral("refused"));
        state = static_cast<int>(TweakStatus::APPLIED);
        return TweakResult(true, QStringLiteral("ok"), {}, meta.restart_required);
    }
    TweakResult restore(const std::optional<RawValues> &) const override
    {
        ++restores;
        if (hold_restore)
            restore_release.acquire();
        if (!restore_succeeds)
            return TweakResult(false, QStringLiteral("refused"));
        state = static_cast<int>(TweakStatus::DEFAULT);
        return TweakResult(true, QStringLiteral("ok"));
    }

    mutable std::atomic<int> state;
    mutable std::atomic<int> checks{0};
    mutable std::atomic<int> applies{0};
    mutable std::atomic<int> restores{0};
    std::atomic<bool> check_throws{false};
    std::atomic<bool> apply_succeeds{true};
    std::atomic<bool> restore_succeeds{true};
    std::atomic<bool> hold_check{false};
    std::atomic<bool> hold_apply{false};
    std::atomic<bool> hold_restore{false};
    mutable QSemaphore check_release;
    mutable QSemaphore apply_release;
    mutable QSemaphore restore_release;
};

using FakePtr = std::shared_ptr<FakeTweak>;

inline FakePtr make_fake(const QString &id, const QString &category = QStringLiteral("Gaming"),
                         bool requires_admin = false, bool restart_required = false, bool reversible = true)
{
    return std::make_shared<FakeTweak>(FakeTweak::make_meta(id, category, requires_admin, restart_required, reversible));
}
