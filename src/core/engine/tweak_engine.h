#pragma once

#include "core/backup/backup_manager.h"
#include "core/engine/base_tweak.h"
#include "core/engine/restore_point_creator.h"
#include "core/engine/tweak_result.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

/// Holds every tweak by id and runs the safety pipeline around applying and
/// restoring them: restore point, administrator gate, value backup, apply.
/// No operation lets a tweak's failure escape. apply_tweaks runs on the apply
/// worker's thread; the rest on the interface thread (never at the same time).
class TweakEngine
{
public:
    using ProgressCallback = std::function<void(const QString &message, int current, int total)>;
    using AdminCheck = std::function<bool()>;

    TweakEngine();
    /// An engine with its own restore point step and administrator check
    /// (null ones take the defaults).
    TweakEngine(std::unique_ptr<RestorePointCreator> restore_point, AdminCheck is_admin);
    ~TweakEngine();

    TweakEngine(const TweakEngine &) = delete;
    TweakEngine &operator=(const TweakEngine &) = delete;

    /// Stores the tweak under meta.id; an existing id is replaced in place.
    void register_tweak(TweakPtr tweak);
    void register_many(const QList<TweakPtr> &tweaks);

    TweakPtr get(const QString &id) const;
    QList<TweakPtr> get_all() const;
    QList<TweakPtr> get_by_category(const QString &category) const;
    /// Distinct categories, sorted by code point.
    QStringList get_categories() const;

    void set_progress_callback(ProgressCallback callback);

    /// One result per registered id of tweak_ids, in order.
    QList<TweakResult> apply_tweaks(const QStringList &tweak_ids, bool create_restore_point = true,
                                    bool create_value_backup = true);
    TweakResult restore_tweak(const QString &tweak_id);
    int get_applied_count() const;
    /// Whether this program has applied the tweak on this machine: it did so
    /// successfully since the engine was made, or a value backup of it exists.
    /// A tweak in its applied state otherwise was already set by Windows or by
    /// hand. Safe to ask while a batch runs; a backup folder that cannot be
    /// read answers true (nothing is claimed about the machine).
    bool was_applied_by_program(const QString &tweak_id) const;

    BackupManager &backup() { return m_backup; }
    RestorePointCreator &restore_point() { return *m_restore_point; }
    void set_restore_point(std::unique_ptr<RestorePointCreator> restore_point);
    void set_admin_check(AdminCheck is_admin);

    static constexpr const char *RestorePointDescription = "TOVIK'S OPTIMIZER - Before applying selected tweaks";

private:
    void _report(const QString &message, int current, int total);
    TweakResult _apply_one(const BaseTweak &tweak, bool create_value_backup, int idx, int total);

    QList<TweakPtr> m_order;
    mutable QMutex m_applied_mutex; // guards the two below (applies run on the batch thread)
    QSet<QString> m_applied_here;
    mutable std::optional<QSet<QString>> m_backed_up; // sanitized ids with a backup file, listed once
    QHash<QString, qsizetype> m_index;
    BackupManager m_backup;
    std::unique_ptr<RestorePointCreator> m_restore_point;
    AdminCheck m_is_admin;
    ProgressCallback _progress_callback;
};
