#pragma once

#include "platform/registry_backend.h"

#include <QString>
#include <QVariant>

#include <stdexcept>

/// Data that does not have the form its registry type needs (a text for
/// REG_DWORD, an integer outside 0 to 4294967295, ...). Not an operating-system
/// error: it is left to the engine, which reports it as the tweak's failure.
class RegistryDataError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

/// Every registry access of the tweaks goes through these three helpers. The
/// hive text is upper-cased; an unknown one selects HKCU.

/// The data (an integer for REG_DWORD and REG_QWORD, a text for REG_SZ and
/// REG_EXPAND_SZ, a list of texts for REG_MULTI_SZ, bytes for REG_BINARY), or
/// fallback when the key or value is missing or unreadable.
QVariant read_registry(const QString &hive, const QString &path, const QString &name,
                       const QVariant &fallback = QVariant());

/// Creates missing keys along the path and sets the value. An operating-system
/// refusal is logged and answers false; data of the wrong form for the type
/// throws RegistryDataError.
bool write_registry(const QString &hive, const QString &path, const QString &name, const QVariant &value,
                    quint32 type = platform::RegDword);

/// Deletes the value (the key stays); false, silently, when it cannot.
bool delete_registry_value(const QString &hive, const QString &path, const QString &name);
