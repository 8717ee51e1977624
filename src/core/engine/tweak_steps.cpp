#include "core/engine/tweak_steps.h"

#include "core/engine/value_writes.h"
#include "core/ignore_failure.h"
#include "core/logger.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/registry_names.h"

#include <QSet>

#include <algorithm>
#include <exception>

namespace {

Logger &log() { return get_logger(QStringLiteral("TweakEngine")); }

StoredValue stored(const std::optional<platform::RegistryData> &data)
{
    return data ? StoredValue::of(data->type, data->data) : StoredValue::absent();
}

QString quoted(const QString &name) { return u'\'' + name + u'\''; }

TweakResult journal_failure(const BaseTweak &tweak, const ChangeJournal &journal, RawValues values = {})
{
    return TweakResult(false, QStringLiteral("'%1' was not applied: the change journal cannot be written.").arg(tweak.meta.name),
                       journal.error_text(), false, std::move(values));
}

} // namespace

TweakSteps::TweakSteps(ChangeJournal &journal, BackupManager &backup, Lookup lookup)
    : m_journal(journal)
    , m_backup(backup)
    , m_lookup(lookup)
    , m_owners(journal, std::move(lookup))
{
}

QString TweakSteps::state_of(const BaseTweak &tweak)
{
    try {
        return status_text(tweak.get_current_state());
    } catch (...) {
        return status_text(TweakStatus::UNKNOWN); // a check that fails tells nothing of the state
    }
}

QString TweakSteps::_names(const QStringList &ids) const
{
    QStringList names;
    for (const QString &id : ids) {
        const TweakPtr other = m_lookup ? m_lookup(id) : TweakPtr();
        names.append(quoted(other ? other->meta.name : id));
    }
    return names.join(QStringLiteral(", "));
}

bool TweakSteps::_write_backup(const BaseTweak &tweak, const RawValues &values, const QHash<QString, quint32> &types)
{
    return m_backup.create_backup(tweak.meta.id, values, tweak.meta.description, types).has_value();
}

TweakResult TweakSteps::apply(const BaseTweak &tweak, qint64 run_id, bool value_backup, const Report &report,
                              qint64 hold_run)
{
    if (!tweak.writes_values())
        return _apply_by_state(tweak, run_id, value_backup, report, hold_run != 0 ? hold_run : run_id);
    // Data of the wrong form fails the tweak before anything is written.
    const QList<StoredValue> wanted = tweak.target_values();
    return _apply_values(tweak, tweak.value_keys(), wanted, run_id, value_backup, report,
                         hold_run != 0 ? hold_run : run_id);
}

