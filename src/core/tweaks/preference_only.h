#pragma once

class BaseTweak;

/// Whether the tweak writes only below the program's own marker keys
/// ("Software\ZedodiVodorurov" in any hive): it records a preference and
/// changes no Windows setting.
bool is_preference_only(const BaseTweak &tweak);
