#include "core/engine/run_undo.h"

#include "core/engine/tweak_steps.h"
#include "core/engine/value_writes.h"
#include "core/engine/value_owners.h"
#include "platform/process_account.h"

#include <QSet>

#include <algorithm>

namespace {

StoredValue stored(const std::optional<platform::RegistryData> &data)
{
    return data ? StoredValue::of(data->type, data->data) : StoredValue::absent();
}

} // namespace

RunUndo::RunUndo(ChangeJournal &journal, TweakSteps &steps, Lookup lookup)
    : m_journal(journal)
    , m_steps(steps)
    , m_lookup(std::move(lookup))
{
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
    const ValueOwners &owners = m_steps.owners();
    for (const ValueChange &v : details.values) {
        if (v.outcome == QLatin1String("rolled back"))
            continue;
        const StoredValue now = ValueWrites::read(v.key);
        // What the program left there since: the newest holder's data, else what this run left.
        const std::optional<StoredValue> expected = owners.expected(v.key);
        const StoredValue left = expected ? *expected : (v.outcome == QLatin1String("pending") ? v.written : v.read_back);
        if (details.run.kind != RunKind::Restore && !expected && now.same_as(v.before))
            continue;
        if (!now.same_as(left) && !now.same_as(v.before))
            changed.append(QStringLiteral("%1: now %2, the run left %3").arg(v.key.text(), now.display(), left.display()));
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
    if (details.run.kind == RunKind::Undo) {
        report.message = QStringLiteral("Run %1 is an undo; apply or restore the tweaks instead.").arg(run_id);
        return report;
    }
    // Values below HKEY_CURRENT_USER go back into the hive of the account that
    // undoes: never into another account's than the one the run changed.
    const QString ranAs = m_journal.run_account(run_id);
    const QString account = platform::process_account();
    const bool touchesUser = std::any_of(details.values.cbegin(), details.values.cend(), [](const ValueChange &v) {
        return v.key.hive == QLatin1String("HKCU");
    });
    if (touchesUser && !ranAs.isEmpty() && !account.isEmpty() && ranAs.compare(account, Qt::CaseInsensitive) != 0) {
        report.message = QStringLiteral("Run %1 changed values below HKEY_CURRENT_USER of the account %2, and this "
                                        "program runs as %3: undoing it here would write them into this account's "
                                        "settings. Undo it signed in as that account. Nothing was undone.")
                             .arg(run_id)
                             .arg(ranAs, account);
        return report;
    }
    const std::optional<qint64> undo_run = m_journal.begin_run(RunKind::Undo, who, details.run.tweak_ids);
    if (!undo_run) {
        report.message = QStringLiteral("Nothing was undone: the change journal cannot be written.");
        return report;
    }
    report.undo_run_id = *undo_run;

    // The script tweaks whose holds decide their undo.
    QSet<QString> handled;
    for (const StateChange &state : details.states) {
        const TweakPtr tweak = m_lookup ? m_lookup(state.tweak_id) : TweakPtr();
        if (!tweak || !ValueOwners::script_hold_key(*tweak))
            continue;
        const bool by_holds = details.run.kind == RunKind::Restore
                                  ? !m_journal.holds().released_from(run_id, state.tweak_id).isEmpty()
                                  : !m_journal.holds().of_tweak(state.tweak_id).isEmpty() || !m_journal.is_applied(state.tweak_id);
        if (by_holds)
            handled.insert(state.tweak_id);
    }
    if (details.run.kind == RunKind::Restore)
        _undo_restore(details, *undo_run, force, report);
    else
        _undo_apply(details, *undo_run, force, report);
    // Scripts the program holds went with their holds above; a state row is
    // undone on its own only for a tweak that holds nothing (a journal from
    // before scripts held what they change, or a kind without a hold).
    QList<const StateChange *> states;
    for (const StateChange &state : details.states) {
        if (state.kind == QLatin1String("key") || handled.contains(state.tweak_id))
            continue;
        states.prepend(&state);
    }
    for (const StateChange *state : std::as_const(states))
        _undo_state(*state, *undo_run, report);
    _settle_scripts(details, *undo_run);

    const bool left_alone = !force && !report.changed_by_others.isEmpty();
    report.success = report.failed.isEmpty() && !left_alone;
    if (report.success) {
        m_journal.mark_undone(run_id, *undo_run);
        report.message = QStringLiteral("Run %1 was undone: %2 value(s) put back.").arg(run_id).arg(report.undone.size());
        if (!report.kept.isEmpty())
            report.message += u' ' + report.kept.join(u' ');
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

namespace {

// The tweaks of a run's value rows, the last one changed first.
QStringList tweaks_newest_first(const RunDetails &details)
{
    QStringList ids;
    for (const ValueChange &v : details.values)
        if (!ids.contains(v.tweak_id))
            ids.prepend(v.tweak_id);
    for (const QString &id : details.run.tweak_ids)
        if (!ids.contains(id))
            ids.append(id);
    return ids;
}

} // namespace

void RunUndo::_undo_apply(const RunDetails &details, qint64 undo_run, bool force, UndoReport &report)
{
    ValueOwners &owners = m_steps.owners();
    const qint64 run_id = details.run.id;
    for (const QString &id : tweaks_newest_first(details)) {
        const HoldRelease released = owners.release(id, undo_run, run_id, !force);
        report.undone += released.written;
        for (const QString &key : released.keys_deleted)
            report.undone.append(key + QStringLiteral(" (key deleted)"));
        report.changed_by_others += released.changed_by_others;
        report.failed += released.failed;
        report.kept += released.kept + released.keys_kept;
        const QList<ValueHold> still = m_journal.holds().of_tweak(id);
        if (released.released > 0 && still.isEmpty())
            m_journal.set_not_applied(id);
        else if (released.released > 0)
            m_journal.set_applied(id, still.last().run_id); // still applied by another of its runs
        // A write the run made that no hold stands for (it was cut short): back to what the program holds there.
        for (const ValueChange &v : details.values) {
            if (v.tweak_id != id || v.outcome != QLatin1String("pending"))
                continue;
            const bool held = std::any_of(still.cbegin(), still.cend(), [&v](const ValueHold &h) {
                return h.key.text().compare(v.key.text(), Qt::CaseInsensitive) == 0;
            });
            if (held)
                continue;
            const StoredValue now = ValueWrites::read(v.key);
            const std::optional<StoredValue> target = owners.after_release(v.key, id);
            if (!now.same_as(v.written) || !target || now.same_as(*target))
                continue;
            const std::optional<int> seq = m_journal.record_before(undo_run, id, v.key, now, *target, false);
            const CheckedWrite written = ValueWrites::write_one(v.key, *target);
            if (seq)
                m_journal.record_after(undo_run, *seq, stored(written.read_back),
                                       written.ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + written.error);
            if (written.ok)
                report.undone.append(v.key.text());
            else
                report.failed.append(v.key.text() + QStringLiteral(": ") + written.error);
        }
    }
}

void RunUndo::_undo_restore(const RunDetails &details, qint64 undo_run, bool force, UndoReport &report)
{
    ValueOwners &owners = m_steps.owners();
    for (const QString &id : tweaks_newest_first(details)) {
        const TweakPtr tweak = m_lookup ? m_lookup(id) : TweakPtr();
        const QList<qint64> from = m_journal.holds().released_from(details.run.id, id);
        if (!tweak || from.isEmpty()) {
            // Nothing the program held was let go of: the run's own writes go back as they were.
            for (const ValueChange &v : details.values)
                if (v.tweak_id == id)
                    _undo_row(v, undo_run, force, report);
            continue;
        }
        const QString name = u'\'' + tweak->meta.name + u'\'';
        // Only what an apply that still stands gave the tweak comes back.
        QList<qint64> standing;
        for (const qint64 run : from) {
            const std::optional<JournalRun> applied_in = m_journal.run(run);
            if (applied_in && applied_in->undone_by == 0)
                standing.append(run);
        }
        if (standing.isEmpty()) {
            report.kept.append(QStringLiteral("%1 stays off: the run that applied it was undone since.").arg(name));
            continue;
        }
        QStringList changed;
        for (const ValueKey &key : tweak->value_keys()) {
            const std::optional<StoredValue> left = owners.expected(key) ? owners.expected(key) : m_journal.original_value(key);
            const StoredValue now = ValueWrites::read(key);
            if (left && !now.same_as(*left))
                changed.append(QStringLiteral("%1: now %2, the run left %3").arg(key.text(), now.display(), left->display()));
        }
        report.changed_by_others += changed;
        if (!changed.isEmpty() && !force)
            continue;
        // The newest of those applies writes and holds; the older ones hold the same data again.
        bool ok = true;
        for (const qint64 run : standing) {
            const TweakResult result = m_steps.apply(*tweak, undo_run, false, [](const QString &) {}, run);
            if (!result.success) {
                report.failed.append(tweak->meta.name + QStringLiteral(": ") + result.message);
                ok = false;
                break;
            }
        }
        if (ok)
            for (const ValueKey &key : tweak->value_keys())
                report.undone.append(key.text());
    }
}

void RunUndo::_undo_row(const ValueChange &v, qint64 undo_run, bool force, UndoReport &report)
{
    if (v.outcome == QLatin1String("rolled back"))
        return;
    const StoredValue now = ValueWrites::read(v.key);
    if (now.same_as(v.before))
        return;
    if (!left_by_run(v, now)) {
        report.changed_by_others.append(
            QStringLiteral("%1: now %2, the run left %3")
                .arg(v.key.text(), now.display(),
                     (v.outcome == QLatin1String("pending") ? v.written : v.read_back).display()));
        if (!force)
            return;
    }
    const std::optional<int> seq = m_journal.record_before(undo_run, v.tweak_id, v.key, now, v.before, false);
    if (!seq) {
        report.failed.append(v.key.text() + QStringLiteral(": the change journal cannot be written"));
        return;
    }
    const CheckedWrite written = ValueWrites::write_one(v.key, v.before);
    m_journal.record_after(undo_run, *seq, stored(written.read_back),
                           written.ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + written.error);
    if (written.ok)
        report.undone.append(v.key.text());
    else
        report.failed.append(v.key.text() + QStringLiteral(": ") + written.error);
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

void RunUndo::_settle_scripts(const RunDetails &details, qint64 undo_run)
{
    // Tweaks without values (scripts) are applied or not as their state check shows now.
    const bool restored_run = details.run.kind == RunKind::Restore;
    for (const QString &id : details.run.tweak_ids) {
        const TweakPtr tweak = m_lookup ? m_lookup(id) : TweakPtr();
        if (!tweak || !tweak->value_keys().isEmpty() || ValueOwners::script_hold_key(*tweak))
            continue;
        const bool applied = TweakSteps::state_of(*tweak) == status_text(TweakStatus::APPLIED);
        if (applied && restored_run)
            m_journal.set_applied(id, undo_run);
        else if (!applied)
            m_journal.set_not_applied(id);
    }
}
