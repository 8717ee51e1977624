#pragma once

#include "core/plan/change_plan.h"

#include <QString>

#include <optional>

// Texts of a plan's parts, the same in the window, the tool and the exports.

/// "REG_DWORD", "REG_SZ", ... (the number for types without a name).
QString plan_type_text(quint32 type);
/// The data alone: a number, a text in quotes, texts joined by " | ", bytes in hex.
QString plan_data_only_text(const platform::RegistryData &data);
/// "REG_DWORD 2", "REG_SZ \"0\"".
QString plan_data_text(const platform::RegistryData &data);
/// plan_data_text, or "absent" for a value that does not exist.
QString plan_data_text(const std::optional<platform::RegistryData> &data);
