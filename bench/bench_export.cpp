// Exporting the whole catalog (every registry value and script, each value
// with an original) in each of the four forms: what the Export button and
// "toviks-cli export" add on top of planning.

#include "catalog/tweak_catalog.h"
#include "core/export/export_format.h"
#include "core/plan/change_plan.h"
#include "core/tweaks/powershell_tweak.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/program_root.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

ChangePlan catalogPlan()
{
    ChangePlan plan;
    for (const TweakPtr &tweak : get_all_tweaks()) {
        TweakPlan t;
        t.tweak_id = tweak->meta.id;
        t.name = tweak->meta.name;
        t.requires_admin = tweak->meta.requires_admin;
        if (const auto *registry = dynamic_cast<const RegistryTweak *>(tweak.get())) {
            for (const RegistryValue &v : registry->values_to_set) {
                const platform::RegistryData data{v.type, v.value};
                t.values.append(PlannedValue{v.hive, v.path, v.name, data, data, data, false});
            }
        } else if (const auto *script = dynamic_cast<const PowerShellTweak *>(tweak.get())) {
            t.scripts.append(PlannedScript{script->apply_script, script->restore_script, script->state_check_script,
                                           script->applied_indicator});
        }
        plan.tweaks.append(t);
    }
    return plan;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    platform::set_program_root(root.path());
    const ChangePlan plan = catalogPlan();

    constexpr int Rounds = 30;
    for (const QString &name : export_format_names()) {
        const ExportFormat format = *export_format_from_name(name);
        std::vector<double> ms;
        qsizetype size = 0;
        for (int i = 0; i < Rounds; ++i) {
            QElapsedTimer timer;
            timer.start();
            size = export_plan(plan, format).bytes.size();
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("export %-8s %d tweaks: %7lld bytes, median %.2f ms, max %.2f ms over %d rounds\n",
                    qPrintable(name), int(plan.tweaks.size()), static_cast<long long>(size), ms[ms.size() / 2],
                    ms.back(), Rounds);
    }
    return 0;
}