TweakResult TweakSteps::_apply_values(const BaseTweak &tweak, const QList<ValueKey> &keys,
                                      const QList<StoredValue> &wanted, qint64 run_id, bool value_backup,
                                      const Report &report, qint64 hold_run)
{
    const QString &id = tweak.meta.id;
    QList<StoredValue> before;
    for (const ValueKey &key : keys)
        before.append(ValueWrites::read(key));
    QHash<QString, quint32> types;
    const RawValues original = tweak.value_backup(before, &types);
    if (value_backup && tweak.meta.backup_available) {
        report(QStringLiteral("Creating backup for ") + tweak.meta.name + QStringLiteral("..."));
        if (!_write_backup(tweak, original, types))
            return TweakResult(false, QStringLiteral("'%1' was not applied: its value backup could not be written.")
                                          .arg(tweak.meta.name),
                               QStringLiteral("Nothing was changed. The backup folder %1 cannot be written.")
                                   .arg(m_backup.backup_dir),
                               false, original);
    }
    report(QStringLiteral("Applying: ") + tweak.meta.name);

    struct Done
    {
        qsizetype index;
        int seq;
        bool held;
    };
    QList<Done> done;
    QList<ChangeJournal::After> afters;
    ValueWrites writes;
    // Every value's "before" is committed, in one transaction, before the first write.
    QList<ChangeJournal::Before> befores;
    for (qsizetype i = 0; i < keys.size(); ++i)
        befores.append({keys[i], before[i], wanted[i]});
    // The keys this apply creates are recorded first, so that taking it back can delete them again.
    QSet<QString> created_paths;
    for (const ValueKey &key : keys) {
        QStringList missing;
        for (const QString &path : ValueOwners::missing_keys(key))
            if (!created_paths.contains(platform::registry_fold(key.hive + u'\\' + path))) {
                created_paths.insert(platform::registry_fold(key.hive + u'\\' + path));
                missing.append(path);
            }
        if (!missing.isEmpty())
            m_owners.record_created(id, run_id, hold_run, key.hive, missing);
    }
    QList<bool> held;
    const std::optional<QList<int>> seqs = m_journal.record_befores(run_id, id, befores, true, &held);
    const bool journal_broke = !seqs;
    for (qsizetype i = 0; seqs && i < keys.size(); ++i) {
        const int seq = seqs->at(i);
        done.append({i, seq, held.value(i)});
        const CheckedWrite written = writes.write(keys[i], wanted[i]);
        // What was read back is recorded with the tweak's last step; until then the row says "pending",
        // which an undo treats as possibly written.
        afters.append({seq, stored(written.read_back),
                       written.ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + written.error});
    }

    if (journal_broke || !writes.ok()) {
        m_journal.record_afters(run_id, afters);
        // Nothing of a failed tweak stays: what it wrote goes back, newest first.
        for (qsizetype d = done.size() - 1; d >= 0; --d) {
            const Done &step = done[d];
            if (!ValueWrites::read(keys[step.index]).same_as(before[step.index])) {
                const CheckedWrite back = ValueWrites::write_one(keys[step.index], before[step.index]);
                if (!back.ok)
                    writes.note(keys[step.index].text() + QStringLiteral(" could not be put back: ") + back.error);
                m_journal.record_after(run_id, step.seq, stored(back.read_back),
                                       back.ok ? QStringLiteral("rolled back")
                                               : QStringLiteral("failed: not put back: ") + back.error);
            } else {
                m_journal.record_after(run_id, step.seq, before[step.index], QStringLiteral("rolled back"));
            }
        }
        m_owners.drop_created(id, hold_run);
        if (journal_broke)
            return journal_failure(tweak, m_journal, original);
        return writes.apply_failure(original);
    }

    tweak.after_values_written();
    if (!m_owners.hold(id, hold_run, keys, wanted) || !m_journal.record_afters(run_id, afters, id)
        || (hold_run != run_id && !m_journal.set_applied(id, hold_run)))
        log().warning("The journal did not take what was read back for %s", id);
    log().info("Applied successfully: %s", id);
    return TweakResult(true, tweak.applied_message(), {}, tweak.meta.restart_required, original);
}

TweakResult TweakSteps::_apply_by_state(const BaseTweak &tweak, qint64 run_id, bool value_backup,
                                        const Report &report, qint64 hold_run)
{
    const QString &id = tweak.meta.id;
    const std::optional<TweakScripts> script = tweak.scripts();
    const QString kind = script ? QStringLiteral("script") : QStringLiteral("tweak");
    const RawValues original = tweak.get_current_values();
    if (value_backup && tweak.meta.backup_available) {
        report(QStringLiteral("Creating backup for ") + tweak.meta.name + QStringLiteral("..."));
        if (!_write_backup(tweak, original, {}))
            return TweakResult(false, QStringLiteral("'%1' was not applied: its value backup could not be written.")
                                          .arg(tweak.meta.name),
                               QStringLiteral("Nothing was changed. The backup folder %1 cannot be written.")
                                   .arg(m_backup.backup_dir),
                               false, original);
    }
    // A script's state is its check's answer (read once, above); other kinds are taken at their word.
    const bool checked = script && !script->check.isEmpty();
    const QString before = checked ? status_text(tweak.state_in(original)) : QStringLiteral("unknown");
    const std::optional<int> seq = m_journal.record_state_before(run_id, id, kind, id, before);
    if (!seq)
        return journal_failure(tweak, m_journal, original);
    report(QStringLiteral("Applying: ") + tweak.meta.name);
    // A script and the check that confirms it run in one process.
    TweakResult result = tweak.apply_from(original);
    // A script tweak's apply succeeds only once its own check confirms the
    // change; the check that ran with it tells the state when it did not.
    const QString after = result.success ? status_text(TweakStatus::APPLIED)
                          : result.state_after ? status_text(*result.state_after)
                          : checked            ? state_of(tweak)
                                               : before;
    m_journal.record_state_after(run_id, *seq, after,
                                 result.success ? QStringLiteral("ok") : QStringLiteral("failed: ") + result.message);
    if (result.success) {
        // A script holds what it changes, as a registry tweak holds its values.
        if (const std::optional<ValueKey> key = ValueOwners::script_hold_key(tweak))
            m_journal.holds().take({*key, id, hold_run, StoredValue::of(platform::RegSz, status_text(TweakStatus::APPLIED))});
        m_journal.set_applied(id, hold_run);
        log().info("Applied successfully: %s", id);
    } else {
        log().warning("Apply failed for %s: %s", id, result.message);
    }
    if (result.original_values.isEmpty())
        result.original_values = original;
    return result;
}

