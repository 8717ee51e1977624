#include "core/engine/tweak_steps.h"

#include "core/logger.h"
#include "core/tweaks/powershell_tweak.h"
#include "core/tweaks/registry_tweak.h"
#include "core/tweaks/service_tweak.h"
#include "platform/registry_names.h"

#include <QSet>

#include <algorithm>
#include <exception>

namespace {

Logger &log() { return get_logger(QStringLiteral("TweakEngine")); }

const QString StartName = QStringLiteral("Start");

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

QList<ValueKey> TweakSteps::keys_of(const BaseTweak &tweak)
{
    QList<ValueKey> keys;
    if (const auto *reg = dynamic_cast<const RegistryTweak *>(&tweak)) {
        for (const RegistryValue &v : reg->values_to_set)
            keys.append({v.hive, v.path, v.name});
    } else if (const auto *service = dynamic_cast<const ServiceTweak *>(&tweak)) {
        keys.append({ServiceHive, service->service_name, StartName});
    }
    return keys;
}

StoredValue TweakSteps::read_value(const ValueKey &key)
{
    if (key.hive == ServiceHive) {
        const QString start = ServiceTweak::current_start(key.path);
        return start.isEmpty() ? StoredValue::absent() : StoredValue::of(platform::RegSz, start);
    }
    return stored(platform::registry().read(platform::canonical_hive(key.hive), key.path, key.name));
}

CheckedWrite TweakSteps::write_value(const ValueKey &key, const StoredValue &value)
{
    if (key.hive != ServiceHive)
        return write_registry_checked(key.hive, key.path, key.name,
                                      value.present ? std::optional<platform::RegistryData>({value.type, value.data})
                                                    : std::nullopt);
    CheckedWrite result;
    if (!value.present) {
        result.error = QStringLiteral("the service's start type was not known");
        return result;
    }
    const auto [accepted, answer] = ServiceTweak::set_start(key.path, value.data.toString());
    const StoredValue now = read_value(key);
    if (now.present)
        result.read_back = platform::RegistryData{now.type, now.data};
    result.ok = accepted && now.same_as(value);
    if (!accepted)
        result.error = answer;
    else if (!result.ok)
        result.error = QStringLiteral("Windows did not keep the start type");
    return result;
}

QString TweakSteps::state_of(const BaseTweak &tweak)
{
    try {
        return status_text(tweak.get_current_state());
    } catch (...) {
        return status_text(TweakStatus::UNKNOWN);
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
    QList<StoredValue> wanted;
    if (const auto *reg = dynamic_cast<const RegistryTweak *>(&tweak)) {
        // Data of the wrong form fails the tweak before anything is written.
        for (const RegistryValue &v : reg->values_to_set) {
            const platform::RegistryData data = registry_form({v.type, v.value});
            wanted.append(StoredValue::of(data.type, data.data));
        }
    } else if (const auto *service = dynamic_cast<const ServiceTweak *>(&tweak)) {
        wanted.append(StoredValue::of(platform::RegSz, service->desired_start()));
    } else {
        return _apply_by_state(tweak, run_id, value_backup, report, hold_run != 0 ? hold_run : run_id);
    }
    return _apply_values(tweak, keys_of(tweak), wanted, run_id, value_backup, report, hold_run != 0 ? hold_run : run_id);
}

TweakResult TweakSteps::_apply_values(const BaseTweak &tweak, const QList<ValueKey> &keys,
                                      const QList<StoredValue> &wanted, qint64 run_id, bool value_backup,
                                      const Report &report, qint64 hold_run)
{
    const QString &id = tweak.meta.id;
    const auto *service = dynamic_cast<const ServiceTweak *>(&tweak);
    QList<StoredValue> before;
    RawValues original;
    QHash<QString, quint32> types;
    if (service)
        original = tweak.get_current_values();
    for (const ValueKey &key : keys) {
        before.append(read_value(key));
        if (!service) {
            set_raw_value(original, key.text(), before.last().present ? before.last().data : QVariant());
            if (before.last().present)
                types.insert(key.text(), before.last().type);
        }
    }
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
    QStringList failed;
    QStringList reasons;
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
        const CheckedWrite written = write_value(keys[i], wanted[i]);
        // What was read back is recorded with the tweak's last step; until then the row says "pending",
        // which an undo treats as possibly written.
        afters.append({seq, stored(written.read_back),
                       written.ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + written.error});
        if (!written.ok) {
            failed.append(keys[i].text());
            reasons.append(keys[i].text() + QStringLiteral(": ") + written.error);
        }
    }

    if (journal_broke || !failed.isEmpty()) {
        m_journal.record_afters(run_id, afters);
        // Nothing of a failed tweak stays: what it wrote goes back, newest first.
        for (qsizetype d = done.size() - 1; d >= 0; --d) {
            const Done &step = done[d];
            if (!read_value(keys[step.index]).same_as(before[step.index])) {
                const CheckedWrite back = write_value(keys[step.index], before[step.index]);
                if (!back.ok)
                    reasons.append(keys[step.index].text() + QStringLiteral(" could not be put back: ") + back.error);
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
        return TweakResult(false, QStringLiteral("Failed to write: ") + failed.join(QStringLiteral(", ")),
                           reasons.join(u'\n'), false, original);
    }

    if (service)
        service->take_desired_state();
    if (!m_owners.hold(id, hold_run, keys, wanted) || !m_journal.record_afters(run_id, afters, id)
        || (hold_run != run_id && !m_journal.set_applied(id, hold_run)))
        log().warning("The journal did not take what was read back for %s", id);
    log().info("Applied successfully: %s", id);
    const QString message = service ? QStringLiteral("Service '%1' configured successfully.").arg(service->service_name)
                                    : quoted(tweak.meta.name) + QStringLiteral(" applied successfully.");
    return TweakResult(true, message, {}, tweak.meta.restart_required, original);
}

TweakResult TweakSteps::_apply_by_state(const BaseTweak &tweak, qint64 run_id, bool value_backup,
                                        const Report &report, qint64 hold_run)
{
    const QString &id = tweak.meta.id;
    const auto *script = dynamic_cast<const PowerShellTweak *>(&tweak);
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
    const bool checked = script && !script->state_check_script.isEmpty();
    const QString before = checked ? status_text(script->state_in(original)) : QStringLiteral("unknown");
    const std::optional<int> seq = m_journal.record_state_before(run_id, id, kind, id, before);
    if (!seq)
        return journal_failure(tweak, m_journal, original);
    report(QStringLiteral("Applying: ") + tweak.meta.name);
    // A script and the check that confirms it run in one process.
    TweakResult result = script ? script->apply_from(original) : tweak.apply();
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
    const bool by_values = dynamic_cast<const RegistryTweak *>(&tweak) || dynamic_cast<const ServiceTweak *>(&tweak);
    const std::optional<ValueKey> script = ValueOwners::script_hold_key(tweak);
    if ((by_values || script) && m_journal.is_open()) {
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
        QStringList shown;
        for (const QString &line : released.failed) {
            QString key = line.section(QStringLiteral(": "), 0, 0);
            shown.append(u'\'' + key.replace(u'\\', QStringLiteral("\\\\")) + u'\'');
        }
        return TweakResult(false, QStringLiteral("Partial restore failure: [") + shown.join(QStringLiteral(", ")) + u']',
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
    const auto *reg = dynamic_cast<const RegistryTweak *>(&tweak);
    QStringList holders;
    QStringList held_keys;
    QList<ValueKey> keys = keys_of(tweak);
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
    if (!reg)
        return _restore_from_backup(tweak, run_id);

    // Back to the backup's data, else the defaults; only values that read as
    // this tweak wrote them, and never one that is absent now.
    QHash<QString, quint32> types;
    std::optional<RawValues> backup;
    try {
        backup = _newest_good_backup(id, &types);
    } catch (...) {
    }
    QStringList failed;
    QStringList reasons;
    int written = 0;
    bool unknown = false;
    for (const RegistryValue &v : reg->values_to_set) {
        const ValueKey key{v.hive, v.path, v.name};
        const StoredValue now = read_value(key);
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
            for (const RegistryValue &d : reg->default_values)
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
        const CheckedWrite done = write_value(key, *back);
        if (seq)
            m_journal.record_after(run_id, *seq, stored(done.read_back),
                                   done.ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + done.error);
        if (done.ok) {
            ++written;
        } else {
            failed.append(key.text());
            reasons.append(key.text() + QStringLiteral(": ") + done.error);
        }
    }
    if (!failed.isEmpty()) {
        QStringList shown;
        for (QString key : failed)
            shown.append(u'\'' + key.replace(u'\\', QStringLiteral("\\\\")) + u'\'');
        return TweakResult(false, QStringLiteral("Partial restore failure: [") + shown.join(QStringLiteral(", ")) + u']',
                           reasons.join(u'\n'));
    }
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
    const auto *reg = dynamic_cast<const RegistryTweak *>(&tweak);
    const auto *script = dynamic_cast<const PowerShellTweak *>(&tweak);
    const bool checked = script && !script->state_check_script.isEmpty();
    const QString before = checked ? state_of(tweak) : QStringLiteral("unknown");
    std::optional<int> seq;
    if (run_id != 0)
        seq = m_journal.record_state_before(run_id, id, script ? QStringLiteral("script") : QStringLiteral("tweak"), id,
                                            before);
    TweakResult result(false, QString());
    if (script) {
        result = tweak.restore(std::nullopt);
    } else {
        QHash<QString, quint32> types;
        const std::optional<RawValues> original = _newest_good_backup(id, &types);
        result = reg ? reg->restore_typed(original, types) : tweak.restore(original);
    }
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
