#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

/// Which backup files each tweak has, so that finding a tweak's newest backup
/// does not read the whole folder every time. The folder is read again only
/// when its own modification time changed since (a file added or removed by
/// something else); files this program writes are added as they are written.
class BackupIndex
{
public:
    explicit BackupIndex(QString backup_dir);

    /// The tweak's files (by sanitized id), newest first: by modification time,
    /// then by the name's timestamp and sequence. Throws std::runtime_error
    /// when the folder exists but cannot be listed.
    QStringList files_of(const QString &sanitized_id);
    /// A file create_backup has just written.
    void added(const QString &path);

    /// (sanitized id, timestamp, sequence) of an own file name, or nothing.
    struct NameParts
    {
        QString id;
        QString stamp;
        qlonglong sequence = 1;
    };
    static std::optional<NameParts> parse_name(const QString &file_name);

private:
    struct Entry
    {
        QString path;
        std::filesystem::file_time_type modified;
        QString stamp;
        qlonglong sequence;
    };
    void _rebuild_if_changed();
    static void _sort(std::vector<Entry> &entries);

    const QString m_dir;
    QMutex m_mutex;
    bool m_built = false;
    std::filesystem::file_time_type m_dir_time;
    QHash<QString, std::vector<Entry>> m_by_id;
    QSet<QString> m_sorted; // ids whose files' times have been read
};
