#pragma once

#include "core/tweaks/registry_tweak.h"
#include "platform/program_root.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>

/// A fresh program root and simulated machine in a temporary folder, for as
/// long as it lives.
class BenchRoot
{
public:
    BenchRoot()
    {
        platform::set_program_root(m_dir.path());
        qputenv("TOVIK_SIM_DIR", QDir(m_dir.path()).filePath(QStringLiteral("sim")).toUtf8());
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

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
