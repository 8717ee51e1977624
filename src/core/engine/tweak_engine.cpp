#include "core/engine/tweak_engine.h"

#include "core/admin.h"
#include "core/engine/failure_text.h"
#include "core/engine/run_undo.h"
#include "core/engine/tweak_batch.h"
#include "core/engine/tweak_steps.h"
#include "core/engine/value_writes.h"
#include "core/ignore_failure.h"
#include "core/logger.h"
#include "core/restore/restore_point_manager.h"
#include "platform/process_account.h"
#include "platform/registry_names.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>

namespace {

Logger &log() { return get_logger(QStringLiteral("TweakEngine")); }

} // namespace

TweakEngine::TweakEngine()
    : TweakEngine(nullptr, nullptr)
{
}

TweakEngine::TweakEngine(std::unique_ptr<RestorePointCreator> restore_point, AdminCheck is_admin)
    : m_journal(std::make_unique<ChangeJournal>())
    , m_steps(std::make_unique<TweakSteps>(*m_journal, m_backup, [this](const QString &id) { return get(id); }))
{
    set_restore_point(std::move(restore_point));
    set_admin_check(std::move(is_admin));
}

TweakEngine::~TweakEngine() = default;

void TweakEngine::set_restore_point(std::unique_ptr<RestorePointCreator> restore_point)
{
    m_restore_point = restore_point ? std::move(restore_point) : std::make_unique<RestorePointManager>();
}

void TweakEngine::set_admin_check(AdminCheck is_admin)
{
    m_is_admin = is_admin ? std::move(is_admin) : AdminCheck(&admin::is_admin);
}

void TweakEngine::register_tweak(TweakPtr tweak)
{
    if (!tweak)
        return;
    const QString id = tweak->meta.id;
    const auto found = m_index.constFind(id);
    if (found != m_index.constEnd()) {
        m_order[*found] = std::move(tweak);
    } else {
        m_index.insert(id, m_order.size());
        m_order.append(std::move(tweak));
    }
    log().debug("Registered tweak: %s", id);
}

void TweakEngine::register_many(const QList<TweakPtr> &tweaks)
{
    for (const TweakPtr &tweak : tweaks)
        register_tweak(tweak);
}

TweakPtr TweakEngine::get(const QString &id) const
{
    const auto found = m_index.constFind(id);
    return found == m_index.constEnd() ? TweakPtr() : m_order.at(*found);
}

QList<TweakPtr> TweakEngine::get_all() const
{
    return m_order;
}

QList<TweakPtr> TweakEngine::get_by_category(const QString &category) const
{
    QList<TweakPtr> matching;
    for (const TweakPtr &tweak : m_order)
        if (tweak->meta.category == category)
            matching.append(tweak);
    return matching;
}

QStringList TweakEngine::get_categories() const
{
    QSet<QString> seen;
    QStringList categories;
    for (const TweakPtr &tweak : m_order)
        if (!seen.contains(tweak->meta.category)) {
            seen.insert(tweak->meta.category);
            categories.append(tweak->meta.category);
        }
    // QString's operator< compares UTF-16 units; sort by code point so that
    // characters beyond the basic plane order as they should.
    std::sort(categories.begin(), categories.end(), [](const QString &a, const QString &b) {
        const QList<uint> ua = a.toUcs4(), ub = b.toUcs4();
        return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
    });
    return categories;
}

void TweakEngine::set_progress_callback(ProgressCallback callback)
{
    _progress_callback = std::move(callback);
}

void TweakEngine::_report(const QString &message, int current, int total)
{
    _progress(message, current, total);
    log().info("[%d/%d] %s", current, total, message);
}

void TweakEngine::_progress(const QString &message, int current, int total)
{
    if (_progress_callback) {
        ignore_failure("a failing observer must not stop the batch",
                       [&] { _progress_callback(message, current, total); });
    }
}

