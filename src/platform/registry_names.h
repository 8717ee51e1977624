#pragma once

#include <QString>

namespace platform {

/// The hive text as the registry helpers use it: upper-cased, and any text
/// other than "HKLM", "HKCU", "HKCR" or "HKU" selects "HKCU".
QString canonical_hive(const QString &hive);

/// The form in which Windows compares key paths and value names: each UTF-16
/// unit upper-cased on its own (no expansions such as "ß" -> "SS").
QString registry_fold(const QString &text);

} // namespace platform
