#pragma once

#include <QVariant>

#include <nlohmann/json.hpp>

#include <string>

/// Conversions between Qt values and order-preserving JSON. Each refuses (throws
/// std::runtime_error) a value nested deeper than json_file::MaxDepth.
namespace json_convert {

nlohmann::ordered_json to_json(const QVariant &value);
QVariant to_variant(const nlohmann::ordered_json &value);

/// The file form of a JSON value: 2-space indentation, ": " after keys, every
/// character outside ASCII as \uXXXX, no newline at the end. Reals keep a decimal
/// point up to 1e16 and switch to exponent form below 1e-4 (1e-05, 1e+16).
std::string to_text(const nlohmann::ordered_json &value);

} // namespace json_convert