QList<TweakResult> TweakEngine::apply_tweaks(const QStringList &tweak_ids, bool create_restore_point,
                                             bool create_value_backup)
{
    return apply_run(tweak_ids, {RunKind::Batch, create_restore_point, create_value_backup});
}

QString TweakEngine::_restore_point_step(RunKind, int total)
{
    // Windows makes at most one point per its frequency and skips the rest
    // without an error: while a known point is younger, none is asked for.
    std::optional<QString> covered;
    ignore_failure("when the frequency or the newest point cannot be read, a point is asked for all the same", [&] {
        const int minutes = m_restore_point->frequency_minutes();
        const std::optional<QDateTime> newest = minutes > 0 ? m_restore_point->newest_restore_point_time() : std::nullopt;
        if (newest && newest->secsTo(QDateTime::currentDateTimeUtc()) < qint64(minutes) * 60)
            covered = minutes == 1440 ? QStringLiteral("A restore point from the last 24 hours covers this change.")
                                      : QStringLiteral("A restore point from the last %1 minutes covers this change.")
                                            .arg(minutes);
    });
    if (covered)
        return *covered;
    _report(QStringLiteral("Creating Windows System Restore Point..."), 0, total);
    std::pair<bool, QString> outcome{false, QString()};
    try {
        outcome = m_restore_point->create_restore_point(QString::fromUtf8(RestorePointDescription));
    } catch (...) {
        outcome.second = failure_text(std::current_exception());
    }
    if (!outcome.first) {
        log().warning("Restore point skipped/failed: %s", outcome.second);
        _report(QStringLiteral("No restore point: ") + outcome.second, 0, total);
    }
    return outcome.second;
}

QList<TweakResult> TweakEngine::apply_run(const QStringList &tweak_ids, const RunOptions &options)
{
    const std::lock_guard<std::recursive_mutex> one_run(m_run_lock);
    QList<TweakPtr> work;
    QStringList ids;
    for (const QString &id : tweak_ids)
        if (TweakPtr tweak = get(id)) {
            work.append(tweak);
            ids.append(id);
        }
    QList<TweakResult> results;
    const int total = int(work.size());
    if (total == 0)
        return results;

    const std::optional<qint64> run = m_journal->ensure_open()
                                          ? m_journal->begin_run(options.kind, user(), ids)
                                          : std::nullopt;
    if (!run) {
        const QString why = m_journal->error_text().isEmpty() ? QStringLiteral("The change journal cannot be written.")
                                                              : m_journal->error_text();
        log().error("Nothing applied: %s", why);
        for (const TweakPtr &tweak : std::as_const(work))
            results.append(TweakResult(false, QStringLiteral("'%1' was not applied: the change journal cannot be written.")
                                                  .arg(tweak->meta.name),
                                       why));
        return results;
    }

    m_restore_point_note.clear();
    if (options.restore_point && m_is_admin()) {
        m_restore_point_note = _restore_point_step(options.kind, total);
        m_journal->set_restore_point_note(*run, m_restore_point_note);
    }

    int applied = 0;
    for (int idx = 0; idx < total;) {
        const int end = _batch_end(work, idx);
        if (end - idx < 2) {
            results.append(_apply_one(*work.at(idx), *run, options.value_backup, idx + 1, total));
        } else {
            results.append(_apply_batch(work.mid(idx, end - idx), *run, options.value_backup, idx, total));
        }
        idx = std::max(end, idx + 1);
    }
    for (const TweakResult &result : std::as_const(results))
        applied += result.success ? 1 : 0;
    m_journal->finish_run(*run, QStringLiteral("%1 applied, %2 failed").arg(applied).arg(total - applied));
    _prune();

    _report(QStringLiteral("Completed."), total, total);
    return results;
}

