#include "core/engine/tweak_batch.h"

#include "core/engine/failure_text.h"
#include "core/engine/value_writes.h"
#include "core/logger.h"
#include "platform/registry_names.h"

#include <QHash>
#include <QSet>

#include <exception>

namespace {

Logger &log() { return get_logger(QStringLiteral("TweakEngine")); }

StoredValue stored(const std::optional<platform::RegistryData> &data)
{
    return data ? StoredValue::of(data->type, data->data) : StoredValue::absent();
}

// One tweak of the batch, from its reads to its result.
struct Item
{
    const BaseTweak *tweak = nullptr;
    QList<ValueKey> keys;
    QList<StoredValue> wanted;
    QList<StoredValue> before;
    RawValues original;
    QHash<QString, quint32> types;
    ChangeJournal::Recorded recorded;
    std::optional<TweakResult> result; // set once the tweak is done with (or failed before its writes)
};

} // namespace

TweakBatch::TweakBatch(ChangeJournal &journal, BackupManager &backup, ValueOwners &owners)
    : m_journal(journal)
    , m_backup(backup)
    , m_owners(owners)
{
}

bool TweakBatch::batchable(const BaseTweak &tweak)
{
    return tweak.writes_values();
}

QList<TweakResult> TweakBatch::apply(const QList<const BaseTweak *> &tweaks, qint64 run_id, bool value_backup,
                                     const Report &report)
{
    QList<Item> items;
    // What each tweak would write and what the machine holds now; data of the wrong form fails its tweak here.
    for (const BaseTweak *tweak : tweaks) {
        Item item;
        item.tweak = tweak;
        try {
            item.wanted = tweak->target_values();
            item.keys = tweak->value_keys();
            for (const ValueKey &key : std::as_const(item.keys))
                item.before.append(ValueWrites::read(key));
            item.original = tweak->value_backup(item.before, &item.types);
        } catch (...) {
            const QString text = failure_text(std::current_exception());
            log().exception(text, "Unhandled error applying %s", tweak->meta.id);
            item.result = TweakResult(false, QStringLiteral("Error applying '") + tweak->meta.name + u'\'', text);
        }
        items.append(std::move(item));
    }

    // The value backups, whole but unsynced, then on the disk in one go, before the journal and any write.
    QStringList written;
    QList<qsizetype> backed_up;
    for (qsizetype i = 0; i < items.size(); ++i) {
        Item &item = items[i];
        if (item.result || !value_backup || !item.tweak->meta.backup_available)
            continue;
        report(QStringLiteral("Creating backup for ") + item.tweak->meta.name + QStringLiteral("..."), i);
        if (const auto path = m_backup.create_backup(item.tweak->meta.id, item.original, item.tweak->meta.description,
                                                     item.types, false)) {
            written.append(*path);
            backed_up.append(i);
        } else {
            item.result = TweakResult(false, QStringLiteral("'%1' was not applied: its value backup could not be written.")
                                                 .arg(item.tweak->meta.name),
                                      QStringLiteral("Nothing was changed. The backup folder %1 cannot be written.")
                                          .arg(m_backup.backup_dir),
                                      false, item.original);
        }
    }
    if (!m_backup.sync_written(written)) {
        for (const qsizetype i : std::as_const(backed_up))
            items[i].result = TweakResult(false, QStringLiteral("'%1' was not applied: its value backup could not be written.")
                                                     .arg(items[i].tweak->meta.name),
                                          QStringLiteral("Nothing was changed. The backups in %1 could not be put on the disk.")
                                              .arg(m_backup.backup_dir),
                                          false, items[i].original);
    }

    // Every "before" of the batch in one transaction: committed, or nothing is written at all.
    QList<ChangeJournal::TweakBefores> befores;
    QList<qsizetype> going;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items[i];
        if (item.result)
            continue;
        ChangeJournal::TweakBefores b{item.tweak->meta.id, {}};
        for (qsizetype k = 0; k < item.keys.size(); ++k)
            b.values.append({item.keys[k], item.before[k], item.wanted[k]});
        befores.append(b);
        going.append(i);
    }
    // The keys each apply creates are recorded first, so that taking it back can
    // delete them again. A key several tweaks of the batch need is the first
    // one's to create, as it would be were they applied one after another.
    struct Created
    {
        QString hive;
        QString path;
        QList<qsizetype> needed_by; // places in going, in order
        qsizetype owner = 0;        // the one that records it
    };
    QList<Created> created;
    QHash<QString, qsizetype> created_index;
    // Nothing is written yet, so a key's missing parents are looked up once however many values it holds.
    QHash<QString, QStringList> missing_below;
    const auto missing_keys = [&](const ValueKey &key) -> QStringList {
        const QString folded = platform::registry_fold(platform::canonical_hive(key.hive) + u'\\' + key.path);
        auto found = missing_below.find(folded);
        if (found == missing_below.end())
            found = missing_below.insert(folded, ValueOwners::missing_keys(key));
        return *found;
    };
    for (qsizetype g = 0; g < going.size(); ++g)
        for (const ValueKey &key : items[going[g]].keys)
            for (const QString &path : missing_keys(key)) {
                const QString folded = platform::registry_fold(platform::canonical_hive(key.hive) + u'\\' + path);
                auto found = created_index.find(folded);
                if (found == created_index.end()) {
                    found = created_index.insert(folded, created.size());
                    created.append({key.hive, path, {}, g});
                }
                if (created[*found].needed_by.isEmpty() || created[*found].needed_by.last() != g)
                    created[*found].needed_by.append(g);
            }
    const auto record_created = [&](qsizetype g, const QList<qsizetype> &which) {
        QHash<QString, QStringList> by_hive;
        for (const qsizetype c : which)
            by_hive[created[c].hive].append(created[c].path);
        for (auto it = by_hive.cbegin(); it != by_hive.cend(); ++it)
            if (!m_owners.record_created(items[going[g]].tweak->meta.id, run_id, run_id, it.key(), it.value()))
                return false;
        return true;
    };
    const auto record_all_created = [&] {
        QHash<qsizetype, QList<qsizetype>> by_owner;
        for (qsizetype c = 0; c < created.size(); ++c)
            by_owner[created[c].owner].append(c);
        for (qsizetype g = 0; g < going.size(); ++g)
            if (by_owner.contains(g) && !record_created(g, by_owner.value(g)))
                return false;
        return true;
    };
    const std::optional<QList<ChangeJournal::Recorded>> recorded =
        going.isEmpty() ? std::optional<QList<ChangeJournal::Recorded>>(QList<ChangeJournal::Recorded>())
                        : m_journal.record_batch_befores(run_id, befores, record_all_created);
    if (!recorded) {
        for (const qsizetype i : std::as_const(going))
            items[i].result = TweakResult(false, QStringLiteral("'%1' was not applied: the change journal cannot be written.")
                                                     .arg(items[i].tweak->meta.name),
                                          m_journal.error_text(), false, items[i].original);
        going.clear();
    }

    // The writes, each read back. A tweak that did not stick is put back at once, alone.
    QList<ChangeJournal::TweakAfters> afters;
    QList<qsizetype> applied;
    for (qsizetype g = 0; g < going.size(); ++g) {
        Item &item = items[going[g]];
        item.recorded = recorded->at(g);
        const QString &id = item.tweak->meta.id;
        report(QStringLiteral("Applying: ") + item.tweak->meta.name, going[g]);
        ChangeJournal::TweakAfters done;
        ValueWrites writes;
        qsizetype tried = 0;
        try {
            for (; tried < item.keys.size(); ++tried) {
                const CheckedWrite w = writes.write(item.keys[tried], item.wanted[tried]);
                done.afters.append({item.recorded.seqs[tried], stored(w.read_back),
                                    w.ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + w.error});
            }
        } catch (...) {
            writes.fail(item.keys.value(tried).text(), failure_text(std::current_exception()));
            ++tried;
        }
        if (writes.ok()) {
            done.applied_tweak = id;
            afters.append(done);
            applied.append(going[g]);
            continue;
        }
        m_journal.record_afters(run_id, done.afters);
        // Nothing of a failed tweak stays: what it wrote goes back, newest first.
        for (qsizetype k = tried - 1; k >= 0; --k) {
            const ValueKey &key = item.keys[k];
            const int seq = item.recorded.seqs[k];
            if (!ValueWrites::read(key).same_as(item.before[k])) {
                const CheckedWrite back = ValueWrites::write_one(key, item.before[k]);
                if (!back.ok)
                    writes.note(key.text() + QStringLiteral(" could not be put back: ") + back.error);
                m_journal.record_after(run_id, seq, stored(back.read_back),
                                       back.ok ? QStringLiteral("rolled back")
                                               : QStringLiteral("failed: not put back: ") + back.error);
            } else {
                m_journal.record_after(run_id, seq, item.before[k], QStringLiteral("rolled back"));
            }
        }
        m_owners.drop_created(id, run_id);
        // The keys it was to create are the next needing tweak's now, recorded before that one writes.
        QHash<qsizetype, QList<qsizetype>> handed;
        for (qsizetype c = 0; c < created.size(); ++c) {
            if (created[c].owner != g)
                continue;
            for (const qsizetype next : std::as_const(created[c].needed_by))
                if (next > g) {
                    created[c].owner = next;
                    handed[next].append(c);
                    break;
                }
        }
        for (auto it = handed.cbegin(); it != handed.cend(); ++it)
            record_created(it.key(), it.value());
        log().warning("Apply failed for %s: %s", id, writes.failed().join(QStringLiteral(", ")));
        item.result = writes.apply_failure(item.original);
    }

    // What was read back, and which tweaks are applied, in one transaction.
    const auto hold = [&] {
        bool ok = true;
        for (const qsizetype i : std::as_const(applied))
            ok = m_owners.hold(items[i].tweak->meta.id, run_id, items[i].keys, items[i].wanted) && ok;
        return ok;
    };
    if (!afters.isEmpty() && !m_journal.record_batch_afters(run_id, afters, hold))
        log().warning("The journal did not take what was read back for %d tweak(s)", int(afters.size()));
    for (const qsizetype i : std::as_const(applied)) {
        Item &item = items[i];
        item.tweak->after_values_written();
        item.result = TweakResult(true, item.tweak->applied_message(), {}, item.tweak->meta.restart_required,
                                  item.original);
    }

    QStringList applied_ids;
    for (const qsizetype i : std::as_const(applied))
        applied_ids.append(items[i].tweak->meta.id);
    if (!applied_ids.isEmpty()) // one line for the batch
        log().info("Applied successfully: %s", applied_ids.join(QStringLiteral(", ")));
    QList<TweakResult> results;
    for (const Item &item : std::as_const(items))
        results.append(item.result.value_or(TweakResult(false, QStringLiteral("Not applied."))));
    return results;
}
