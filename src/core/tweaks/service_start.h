#pragma once

#include "core/engine/raw_values.h"

#include <QString>

#include <optional>

/// A service's start type as the registry's Start number holds it (0 boot,
/// 1 system, 2 automatic, 3 manual, 4 disabled), with the delay of an
/// automatic start.
struct ServiceStart
{
    int start = 3;
    bool delayed = false;

    /// The value of "sc config <name> start=": "auto", "delayed-auto", "demand", ...
    QString sc_value() const;
    /// "Manual", "Automatic", "Automatic (Delayed Start)", "Disabled", ...
    QString label() const;

    /// How Windows 10 and 11 start the service out of the box, for the services
    /// the program knows (names compared without regard to case).
    static std::optional<ServiceStart> windows_default(const QString &service_name);
    /// The start type recorded in a service tweak's values: a "start_type" entry
    /// (a Start number or an sc value), or else the START_TYPE line of the
    /// "query" text (sc qc output); nothing when neither holds one.
    static std::optional<ServiceStart> from_values(const RawValues &values);
};
