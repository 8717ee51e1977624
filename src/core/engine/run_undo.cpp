#include "core/engine/run_undo.h"

#include "core/engine/tweak_steps.h"

#include <algorithm>

namespace {

StoredValue stored(const std::optional<platform::RegistryData> &data)
{
    return data ? StoredValue::of(data->type, data->data) : StoredValue::absent();
}

} // namespace

RunUndo::RunUndo(ChangeJournal &journal, Lookup lookup)
    : m_journal(journal)
    , m_lookup(std::move(lookup))
{
}

QList<RunUndo::Step> RunUndo::newest_first(const RunDetails &details)
{
    QList<Step> steps;
    for (const ValueChange &v : details.values)
        steps.append({&v, nullptr, v.seq});
    for (const StateChange &s : details.states)
        steps.append({nullptr, &s, s.seq});
    std::sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.seq > b.seq; });
    return steps;
}

bool RunUndo::left_by_run(const ValueChange &change, const StoredValue &now)
{
    if (change.outcome == QLatin1String("pending"))
        return now.same_as(change.written);
    return now.same_as(change.read_back);
}

QStringList RunUndo::changed_since(qint64 run_id) const
{
    QStringList changed;
    const RunDetails details = m_journal.run_details(run_id);
    for (const ValueChange &v : details.values) {
        if (v.outcome == QLatin1String("rolled back"))
            continue;
        const StoredValue now = TweakSteps::read_value(v.key);
        if (!now.same_as(v.before) && !left_by_run(v, now))
            changed.append(QStringLiteral("%1: now %2, the run left %3")
                               .arg(v.key.text(), now.display(),
                                    (v.outcome == QLatin1String("pending") ? v.written : v.read_back).display()));
    }
    return changed;
}

UndoReport RunUndo::undo(qint64 run_id, bool force, const QString &who)
{
    UndoReport report;
    if (!m_journal.ensure_open()) {
        report.message = QStringLiteral("Nothing was undone: ") + m_journal.error_text();
        return report;
    }
    const RunDetails details = m_journal.run_details(run_id);
    if (details.run.id == 0) {
        report.message = QStringLiteral("There is no run %1 in the change journal.").arg(run_id);
        return report;
    }
    if (details.run.undone_by != 0) {
        report.message = QStringLiteral("Run %1 was already undone.").arg(run_id);
        return report;
    }
    const std::optional<qint64> undo_run = m_journal.begin_run(RunKind::Undo, who, details.run.tweak_ids);
    if (!undo_run) {
        report.message = QStringLiteral("Nothing was undone: the change journal cannot be written.");
        return report;
    }
    report.undo_run_id = *undo_run;

    for (const Step &step : newest_first(details)) {
        if (step.state) {
            _undo_state(*step.state, *undo_run, report);
            continue;
        }
        const ValueChange &v = *step.value;
        if (v.outcome == QLatin1String("rolled back"))
            continue;
        const StoredValue now = TweakSteps::read_value(v.key);
        if (now.same_as(v.before))
            continue;
        if (!left_by_run(v, now)) {
            report.changed_by_others.append(
                QStringLiteral("%1: now %2, the run left %3")
                    .arg(v.key.text(), now.display(),
                         (v.outcome == QLatin1String("pending") ? v.written : v.read_back).display()));
            if (!force)
                continue;
        }
        const std::optional<int> seq = m_journal.record_before(*undo_run, v.tweak_id, v.key, now, v.before, false);
        if (!seq) {
            report.failed.append(v.key.text() + QStringLiteral(": the change journal cannot be written"));
            break;
        }
        const CheckedWrite written = TweakSteps::write_value(v.key, v.before);
        m_journal.record_after(*undo_run, *seq, stored(written.read_back),
                               written.ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + written.error);
        if (written.ok)
            report.undone.append(v.key.text());
        else
            report.failed.append(v.key.text() + QStringLiteral(": ") + written.error);
    }
    _settle_tweaks(details, *undo_run);

    const bool left_alone = !force && !report.changed_by_others.isEmpty();
    report.success = report.failed.isEmpty() && !left_alone;
    if (report.success) {
        m_journal.mark_undone(run_id, *undo_run);
        report.message = QStringLiteral("Run %1 was undone: %2 value(s) put back.").arg(run_id).arg(report.undone.size());
    } else if (!report.failed.isEmpty()) {
        report.message = QStringLiteral("Run %1 was not fully undone: %2 value(s) could not be put back.")
                             .arg(run_id)
                             .arg(report.failed.size());
    } else {
        report.message = QStringLiteral("Run %1 was partly undone: %2 value(s) were changed by something else since "
                                        "and were left alone. Confirm to put them back as well.")
                             .arg(run_id)
                             .arg(report.changed_by_others.size());
    }
    m_journal.finish_run(*undo_run, report.message);
    return report;
}

void RunUndo::_undo_state(const StateChange &state, qint64 undo_run, UndoReport &report)
{
    const TweakPtr tweak = m_lookup ? m_lookup(state.tweak_id) : TweakPtr();
    if (!tweak || state.outcome == QLatin1String("rolled back"))
        return;
    const QString applied = status_text(TweakStatus::APPLIED);
    const QString now = TweakSteps::state_of(*tweak);
    const bool was_applied = state.before == applied;
    if (now == status_text(TweakStatus::UNKNOWN)) {
        // Without an answer from its state check nothing can show it was undone.
        if (state.outcome == QLatin1String("ok") && state.before != state.after)
            report.failed.append(tweak->meta.name + QStringLiteral(": its state cannot be checked, so it was not undone"));
        return;
    }
    if ((now == applied) == was_applied)
        return;
    const std::optional<int> seq = m_journal.record_state_before(undo_run, state.tweak_id, state.kind, state.target, now);
    if (!seq) {
        report.failed.append(state.target + QStringLiteral(": the change journal cannot be written"));
        return;
    }
    const TweakResult result = was_applied ? tweak->apply() : tweak->restore(std::nullopt);
    const QString after = TweakSteps::state_of(*tweak);
    const bool ok = result.success && (after == applied) == was_applied;
    m_journal.record_state_after(undo_run, *seq, after, ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + result.message);
    if (ok)
        report.undone.append(tweak->meta.name);
    else
        report.failed.append(tweak->meta.name + QStringLiteral(": ") + result.message);
}

void RunUndo::_settle_tweaks(const RunDetails &details, qint64 undo_run)
{
    const bool restored_run = details.run.kind == RunKind::Restore;
    for (const QString &id : details.run.tweak_ids) {
        const TweakPtr tweak = m_lookup ? m_lookup(id) : TweakPtr();
        if (!tweak)
            continue;
        const QList<ValueKey> keys = TweakSteps::keys_of(*tweak);
        bool applied = TweakSteps::state_of(*tweak) == status_text(TweakStatus::APPLIED);
        if (applied && !restored_run) {
            // Back at the machine's own values: nothing of the tweak is held any more.
            bool all_original = !keys.isEmpty();
            for (const ValueKey &key : keys) {
                const std::optional<StoredValue> original = m_journal.original_value(key);
                all_original = all_original && original && TweakSteps::read_value(key).same_as(*original);
            }
            applied = !all_original;
        }
        if (applied && restored_run) {
            for (const ValueKey &key : keys)
                m_journal.add_holder(key, id);
            m_journal.set_applied(id, undo_run);
        } else if (!applied) {
            m_journal.set_not_applied(id);
        }
    }
}
