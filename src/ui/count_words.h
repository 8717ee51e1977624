#pragma once

#include <QString>

/// A count with its noun in the form that reads right: "1 tweak", "0 tweaks",
/// "3 tweaks" (English; the tweak texts have no translations).
QString count_words(qsizetype count, const QString &one, const QString &many);
/// count_words for the most common noun.
QString tweak_count(qsizetype count);
