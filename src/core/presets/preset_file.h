#pragma once

#include "core/presets/preset.h"

#include <functional>

/// Reads and writes the preset file format. A preset is refused, with the
/// file and the fault named, for broken JSON or UTF-8, nesting deeper than
/// MaxDepth, a key of the wrong type, an empty name, or an id that is unknown
/// or listed twice.
class PresetFile
{
public:
    using KnownId = std::function<bool(const QString &id)>;

    static PresetRead parse(const QByteArray &bytes, const QString &source, const KnownId &known_id);
    /// Reads the file (at most MaxBytes) and parses it.
    static PresetRead read(const QString &path, const KnownId &known_id);
    /// The file's bytes: name, description, tweaks, then the unknown keys, indented, UTF-8.
    static QByteArray serialize(const Preset &preset);

    static constexpr int MaxDepth = 16;
    static constexpr qint64 MaxBytes = 1 << 20;
    static constexpr int MaxNameLength = 80;
};
