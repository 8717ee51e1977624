#include "core/plan/change_planner.h"

#include "core/engine/tweak_engine.h"
#include "core/engine/value_owners.h"
#include "core/journal/change_journal.h"
#include "core/plan/plan_text.h"
#include "core/tweaks/preference_only.h"
#include "core/tweaks/registry_value.h"
#include "core/tweaks/service_tweak.h"
#include "platform/registry_convert.h"
#include "platform/registry_names.h"

#include <QHash>
#include <QSet>

namespace {

// sc's start word as the plan names start types: "demand" is "manual".
QString plan_start_type(const QString &sc_word)
{
    return sc_word == QLatin1String("demand") ? QStringLiteral("manual") : sc_word;
}

// The key as Windows compares it: hive canonical, path and name folded.
QString folded_key(const PlannedValue &value)
{
    return platform::canonical_hive(value.hive) + u'\\' + platform::registry_fold(value.path) + u'\\'
           + platform::registry_fold(value.name);
}

bool same_data(const platform::RegistryData &a, const platform::RegistryData &b)
{
    return a.type == b.type && a.data == b.data;
}

} // namespace

ChangePlanner::ChangePlanner(const TweakEngine &engine, OriginalLookup originals,
                             ServiceOriginalLookup service_originals)
    : m_engine(engine), m_originals(std::move(originals)), m_service_originals(std::move(service_originals))
{
}

ChangePlanner ChangePlanner::with_journal(TweakEngine &engine)
{
    ChangeJournal *journal = &engine.journal();
    journal->ensure_open();
    auto originals = [journal](const QString &hive, const QString &path, const QString &name) {
        RecordedOriginal recorded;
        if (const std::optional<StoredValue> stored = journal->original_value({hive, path, name})) {
            recorded.known = true;
            if (stored->present)
                recorded.data = platform::RegistryData{stored->type, stored->data};
        }
        return recorded;
    };
    // The journal keeps a service's start type under ServiceHive.
    auto service_originals = [journal](const QString &service) {
        const std::optional<StoredValue> stored = journal->original_value({ServiceHive, service, QStringLiteral("Start")});
        return stored && stored->present ? plan_start_type(stored->data.toString()) : QString();
    };
    ChangePlanner planner(engine, originals, service_originals);
    planner.m_created_keys = [journal](const QString &hive, const QString &path) {
        return journal->holds().created_above(hive, path);
    };
    return planner;
}

TweakPlan ChangePlanner::plan_tweak(const BaseTweak &tweak) const
{
    TweakPlan plan;
    plan.tweak_id = tweak.meta.id;
    plan.name = tweak.meta.name;
    plan.category = tweak.meta.category;
    plan.requires_admin = needs_admin(tweak);
    plan.restart_required = tweak.meta.restart_required;
    plan.preference_only = is_preference_only(tweak);
    plan.evidence_grade = tweak.meta.evidence_grade;
    plan.evidence_source = tweak.meta.evidence_source;

    for (const RegistryValue &v : tweak.registry_values()) {
        PlannedValue value;
        value.hive = platform::canonical_hive(v.hive);
        value.path = v.path;
        value.name = v.name;
        // What a write stores is what a read gives back afterwards.
        value.then = platform::normalized_registry_data({v.type, v.value}).value_or(platform::RegistryData{v.type, v.value});
        value.now = platform::registry().read(value.hive, value.path, value.name);
        const RecordedOriginal recorded = m_originals ? m_originals(value.hive, value.path, value.name) : RecordedOriginal{};
        value.original_from_journal = recorded.known;
        value.original = recorded.known ? recorded.data : value.now;
        value.absent_keys = m_created_keys ? m_created_keys(value.hive, value.path) : QStringList();
        for (const QString &missing : ValueOwners::missing_keys({value.hive, value.path, value.name}))
            if (!value.absent_keys.contains(missing, Qt::CaseInsensitive))
                value.absent_keys.append(missing);
        std::sort(value.absent_keys.begin(), value.absent_keys.end(),
                  [](const QString &a, const QString &b) { return a.size() < b.size(); });
        plan.values.append(value);
    }
    if (const std::optional<ServiceSetting> service = tweak.service_setting()) {
        PlannedService planned;
        planned.service = service->service;
        planned.start_type_now = plan_start_type(ServiceTweak::current_start(service->service));
        planned.start_type_then = service->start_type;
        const QString recorded = m_service_originals ? m_service_originals(service->service) : QString();
        planned.start_type_original = recorded.isEmpty() ? planned.start_type_now : recorded;
        plan.services.append(planned);
    }
    if (const std::optional<TweakScripts> script = tweak.scripts())
        plan.scripts.append({script->apply, script->restore, script->check, script->applied_indicator});
    return plan;
}

bool ChangePlanner::needs_admin(const BaseTweak &tweak)
{
    if (tweak.meta.requires_admin)
        return true;
    // Windows itself refuses writes outside the user's own hive without rights.
    for (const RegistryValue &v : tweak.registry_values())
        if (platform::canonical_hive(v.hive) != QLatin1String("HKCU"))
            return true;
    return false;
}

QString ChangePlanner::read_back_problem(const BaseTweak &tweak, std::optional<TweakStatus> checked) const
{
    const TweakPlan after = plan_tweak(tweak);
    QStringList problems;
    for (const PlannedValue &value : after.values)
        if (value.changes())
            problems << QStringLiteral("%1 holds %2").arg(value.key_text(), plan_data_text(value.now));
    for (const PlannedService &service : after.services)
        if (service.changes())
            problems << QStringLiteral("service %1 starts %2").arg(service.service, service.start_type_now);
    if (!after.scripts.isEmpty() && !after.scripts.first().check_script.isEmpty()
        && (checked ? *checked : tweak.get_current_state()) != TweakStatus::APPLIED)
        problems << QStringLiteral("its check does not answer applied");
    return problems.join(QStringLiteral("; "));
}

ChangePlan ChangePlanner::plan(const QStringList &ids) const
{
    ChangePlan plan;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const TweakPtr tweak = m_engine.get(id);
        if (!tweak) {
            plan.unknown_ids.append(id);
            continue;
        }
        plan.tweaks.append(plan_tweak(*tweak));
    }
    plan.conflicts = find_conflicts(plan.tweaks);
    return plan;
}

QList<PlanConflict> ChangePlanner::find_conflicts(const QList<TweakPlan> &tweaks) const
{
    struct Writer
    {
        QString tweak;
        platform::RegistryData data;
    };
    QHash<QString, QList<Writer>> writers;
    QList<PlanConflict> conflicts;
    for (const TweakPlan &tweak : tweaks) {
        for (const PlannedValue &value : tweak.values) {
            const QString key = folded_key(value);
            auto &list = writers[key];
            for (const Writer &earlier : std::as_const(list)) {
                if (earlier.tweak != tweak.tweak_id && !same_data(earlier.data, value.then))
                    conflicts.append({value.key_text(), earlier.tweak, tweak.tweak_id, earlier.data, value.then});
            }
            list.append({tweak.tweak_id, value.then});
        }
    }
    return conflicts;
}

QStringList ChangePlanner::conflict_messages(const ChangePlan &plan)
{
    QStringList lines;
    for (const PlanConflict &c : plan.conflicts)
        lines << QStringLiteral("%1 and %2 both write %3 with different data (%4 against %5)")
                     .arg(c.first_tweak, c.second_tweak, c.key_text, plan_data_text(c.first_data),
                          plan_data_text(c.second_data));
    return lines;
}