TweakResult TweakEngine::_apply_one(const BaseTweak &tweak, qint64 run_id, bool create_value_backup, int idx, int total)
{
    const TweakMeta &meta = tweak.meta;
    _report(QStringLiteral("Preparing: ") + meta.name, idx, total);
    if (meta.requires_admin && !m_is_admin())
        return TweakResult(false, QStringLiteral("'") + meta.name + QStringLiteral("' requires Administrator privileges."),
                           QStringLiteral("Please restart the application as Administrator."));
    try {
        TweakResult result = m_steps->apply(tweak, run_id, create_value_backup,
                                            [&](const QString &message) { _report(message, idx, total); });
        if (result.success) {
            const QMutexLocker lock(&m_applied_mutex);
            m_applied_here.insert(meta.id);
        } else {
            log().warning("Apply failed for %s: %s", meta.id, result.message);
        }
        return result;
    } catch (...) {
        const QString text = failure_text(std::current_exception());
        log().exception(text, "Unhandled error applying %s", meta.id);
        return TweakResult(false, QStringLiteral("Error applying '") + meta.name + QStringLiteral("'"), text);
    }
}

int TweakEngine::_batch_end(const QList<TweakPtr> &work, int from) const
{
    // Registry and service tweaks in a row that share no value go together; a
    // value met again, or a script, starts a new step.
    QSet<QString> seen;
    int end = from;
    for (; end < work.size() && TweakBatch::batchable(*work.at(end)); ++end) {
        QStringList keys;
        for (const ValueKey &key : work.at(end)->value_keys())
            keys.append(platform::canonical_hive(key.hive) + u'\\' + platform::registry_fold(key.path) + u'\\'
                        + platform::registry_fold(key.name));
        for (const QString &key : std::as_const(keys))
            if (seen.contains(key))
                return end;
        for (const QString &key : std::as_const(keys))
            seen.insert(key);
    }
    return end;
}

QList<TweakResult> TweakEngine::_apply_batch(const QList<TweakPtr> &tweaks, qint64 run_id, bool create_value_backup,
                                             int first, int total)
{
    QList<std::optional<TweakResult>> outcomes;
    QList<const BaseTweak *> batch;
    QList<qsizetype> places;
    // One line in the log for the batch, and one for each tweak's outcome.
    log().info("[%d-%d/%d] Applying %d tweaks together", first + 1, first + int(tweaks.size()), total,
               int(tweaks.size()));
    for (qsizetype i = 0; i < tweaks.size(); ++i) {
        const TweakMeta &meta = tweaks.at(i)->meta;
        _progress(QStringLiteral("Preparing: ") + meta.name, first + int(i) + 1, total);
        if (meta.requires_admin && !m_is_admin()) {
            outcomes.append(TweakResult(false, QStringLiteral("'") + meta.name + QStringLiteral("' requires Administrator privileges."),
                                     QStringLiteral("Please restart the application as Administrator.")));
            continue;
        }
        outcomes.append(std::nullopt);
        batch.append(tweaks.at(i).get());
        places.append(i);
    }
    const QList<TweakResult> done = TweakBatch(*m_journal, m_backup, m_steps->owners()).apply(
        batch, run_id, create_value_backup,
        [&](const QString &message, qsizetype index) { _progress(message, first + int(places.at(index)) + 1, total); });
    for (qsizetype b = 0; b < done.size(); ++b) {
        outcomes[places.at(b)] = done.at(b);
        if (done.at(b).success) {
            const QMutexLocker lock(&m_applied_mutex);
            m_applied_here.insert(batch.at(b)->meta.id);
        }
    }
    QList<TweakResult> results;
    for (const std::optional<TweakResult> &outcome : std::as_const(outcomes))
        results.append(outcome.value_or(TweakResult(false, QStringLiteral("Not applied."))));
    return results;
}

TweakResult TweakEngine::restore_tweak(const QString &tweak_id)
{
    return restore_tweaks({tweak_id}).value(0, TweakResult(false, QStringLiteral("Tweak not found.")));
}

