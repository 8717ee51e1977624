#include "ui/count_words.h"

QString count_words(qsizetype count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

QString tweak_count(qsizetype count)
{
    return count_words(count, QStringLiteral("tweak"), QStringLiteral("tweaks"));
}
