#pragma once

#include "platform/registry_backend.h"

#include <QString>
#include <QVariant>

/// One registry value a tweak sets or restores: hive text ("HKLM", "HKCU",
/// "HKCR", "HKU"), key path below it, value name (empty: the key's default
/// value), data (an integer for REG_DWORD, a text for REG_SZ) and type.
struct RegistryValue
{
    QString hive;
    QString path;
    QString name;
    QVariant value;
    quint32 type = platform::RegDword;

    /// hive + "\" + path + "\" + name; ends with the backslash for the default value.
    QString key_text() const { return hive + u'\\' + path + u'\\' + name; }
};