TweakResult TweakSteps::restore(const BaseTweak &tweak, qint64 run_id)
{
    const std::optional<ValueKey> script = ValueOwners::script_hold_key(tweak);
    if ((tweak.writes_values() || script) && m_journal.is_open()) {
        if (!m_journal.holds().of_tweak(tweak.meta.id).isEmpty())
            return _restore_values(tweak, run_id);
        return _restore_unheld(tweak, run_id);
    }
    return _restore_from_backup(tweak, run_id);
}

TweakResult TweakSteps::_restore_values(const BaseTweak &tweak, qint64 run_id)
{
    const QString &id = tweak.meta.id;
    const HoldRelease released = m_owners.release(id, run_id, 0, false);
    for (const qint64 from : released.from_runs)
        if (run_id != 0)
            m_journal.holds().record_release(run_id, id, from);
    if (!released.failed.isEmpty()) {
        QStringList keys;
        for (const QString &line : released.failed)
            keys.append(line.section(QStringLiteral(": "), 0, 0));
        return TweakResult(false, QStringLiteral("Partial restore failure: ") + ValueWrites::key_list(keys),
                           released.failed.join(u'\n'));
    }
    m_journal.set_not_applied(id);
    const QStringList notes = released.kept + released.keys_kept;
    if (released.already_so)
        return TweakResult(true, quoted(tweak.meta.name)
                                     + QStringLiteral(" was already so before it was applied: nothing needed putting back."));
    if (!notes.isEmpty())
        return TweakResult(true, quoted(tweak.meta.name) + QStringLiteral(" restored. ") + notes.join(u' '));
    return TweakResult(true, quoted(tweak.meta.name) + QStringLiteral(" restored to its original values."));
}

