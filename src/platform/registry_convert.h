#pragma once

#include "platform/registry_backend.h"

#include <QStringList>
#include <QVariant>

#include <optional>

namespace platform {

/// The integer a registry value of an integer type can hold: integer and
/// boolean data from 0 to max; texts, reals and everything else give nothing.
std::optional<quint64> registry_integer(const QVariant &data, quint64 max);

/// The texts of a REG_MULTI_SZ value: a list of texts; anything else gives nothing.
std::optional<QStringList> registry_strings(const QVariant &data);

/// Checks that data has the form its type needs (REG_DWORD 0 to 4294967295,
/// REG_QWORD 0 to 2^64-1, texts for REG_SZ/REG_EXPAND_SZ, a list of texts for
/// REG_MULTI_SZ, bytes or nothing for the other types) and brings it into the
/// form RegistryBackend::read answers. Nothing when the data does not fit.
std::optional<RegistryData> normalized_registry_data(const RegistryData &value);

/// "REG_DWORD", "REG_SZ", ...; the number for types without a name.
QString registry_type_name(quint32 type);

} // namespace platform
