#pragma once

#include "core/plan/change_plan.h"

#include <QString>

#include <nlohmann/json.hpp>

/// A plan as the tool shows it: as JSON (the documented shape) and as text.
namespace plan_output {

nlohmann::ordered_json data_json(const std::optional<platform::RegistryData> &data);
nlohmann::ordered_json tweak_json(const TweakPlan &tweak);
nlohmann::ordered_json conflict_json(const PlanConflict &conflict);
/// {"tweaks": […], "conflicts": […], "changes": n, "requires_admin": b, "restart_required": b}
nlohmann::ordered_json plan_json(const ChangePlan &plan);

/// Grouped by tweak: a heading with the count of values that will change, one
/// line per value ("now -> then", or "unchanged"), then the conflicts.
QString plan_text(const ChangePlan &plan);

} // namespace plan_output
