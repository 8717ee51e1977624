#pragma once

#include "core/engine/base_tweak.h"

#include <QJsonValue>
#include <QString>

/// One row of a catalog file: a registry tweak (texts, flags, values to set,
/// optional default values) or a PowerShell tweak (texts, flags, scripts).
class CatalogRow
{
public:
    /// The tweak the row describes, or null with the reason when the row is
    /// malformed: a missing text or flag, an unknown kind, hive or value type,
    /// or data of the wrong form for its type.
    static TweakPtr build(const QJsonValue &row, QString *reason);
};
