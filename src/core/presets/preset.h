#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// A named selection of tweaks, as kept in a preset file:
/// {"name": "…", "description": "…", "tweaks": ["id", …]} plus any other keys,
/// which are kept as they were when the preset is written again.
struct Preset
{
    QString name;
    QString description;
    QStringList tweaks;
    QString source;          // the file it was read from (":/presets/…" for a built-in one)
    bool built_in = false;
    QByteArray unknown_keys; // a JSON object of the keys this program does not use, in file order
};

/// A preset read from a file or text: the preset, or why it was refused
/// ("<file>: <fault>").
struct PresetRead
{
    bool ok() const { return error.isEmpty(); }

    Preset preset;
    QString error;
};
