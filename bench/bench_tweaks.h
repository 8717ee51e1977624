#pragma once

#include "core/tweaks/registry_tweak.h"

#include <QList>
#include <QString>

/// count registry tweaks of one to three values each, below
/// HKCU\Software\Bench\<group>\...; without a group the ids are
/// "bench_tweak_<n>", with one "bench_<group>_<n>".
inline QList<TweakPtr> make_bench_tweaks(int count, const QString &group = QString())
{
    QList<TweakPtr> tweaks;
    for (int i = 0; i < count; ++i) {
        const QString id = group.isEmpty() ? QStringLiteral("bench_tweak_%1").arg(i)
                                           : QStringLiteral("bench_%1_%2").arg(group).arg(i);
        const QString below = group.isEmpty() ? QString() : group + u'\\';
        const QString path = QStringLiteral("Software\\Bench\\%1Group%2\\Tweak%3").arg(below).arg(i % 20).arg(i);
        QList<RegistryValue> values = {{"HKCU", path, "Enabled", i % 7, platform::RegDword}};
        if (i % 3 == 0)
            values.append({"HKCU", path, "Mode", QStringLiteral("fast"), platform::RegSz});
        if (i % 5 == 0)
            values.append({"HKCU", path, "Delay", 10, platform::RegDword});
        TweakMeta meta{id, "Bench " + id, "A benchmark tweak.", "Bench", "", "", "", "", false, false, true, true};
        tweaks.append(std::make_shared<RegistryTweak>(meta, values));
    }
    return tweaks;
}
