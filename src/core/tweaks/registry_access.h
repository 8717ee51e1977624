#pragma once

#include "platform/registry_backend.h"

#include <QString>
#include <QVariant>

#include <optional>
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

/// The data in the form RegistryBackend reads it back; throws RegistryDataError
/// when it does not fit its type.
platform::RegistryData registry_form(const platform::RegistryData &value);

/// Creates missing keys along the path and sets the value. An operating-system
/// refusal is logged and answers false; data of the wrong form for the type
/// throws RegistryDataError.
bool write_registry(const QString &hive, const QString &path, const QString &name, const QVariant &value,
                    quint32 type = platform::RegDword);

/// Deletes the value (the key stays); false, silently, when it cannot.
bool delete_registry_value(const QString &hive, const QString &path, const QString &name);

/// A write (or delete) that was read back: ok when the value now holds what was
/// asked (absent after a delete). error: the Windows error, or "Windows did not
/// keep the value" when the write was accepted and the value is not there.
struct CheckedWrite
{
    bool ok = false;
    QString error;
    std::optional<platform::RegistryData> read_back;
};

/// Sets the value (or deletes it for nothing) and reads it back. Data of the
/// wrong form for the type throws RegistryDataError before anything is written.
CheckedWrite write_registry_checked(const QString &hive, const QString &path, const QString &name,
                                    const std::optional<platform::RegistryData> &value);