QList<TweakResult> TweakEngine::restore_tweaks(const QStringList &tweak_ids)
{
    const std::lock_guard<std::recursive_mutex> one_run(m_run_lock);
    QStringList known;
    for (const QString &id : tweak_ids)
        if (const TweakPtr tweak = get(id); tweak && tweak->meta.reversible)
            known.append(id);
    // Without a journal the backups still allow a restore; it is just not recorded.
    const std::optional<qint64> run = !known.isEmpty() && m_journal->ensure_open()
                                          ? m_journal->begin_run(RunKind::Restore, user(), known)
                                          : std::nullopt;
    QList<TweakResult> results;
    int restored = 0;
    for (const QString &id : tweak_ids) {
        results.append(_restore_one(id, run.value_or(0)));
        restored += results.last().success ? 1 : 0;
    }
    if (run)
        m_journal->finish_run(*run, QStringLiteral("%1 restored, %2 failed").arg(restored).arg(results.size() - restored));
    _prune();
    return results;
}

TweakResult TweakEngine::_restore_one(const QString &tweak_id, qint64 run_id)
{
    const TweakPtr tweak = get(tweak_id);
    if (!tweak)
        return TweakResult(false, QStringLiteral("Tweak not found."));
    if (!tweak->meta.reversible)
        return TweakResult(false, QStringLiteral("This tweak is not marked as reversible."));
    if (tweak->meta.requires_admin && !m_is_admin())
        return TweakResult(false, QStringLiteral("Administrator privileges required to restore this tweak."));
    // Values below HKEY_CURRENT_USER go back into the hive of the account that
    // restores: never into another account's than the one whose apply wrote them.
    const QString account = platform::process_account();
    for (const ValueHold &hold : m_journal->holds().of_tweak(tweak_id)) {
        const QString appliedAs = hold.key.hive == QLatin1String("HKCU") ? m_journal->run_account(hold.run_id) : QString();
        if (!appliedAs.isEmpty() && !account.isEmpty() && appliedAs.compare(account, Qt::CaseInsensitive) != 0)
            return TweakResult(false, QStringLiteral("'%1' was applied by the account %2 to its values below "
                                                     "HKEY_CURRENT_USER, and this program runs as %3: restore it "
                                                     "signed in as that account. Nothing was restored.")
                                          .arg(tweak->meta.name, appliedAs, account));
    }
    try {
        TweakResult result = m_steps->restore(*tweak, run_id);
        log().info("Restore result for %s: %s", tweak_id, result.message);
        return result;
    } catch (...) {
        const QString text = failure_text(std::current_exception());
        log().exception(text, "Error restoring %s", tweak_id);
        return TweakResult(false, QStringLiteral("Restore failed"), text);
    }
}

void TweakEngine::_prune()
{
    // After the run is finished: nothing it wrote is pruned, and a failure
    // here changes no result.
    const Retention limits = m_retention ? m_retention() : Retention();
    if (m_journal->is_open())
        m_journal->prune(limits);
    m_backup.prune(limits);
}

UndoReport TweakEngine::undo_run(qint64 run_id, bool force)
{
    const std::lock_guard<std::recursive_mutex> one_run(m_run_lock);
    try {
        UndoReport report = RunUndo(*m_journal, *m_steps, [this](const QString &id) { return get(id); }).undo(run_id, force, user());
        log().info("Undo of run %d: %s", run_id, report.message);
        _prune();
        return report;
    } catch (...) {
        const QString text = failure_text(std::current_exception());
        log().exception(text, "Error undoing run %d", run_id);
        UndoReport report;
        report.message = QStringLiteral("Undo failed: ") + text;
        return report;
    }
}

QStringList TweakEngine::changed_since(qint64 run_id) const
{
    return RunUndo(*m_journal, *m_steps, [this](const QString &id) { return get(id); }).changed_since(run_id);
}

