#include "core/engine/value_owners.h"

#include "core/engine/tweak_steps.h"
#include "core/engine/value_writes.h"
#include "core/tweaks/shared_values.h"
#include "platform/registry_backend.h"
#include "platform/registry_names.h"

#include <QSet>

#include <algorithm>

namespace {


StoredValue stored(const std::optional<platform::RegistryData> &data)
{
    return data ? StoredValue::of(data->type, data->data) : StoredValue::absent();
}

QString key_text(const QString &hive, const QString &path)
{
    return platform::canonical_hive(hive) + u'\\' + path;
}

} // namespace

ValueOwners::ValueOwners(ChangeJournal &journal, Lookup lookup)
    : m_journal(journal)
    , m_lookup(std::move(lookup))
{
}

QString ValueOwners::names(const QStringList &ids) const
{
    QStringList names;
    for (const QString &id : ids) {
        const TweakPtr tweak = m_lookup ? m_lookup(id) : TweakPtr();
        const QString name = u'\'' + (tweak ? tweak->meta.name : id) + u'\'';
        if (!names.contains(name))
            names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

std::optional<StoredValue> ValueOwners::expected(const ValueKey &key) const
{
    const QList<ValueHold> holds = m_journal.holds().of_value(key);
    if (holds.isEmpty())
        return std::nullopt;
    return holds.last().written;
}

std::optional<StoredValue> ValueOwners::after_release(const ValueKey &key, const QString &tweak_id, qint64 from_run) const
{
    const QList<ValueHold> holds = m_journal.holds().of_value(key);
    for (qsizetype i = holds.size() - 1; i >= 0; --i) {
        const ValueHold &hold = holds.at(i);
        if (hold.tweak_id != tweak_id || (from_run != 0 && hold.run_id != from_run))
            return hold.written;
    }
    return m_journal.original_value(key);
}

HoldRelease ValueOwners::release(const QString &tweak_id, qint64 journal_run, qint64 from_run, bool leave_changed)
{
    HoldRelease out;
    int no_ops = 0;
    bool held_left = false;
    QList<ValueKey> keys;
    for (const ValueHold &hold : m_journal.holds().of_tweak(tweak_id)) {
        if (from_run != 0 && hold.run_id != from_run)
            continue;
        if (!out.from_runs.contains(hold.run_id))
            out.from_runs.append(hold.run_id);
        const bool seen = std::any_of(keys.cbegin(), keys.cend(), [&hold](const ValueKey &k) {
            return k.text().compare(hold.key.text(), Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            keys.append(hold.key);
    }
    for (const ValueKey &key : std::as_const(keys)) {
        const QList<ValueHold> all = m_journal.holds().of_value(key);
        QStringList others; // the tweaks whose holds stay
        StoredValue released_data;
        for (const ValueHold &each : all) {
            if (each.tweak_id == tweak_id && (from_run == 0 || each.run_id == from_run))
                released_data = each.written;
            else if (!others.contains(each.tweak_id))
                others.append(each.tweak_id);
        }
        if (key.hive == ScriptHive) {
            const bool last = std::none_of(all.cbegin(), all.cend(), [&](const ValueHold &each) {
                return each.tweak_id != tweak_id || (from_run != 0 && each.run_id != from_run);
            });
            if (last && !_release_script(tweak_id, journal_run, !leave_changed, out)) {
                held_left = true;
                continue;
            }
            m_journal.holds().release(key, tweak_id, from_run);
            ++out.released;
            if (!others.isEmpty())
                out.kept.append(QStringLiteral("%1 stays: %2 still needs it.").arg(key.path, names(others)));
            continue;
        }
        const StoredValue left = all.isEmpty() ? released_data : all.last().written;
        const std::optional<StoredValue> target = after_release(key, tweak_id, from_run);
        const StoredValue now = ValueWrites::read(key);
        if (target && !now.same_as(*target)) {
            if (!now.same_as(left)) {
                out.changed_by_others.append(
                    QStringLiteral("%1: now %2, the run left %3").arg(key.text(), now.display(), left.display()));
                if (leave_changed) {
                    held_left = true;
                    continue;
                }
            }
            std::optional<int> seq;
            if (journal_run != 0)
                seq = m_journal.record_before(journal_run, tweak_id, key, now, *target, false);
            const CheckedWrite written = ValueWrites::write_one(key, *target);
            if (seq)
                m_journal.record_after(journal_run, *seq, stored(written.read_back),
                                       written.ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + written.error);
            if (!written.ok) {
                out.failed.append(key.text() + QStringLiteral(": ") + written.error);
                held_left = true;
                continue;
            }
            out.written.append(key.text());
        }
        m_journal.holds().release(key, tweak_id, from_run);
        ++out.released;
        if (!others.isEmpty()) {
            // The newest remaining hold's data stays (or comes back), so that its tweak still reads applied.
            out.kept.append(target && !target->same_as(left)
                                ? QStringLiteral("%1 back to %2's data: %2 still needs it.").arg(key.text(), names({others.last()}))
                                : QStringLiteral("%1 kept: %2 still needs it.").arg(key.text(), names(others)));
        } else if (const std::optional<StoredValue> original = m_journal.original_value(key);
                   original && original->same_as(released_data)) {
            ++no_ops;
        }
    }
    out.already_so = out.released > 0 && no_ops == out.released;
    if (!held_left)
        _release_keys(tweak_id, journal_run, from_run, out);
    if (!out.keys_deleted.isEmpty())
        out.already_so = false;
    return out;
}

void ValueOwners::_release_keys(const QString &tweak_id, qint64 journal_run, qint64 from_run, HoldRelease &out)
{
    platform::RegistryBackend &registry = platform::registry();
    for (const KeyHold &key : m_journal.holds().keys_of_tweak(tweak_id)) {
        if (from_run != 0 && key.run_id != from_run)
            continue;
        m_journal.holds().release_key(key.hive, key.path, tweak_id, from_run);
        if (!m_journal.holds().key_holders(key.hive, key.path).isEmpty())
            continue;
        const QString shown = key_text(key.hive, key.path);
        const std::optional<platform::KeyContents> contents = registry.key_contents(key.hive, key.path);
        if (!contents)
            continue; // gone already
        if (!contents->empty()) {
            out.keys_kept.append(QStringLiteral("%1 kept: it holds %2 that another program added.")
                                     .arg(shown, contents->subkeys > 0 ? QStringLiteral("keys") : QStringLiteral("values")));
            continue;
        }
        std::optional<int> seq;
        if (journal_run != 0)
            seq = m_journal.record_state_before(journal_run, tweak_id, QStringLiteral("key"), shown,
                                                QStringLiteral("present"));
        platform::RegistryError error;
        const bool deleted = registry.remove_empty_key(key.hive, key.path, &error) && !registry.key_exists(key.hive, key.path);
        if (seq)
            m_journal.record_state_after(journal_run, *seq, deleted ? QStringLiteral("absent") : QStringLiteral("present"),
                                         deleted ? QStringLiteral("ok") : QStringLiteral("failed: ") + error.text);
        if (deleted)
            out.keys_deleted.append(shown);
        else
            out.failed.append(QStringLiteral("%1: the key could not be deleted: %2").arg(shown, error.text));
    }
}

bool ValueOwners::_release_script(const QString &tweak_id, qint64 journal_run, bool trust_unchecked, HoldRelease &out)
{
    const TweakPtr tweak = m_lookup ? m_lookup(tweak_id) : TweakPtr();
    if (!tweak)
        return true;
    const QString applied = status_text(TweakStatus::APPLIED);
    const QString state = TweakSteps::state_of(*tweak);
    const bool unknown = state == status_text(TweakStatus::UNKNOWN);
    if (unknown && !trust_unchecked) {
        // Without an answer from its state check nothing can show it was undone.
        out.failed.append(tweak->meta.name + QStringLiteral(": its state cannot be checked, so it was not undone"));
        return false;
    }
    if (state != applied && !unknown)
        return true;
    std::optional<int> seq;
    if (journal_run != 0)
        seq = m_journal.record_state_before(journal_run, tweak_id, QStringLiteral("script"), tweak_id, state);
    const TweakResult result = tweak->restore(std::nullopt);
    // What the restore's own check read afterwards, in the same process, is the state.
    const QString after = result.state_after ? status_text(*result.state_after) : TweakSteps::state_of(*tweak);
    const bool ok = result.success && after != applied;
    if (seq)
        m_journal.record_state_after(journal_run, *seq, after, ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + result.message);
    if (!ok) {
        out.failed.append(tweak->meta.name + QStringLiteral(": ") + result.message);
        return false;
    }
    out.written.append(tweak->meta.name);
    return true;
}

std::optional<ValueKey> ValueOwners::script_hold_key(const BaseTweak &tweak)
{
    const QString key = SharedValues::script_key(tweak);
    if (key.isEmpty())
        return std::nullopt;
    return ValueKey{ScriptHive, key.section(u'\\', 1), QStringLiteral("")};
}

QStringList ValueOwners::missing_keys(const ValueKey &key)
{
    QStringList missing;
    if (key.hive == ServiceHive || key.path.isEmpty())
        return missing;
    platform::RegistryBackend &registry = platform::registry();
    const QString hive = platform::canonical_hive(key.hive);
    QString path = key.path;
    while (!path.isEmpty() && !registry.key_exists(hive, path)) {
        missing.prepend(path);
        const qsizetype cut = path.lastIndexOf(u'\\');
        path = cut < 0 ? QString() : path.left(cut);
    }
    return missing;
}

bool ValueOwners::record_created(const QString &tweak_id, qint64 journal_run, qint64 hold_run, const QString &hive,
                                 const QStringList &paths)
{
    QList<KeyHold> keys;
    for (const QString &path : paths)
        keys.append({hive, path, tweak_id, hold_run});
    if (keys.isEmpty() || !m_journal.holds().record_created_keys(keys))
        return keys.isEmpty();
    for (const QString &path : paths) {
        if (const std::optional<int> seq = m_journal.record_state_before(journal_run, tweak_id, QStringLiteral("key"),
                                                                          key_text(hive, path), QStringLiteral("absent")))
            m_journal.record_state_after(journal_run, *seq, QStringLiteral("created"), QStringLiteral("ok"));
    }
    return true;
}

bool ValueOwners::hold(const QString &tweak_id, qint64 run_id, const QList<ValueKey> &keys,
                       const QList<StoredValue> &written)
{
    bool ok = true;
    QSet<QString> paths;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        ok = m_journal.holds().take({keys[i], tweak_id, run_id, written.value(i)}) && ok;
        const QString path = platform::canonical_hive(keys[i].hive) + u'\\' + platform::registry_fold(keys[i].path);
        if (keys[i].hive != ServiceHive && !paths.contains(path)) {
            paths.insert(path);
            ok = m_journal.holds().hold_created_keys_above(keys[i].hive, keys[i].path, tweak_id, run_id) && ok;
        }
    }
    return ok;
}

void ValueOwners::drop_created(const QString &tweak_id, qint64 run_id)
{
    HoldRelease ignored;
    _release_keys(tweak_id, 0, run_id, ignored);
}
