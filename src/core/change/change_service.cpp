#include "core/change/change_service.h"

#include "core/admin.h"
#include "core/config_manager.h"
#include "core/logger.h"
#include "core/plan/change_planner.h"
#include "core/setting_keys.h"

#include <exception>

namespace {

Logger &log() { return get_logger(QStringLiteral("ChangeService")); }

} // namespace

int ChangeResult::applied_count() const
{
    int applied = 0;
    for (const ChangeOutcome &outcome : outcomes)
        applied += outcome.applied ? 1 : 0;
    return applied;
}

bool ChangeResult::restart_required() const
{
    for (const ChangeOutcome &outcome : outcomes)
        if (outcome.applied && outcome.restart_required)
            return true;
    return false;
}

ChangeService::ChangeService(TweakEngine &engine, QObject *parent) : QObject(parent), m_engine(engine) { }

TweakEngine::RunOptions ChangeService::options(const ConfigManager &config, RunKind kind)
{
    return {kind, config.get_bool(setting_keys::AutoRestorePoint, true),
            config.get_bool(setting_keys::AutoBackup, true)};
}

ChangeCheck ChangeService::check(const QStringList &ids) const
{
    ChangeCheck check;
    check.plan = ChangePlanner::with_journal(m_engine).plan(ids);
    for (const TweakPlan &tweak : std::as_const(check.plan.tweaks))
        check.ids << tweak.tweak_id;
    if (check.plan.has_conflicts())
        check.conflicts = ChangePlanner::conflict_messages(check.plan);
    check.is_admin = admin::is_admin();
    if (!check.is_admin) {
        for (const QString &id : std::as_const(check.ids))
            if (const TweakPtr tweak = m_engine.get(id); tweak && ChangePlanner::needs_admin(*tweak))
                check.needs_admin << id;
    }
    return check;
}

ChangeResult ChangeService::run(const ChangeCheck &check, const TweakEngine::RunOptions &options)
{
    ChangeResult result;
    if (check.has_conflicts() || check.ids.isEmpty()) {
        emit finished(result);
        return result;
    }
    QList<TweakResult> results;
    try {
        m_engine.set_progress_callback([this](const QString &message, int current, int total) {
            emit progress({message, current, total});
        });
        results = m_engine.apply_run(check.ids, options);
    } catch (const std::exception &e) {
        result.error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        result.error = QStringLiteral("unexpected failure");
    }
    m_engine.set_progress_callback(nullptr);
    if (!result.error.isEmpty()) {
        log().error("Apply batch failed: %s", result.error);
        results.clear();
    }
    emit changes_made();
    result.outcomes = read_back(check, results);
    result.restore_point_note = m_engine.last_restore_point_note();
    emit finished(result);
    return result;
}

QList<ChangeOutcome> ChangeService::read_back(const ChangeCheck &check, const QList<TweakResult> &results) const
{
    const ChangePlanner planner = ChangePlanner::with_journal(m_engine);
    QList<ChangeOutcome> outcomes;
    for (qsizetype i = 0; i < check.plan.tweaks.size(); ++i) {
        const TweakPlan &tweak = check.plan.tweaks.at(i);
        ChangeOutcome o;
        o.id = tweak.tweak_id;
        o.name = tweak.name;
        o.changes = tweak.change_count();
        if (i >= results.size()) {
            o.message = QStringLiteral("the engine gave no result");
        } else {
            const TweakResult &r = results.at(i);
            o.message = r.message;
            o.details = r.details;
            o.restart_required = r.requires_restart;
            const TweakPtr applied = r.success ? m_engine.get(tweak.tweak_id) : TweakPtr();
            // Applied only when the machine reads back what the plan said it would hold.
            const QString problem = applied ? planner.read_back_problem(*applied, r.state_after) : QString();
            if (r.success && !problem.isEmpty())
                o.message = QStringLiteral("reported success, but the machine reads back otherwise: ") + problem;
            o.applied = r.success && problem.isEmpty();
            o.state_after = r.state_after;
        }
        outcomes << o;
    }
    return outcomes;
}