QList<DriftItem> TweakEngine::check_drift() const
{
    QList<DriftItem> drifted;
    for (const auto &[id, applied] : m_journal->applied_tweaks()) {
        const TweakPtr tweak = get(id);
        if (!tweak)
            continue;
        QList<ValueHold> holds = m_journal->holds().of_tweak(id);
        holds.erase(std::remove_if(holds.begin(), holds.end(),
                                   [](const ValueHold &hold) { return hold.key.hive == ScriptHive; }),
                    holds.end());
        if (!holds.isEmpty()) {
            // Drift is a value that no longer holds what the program left there (the newest
            // holder's data): another applied tweak writing it is no drift.
            const bool changed = std::any_of(holds.cbegin(), holds.cend(), [this](const ValueHold &hold) {
                const std::optional<StoredValue> expected = m_steps->owners().expected(hold.key);
                return expected && !ValueWrites::read(hold.key).same_as(*expected);
            });
            if (changed)
                drifted.append({id, tweak->meta.name, applied.first, applied.second, TweakSteps::state_of(*tweak)});
            continue;
        }
        // Only a state check that answers counts as evidence that the tweak no longer holds.
        const QString state = TweakSteps::state_of(*tweak);
        if (state != status_text(TweakStatus::APPLIED) && state != status_text(TweakStatus::UNKNOWN))
            drifted.append({id, tweak->meta.name, applied.first, applied.second, state});
    }
    return drifted;
}

QList<TweakResult> TweakEngine::reapply(const QStringList &tweak_ids)
{
    return apply_run(tweak_ids, {RunKind::Batch, false, true});
}

bool TweakEngine::forget(const QString &tweak_id)
{
    const std::lock_guard<std::recursive_mutex> one_run(m_run_lock);
    return m_journal->set_not_applied(tweak_id);
}

void TweakEngine::set_user(const QString &display_name)
{
    m_user = display_name;
}

QString TweakEngine::user() const
{
    return m_user.isEmpty() ? QStringLiteral("guest") : m_user;
}

bool TweakEngine::learn_restore_points()
{
    try {
        return m_is_admin() && m_restore_point->newest_restore_point_time().has_value();
    } catch (...) {
        return false; // a point that cannot be read is not known to be there
    }
}

QString TweakEngine::last_restore_point_note() const
{
    return m_restore_point_note;
}

int TweakEngine::get_applied_count() const
{
    int count = 0;
    for (const TweakPtr &tweak : m_order) {
        ignore_failure("a tweak whose check fails is not counted", [&] {
            if (tweak->get_current_state() == TweakStatus::APPLIED)
                ++count;
        });
    }
    return count;
}

bool TweakEngine::holds_applied(const QString &tweak_id) const
{
    // A tweak the journal never saw may still have been applied by a version without one (a backup says so).
    if (!m_journal->is_open() || !m_journal->knows_tweak(tweak_id))
        return was_applied_by_program(tweak_id);
    return m_journal->is_applied(tweak_id) || !m_journal->holds().of_tweak(tweak_id).isEmpty();
}

bool TweakEngine::was_applied_by_program(const QString &tweak_id) const
{
    {
        const QMutexLocker lock(&m_applied_mutex);
        if (m_applied_here.contains(tweak_id))
            return true;
    }
    if (m_journal->is_open() && m_journal->knows_tweak(tweak_id))
        return true;
    const QMutexLocker lock(&m_applied_mutex);
    if (!m_backed_up) {
        // Listed once: every later apply is in m_applied_here already.
        static const QRegularExpression stamp(QStringLiteral(R"(_\d{8}_\d{6}(_\d+)?\.json$)"));
        QSet<QString> ids;
        try {
            for (const QString &path : m_backup.list_backups())
                ids.insert(QFileInfo(path).fileName().remove(stamp));
        } catch (...) {
            return true; // backups that cannot be listed may name it: it is treated as the program's
        }
        m_backed_up = std::move(ids);
    }
    return m_backed_up->contains(BackupManager::sanitize_id(tweak_id));
}
