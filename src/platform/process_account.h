#pragma once

#include <QString>

namespace platform {

/// The account this process runs as, as a SID in text ("S-1-5-21-…"): whose
/// HKEY_CURRENT_USER its registry writes go to. Empty when it cannot be told.
QString process_account();

} // namespace platform
