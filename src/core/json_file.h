#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

/// Reading JSON that comes from a file (settings, session, backups, journal
/// rows, presets). A damaged or hostile file may nest without end; the depth is
/// checked before the parser or anything recursive sees the text, so deep
/// nesting is a failure with a reason, never a crash.
namespace json_file {

/// Deeper than this is a damaged file.
constexpr int MaxDepth = 64;

/// The deepest nesting of objects and arrays in text (brackets inside strings
/// do not count); counting stops once limit is passed.
int nesting_depth(const QByteArray &text, int limit = MaxDepth);

/// Parses text; throws std::runtime_error with the reason when it is not JSON
/// or nests deeper than max_depth.
nlohmann::ordered_json parse(const QByteArray &text, int max_depth = MaxDepth);

/// Reads and parses the file at path; throws std::runtime_error whose text
/// names the file and the reason.
nlohmann::ordered_json read(const QString &path, int max_depth = MaxDepth);

} // namespace json_file
