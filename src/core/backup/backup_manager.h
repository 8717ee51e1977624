#pragma once

#include "core/backup/backup_index.h"
#include "core/engine/raw_values.h"

#include <QDir>
#include <QHash>

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

/// The JSON value backups in backups/ below the program root: one file per
/// tweak and apply, "<sanitized id>_YYYYMMDD_HHMMSS.json" (a second backup of
/// the same tweak within one second gets "_2", "_3", ... before ".json"), never
/// changed after it is written. Knows nothing of what the values mean.
struct Retention;

class BackupManager
{
public:
    /// backups/ below the program root.
    static QString default_directory();

    BackupManager();                                // default_directory(), created here
    explicit BackupManager(const QString &backup_dir); // another folder

    /// Writes one backup file whole; its path, or nothing (logged) when it could not.
    /// value_types (key -> registry type) go into the file as "value_types"
    /// beside "original_values", so that a restore writes each type back.
    /// Without sync the file is whole (written under a name of its own, then
    /// named) but not yet on the disk: sync_written() puts a batch's files
    /// there in one go (and logs them in one line).
    std::optional<QString> create_backup(const QString &tweak_id, const RawValues &original_values,
                                         const QString &description = QString(),
                                         const QHash<QString, quint32> &value_types = {}, bool sync = true) const;
    /// Puts backup files written without sync on the disk; true when every one is.
    bool sync_written(const QStringList &paths) const;
    /// The parsed document, or nothing (logged) when unreadable or not JSON.
    std::optional<nlohmann::ordered_json> load_backup(const QString &path) const;
    /// Backup files, newest first; with an id only that tweak's own files.
    /// Throws std::runtime_error when the folder exists but cannot be listed.
    QStringList list_backups(const QString &tweak_id = QString()) const;
    std::optional<QString> get_latest_backup(const QString &tweak_id) const;
    /// The file's "original_values", or nothing for an unreadable or empty
    /// document. Throws std::runtime_error for a document that is not an object.
    /// value_types, when given, receives the file's "value_types" (empty in older files).
    std::optional<RawValues> restore_from_backup(const QString &path, QHash<QString, quint32> *value_types = nullptr) const;
    /// Removes what a killed run left (files not written whole, empty name
    /// holders) that is older than a minute; answers how many went. The
    /// default folder's manager does it when it is made.
    int remove_leftovers() const;
    /// Deletes each tweak's backups beyond its newest limits.backups_per_tweak,
    /// and those older than limits.days, but never a tweak's newest backup
    /// (what its restore reads). Files of other names are left alone.
    /// Answers how many went.
    int prune(const Retention &limits) const;
    /// Deletes all but the newest keep_last files; answers how many went.
    int clear_old_backups(int keep_last = 20) const;
    /// Copies the backup folder into dest, which must be new or an empty folder;
    /// a destination holding anything is refused and left as it is. True only
    /// when every file arrived whole.
    bool export_all(const QString &dest) const;

    /// The id with every character but letters, digits, "-" and "_" made "_".
    static QString sanitize_id(const QString &tweak_id);
    /// The exact bytes create_backup writes (before line-end translation).
    static QByteArray serialize(const QString &tweak_id, const QString &timestamp, const QString &description,
                                const RawValues &original_values, const QHash<QString, quint32> &value_types = {});

    const QString backup_dir;

private:
    /// The one place a backup reaches the disk: bytes written whole under a
    /// hidden name, then renamed to "<stem>.json" (or "<stem>_N.json" when
    /// taken) without ever replacing a file. Its path; throws std::runtime_error.
    static QString write_whole(const QDir &dir, const QString &stem, const QByteArray &bytes, bool sync = true);

    std::shared_ptr<BackupIndex> m_index; // shared by copies: one folder, one index
};
