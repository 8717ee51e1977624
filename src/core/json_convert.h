#pragma once

#include <QVariant>

#include <nlohmann/json.hpp>

/// Conversions between Qt values and order-preserving JSON.
namespace json_convert {

nlohmann::ordered_json to_json(const QVariant &value);
QVariant to_variant(const nlohmann::ordered_json &value);

} // namespace json_convert