TweakResult TweakSteps::_restore_unheld(const BaseTweak &tweak, qint64 run_id)
{
    const QString &id = tweak.meta.id;
    const QList<RegistryValue> values = tweak.registry_values();
    QStringList holders;
    QStringList held_keys;
    QList<ValueKey> keys = tweak.value_keys();
    if (const std::optional<ValueKey> script = ValueOwners::script_hold_key(tweak))
        keys.append(*script);
    for (const ValueKey &key : keys) {
        const QStringList others = m_journal.holders(key);
        if (!others.isEmpty()) {
            for (const QString &other : others)
                if (!holders.contains(other))
                    holders.append(other);
            held_keys.append(key.hive == ScriptHive ? key.path : key.text());
        }
    }
    if (!holders.isEmpty()) {
        // Switching this one off would undo another tweak the program applied.
        return TweakResult(false,
                           QStringLiteral("%1 was not switched off: %2 set the same value (%3). Switch %2 off to change it.")
                               .arg(quoted(tweak.meta.name), m_owners.names(holders), held_keys.join(QStringLiteral(", "))));
    }
    if (values.isEmpty())
        return _restore_from_backup(tweak, run_id);

    // Back to the backup's data, else the defaults; only values that read as
    // this tweak wrote them, and never one that is absent now.
    QHash<QString, quint32> types;
    std::optional<RawValues> backup;
    ignore_failure("no readable backup leaves the defaults to go back to",
                   [&] { backup = _newest_good_backup(id, &types); });
    const QList<RegistryValue> defaults = tweak.registry_defaults();
    ValueWrites writes;
    int written = 0;
    bool unknown = false;
    for (const RegistryValue &v : values) {
        const ValueKey key{v.hive, v.path, v.name};
        const StoredValue now = ValueWrites::read(key);
        const platform::RegistryData target_form = registry_form({v.type, v.value});
        if (!now.present || !now.same_as(StoredValue::of(target_form.type, target_form.data)))
            continue;
        std::optional<StoredValue> back;
        const bool in_backup = backup && std::any_of(backup->cbegin(), backup->cend(), [&key](const auto &entry) {
                                   return entry.first == key.text();
                               });
        if (in_backup) {
            const QVariant data = raw_value(*backup, key.text());
            if (!data.isValid()) {
                back = StoredValue::absent();
            } else if (const auto typed = RegistryTweak::typed_backup_data(data, types.value(key.text(), platform::RegNone),
                                                                          platform::RegistryData{now.type, now.data}, v.type)) {
                back = StoredValue::of(typed->type, typed->data);
            }
        } else {
            for (const RegistryValue &d : defaults)
                if (platform::canonical_hive(d.hive) == platform::canonical_hive(v.hive)
                    && platform::registry_fold(d.path) == platform::registry_fold(v.path)
                    && platform::registry_fold(d.name) == platform::registry_fold(v.name)) {
                    if (!d.value.isValid()) {
                        back = StoredValue::absent(); // Windows' own state is the value absent
                    } else {
                        const platform::RegistryData form = registry_form({d.type, d.value});
                        back = StoredValue::of(form.type, form.data);
                    }
                }
        }
        if (!back) {
            unknown = true;
            continue;
        }
        if (now.same_as(*back))
            continue;
        std::optional<int> seq;
        if (run_id != 0)
            seq = m_journal.record_before(run_id, id, key, now, *back, false);
        const CheckedWrite done = writes.write(key, *back);
        if (seq)
            m_journal.record_after(run_id, *seq, stored(done.read_back),
                                   done.ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + done.error);
        if (done.ok)
            ++written;
    }
    if (!writes.ok())
        return writes.restore_failure(QStringLiteral("Partial restore failure: "));
    if (unknown && written == 0)
        return TweakResult(false, QStringLiteral("No backup or default values available to restore."));
    m_journal.set_not_applied(id);
    if (written == 0)
        return TweakResult(true, quoted(tweak.meta.name) + QStringLiteral(" is not applied: nothing to restore."));
    return TweakResult(true, quoted(tweak.meta.name)
                                 + (backup ? QStringLiteral(" restored from backup.") : QStringLiteral(" restored to defaults.")));
}

std::optional<RawValues> TweakSteps::_newest_good_backup(const QString &tweak_id, QHash<QString, quint32> *types) const
{
    // A damaged file does not hide an older good one.
    std::exception_ptr first_fault;
    for (const QString &path : m_backup.list_backups(tweak_id)) {
        try {
            types->clear();
            if (std::optional<RawValues> values = m_backup.restore_from_backup(path, types))
                return values;
        } catch (...) {
            if (!first_fault)
                first_fault = std::current_exception();
        }
    }
    if (first_fault)
        std::rethrow_exception(first_fault);
    return std::nullopt;
}

TweakResult TweakSteps::_restore_from_backup(const BaseTweak &tweak, qint64 run_id)
{
    const QString &id = tweak.meta.id;
    const std::optional<TweakScripts> script = tweak.scripts();
    const bool checked = script && !script->check.isEmpty();
    const QString before = checked ? state_of(tweak) : QStringLiteral("unknown");
    std::optional<int> seq;
    if (run_id != 0)
        seq = m_journal.record_state_before(run_id, id, script ? QStringLiteral("script") : QStringLiteral("tweak"), id,
                                            before);
    const TweakResult result = tweak.restore_from_backup(
        [this, &id](QHash<QString, quint32> *types) { return _newest_good_backup(id, types); });
    // Likewise a script's restore succeeds only once its check shows the original state.
    const QString after = result.success ? status_text(TweakStatus::DEFAULT)
                          : result.state_after ? status_text(*result.state_after)
                          : checked            ? state_of(tweak)
                                               : before;
    if (seq)
        m_journal.record_state_after(run_id, *seq, after,
                                     result.success ? QStringLiteral("ok") : QStringLiteral("failed: ") + result.message);
    if (result.success && m_journal.is_open())
        m_journal.set_not_applied(id);
    return result;
}
