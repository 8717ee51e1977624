#include "core/engine/tweak_engine.h"

#include "core/admin.h"
#include "core/logger.h"
#include "core/restore/restore_point_manager.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>

namespace {

Logger &log() { return get_logger(QStringLiteral("TweakEngine")); }

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

TweakEngine::TweakEngine()
    : TweakEngine(nullptr, nullptr)
{
}

TweakEngine::TweakEngine(std::unique_ptr<RestorePointCreator> restore_point, AdminCheck is_admin)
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
    if (_progress_callback) {
        try {
            _progress_callback(message, current, total);
        } catch (...) {
            // A failing observer must not stop the batch.
        }
    }
    log().info("[%d/%d] %s", current, total, message);
}

QList<TweakResult> TweakEngine::apply_tweaks(const QStringList &tweak_ids, bool create_restore_point,
                                             bool create_value_backup)
{
    QList<TweakPtr> work;
    for (const QString &id : tweak_ids)
        if (TweakPtr tweak = get(id))
            work.append(tweak);
    QList<TweakResult> results;
    const int total = int(work.size());
    if (total == 0)
        return results;

    if (create_restore_point && m_is_admin()) {
        _report(QStringLiteral("Creating Windows System Restore Point..."), 0, total);
        std::pair<bool, QString> outcome{false, QString()};
        try {
            outcome = m_restore_point->create_restore_point(QString::fromUtf8(RestorePointDescription));
        } catch (...) {
            outcome.second = failureText(std::current_exception());
        }
        if (!outcome.first)
            log().warning("Restore point skipped/failed: %s", outcome.second);
    }

    for (int idx = 1; idx <= total; ++idx)
        results.append(_apply_one(*work.at(idx - 1), create_value_backup, idx, total));

    _report(QStringLiteral("Completed."), total, total);
    return results;
}

TweakResult TweakEngine::_apply_one(const BaseTweak &tweak, bool create_value_backup, int idx, int total)
{
    const TweakMeta &meta = tweak.meta;
    _report(QStringLiteral("Preparing: ") + meta.name, idx, total);
    if (meta.requires_admin && !m_is_admin())
        return TweakResult(false, QStringLiteral("'") + meta.name + QStringLiteral("' requires Administrator privileges."),
                           QStringLiteral("Please restart the application as Administrator."));
    try {
        const RawValues original = tweak.get_current_values();
        if (create_value_backup && meta.backup_available) {
            _report(QStringLiteral("Creating backup for ") + meta.name + QStringLiteral("..."), idx, total);
            m_backup.create_backup(meta.id, original, meta.description);
        }
        _report(QStringLiteral("Applying: ") + meta.name, idx, total);
        TweakResult result = tweak.apply();
        if (result.success) {
            log().info("Applied successfully: %s", meta.id);
            const QMutexLocker lock(&m_applied_mutex);
            m_applied_here.insert(meta.id);
        } else {
            log().warning("Apply failed for %s: %s", meta.id, result.message);
        }
        return result;
    } catch (...) {
        const QString text = failureText(std::current_exception());
        log().exception(text, "Unhandled error applying %s", meta.id);
        return TweakResult(false, QStringLiteral("Error applying '") + meta.name + QStringLiteral("'"), text);
    }
}

TweakResult TweakEngine::restore_tweak(const QString &tweak_id)
{
    const TweakPtr tweak = get(tweak_id);
    if (!tweak)
        return TweakResult(false, QStringLiteral("Tweak not found."));
    if (!tweak->meta.reversible)
        return TweakResult(false, QStringLiteral("This tweak is not marked as reversible."));
    if (tweak->meta.requires_admin && !m_is_admin())
        return TweakResult(false, QStringLiteral("Administrator privileges required to restore this tweak."));
    try {
        std::optional<RawValues> original;
        if (const std::optional<QString> latest = m_backup.get_latest_backup(tweak_id))
            original = m_backup.restore_from_backup(*latest);
        TweakResult result = tweak->restore(original);
        log().info("Restore result for %s: %s", tweak_id, result.message);
        return result;
    } catch (...) {
        const QString text = failureText(std::current_exception());
        log().exception(text, "Error restoring %s", tweak_id);
        return TweakResult(false, QStringLiteral("Restore failed"), text);
    }
}

int TweakEngine::get_applied_count() const
{
    int count = 0;
    for (const TweakPtr &tweak : m_order) {
        try {
            if (tweak->get_current_state() == TweakStatus::APPLIED)
                ++count;
        } catch (...) {
            // A tweak whose check fails is not counted.
        }
    }
    return count;
}

bool TweakEngine::was_applied_by_program(const QString &tweak_id) const
{
    const QMutexLocker lock(&m_applied_mutex);
    if (m_applied_here.contains(tweak_id))
        return true;
    if (!m_backed_up) {
        // Listed once: every later apply is in m_applied_here already.
        static const QRegularExpression stamp(QStringLiteral(R"(_\d{8}_\d{6}(_\d+)?\.json$)"));
        QSet<QString> ids;
        try {
            for (const QString &path : m_backup.list_backups())
                ids.insert(QFileInfo(path).fileName().remove(stamp));
        } catch (...) {
            return true;
        }
        m_backed_up = std::move(ids);
    }
    return m_backed_up->contains(BackupManager::sanitize_id(tweak_id));
}
