#include "core/backup/backup_index.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

fs::path to_path(const QString &path) { return fs::path(path.toStdU16String()); }

} // namespace

BackupIndex::BackupIndex(QString backup_dir)
    : m_dir(std::move(backup_dir))
{
}

std::optional<BackupIndex::NameParts> BackupIndex::parse_name(const QString &file_name)
{
    static const QRegularExpression own(QStringLiteral("\\A(.*)_([0-9]{8}_[0-9]{6})(?:_([0-9]+))?\\.json\\z"));
    const QRegularExpressionMatch m = own.match(file_name);
    if (!m.hasMatch())
        return std::nullopt;
    NameParts parts{m.captured(1), m.captured(2), 1};
    if (m.hasCaptured(3))
        parts.sequence = m.captured(3).toLongLong();
    return parts;
}

void BackupIndex::_sort(std::vector<Entry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        if (a.stamp != b.stamp)
            return a.stamp > b.stamp;
        return a.sequence > b.sequence;
    });
}

void BackupIndex::_rebuild_if_changed()
{
    const fs::path dir = to_path(m_dir);
    std::error_code missing;
    if (!fs::exists(dir, missing)) {
        m_by_id.clear();
        m_built = false;
        return;
    }
    const fs::file_time_type now = fs::last_write_time(dir);
    if (m_built && now == m_dir_time)
        return;
    QHash<QString, std::vector<Entry>> by_id;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir)) {
        const QString name = QString::fromStdU16String(entry.path().filename().u16string());
        if (!entry.is_regular_file())
            continue;
        const std::optional<NameParts> parts = parse_name(name);
        if (!parts)
            continue;
        by_id[parts->id].push_back({QDir(m_dir).filePath(name), entry.last_write_time(), parts->stamp, parts->sequence});
    }
    for (auto &entries : by_id)
        _sort(entries);
    m_by_id = std::move(by_id);
    m_dir_time = now;
    m_built = true;
}

QStringList BackupIndex::files_of(const QString &sanitized_id)
{
    QMutexLocker lock(&m_mutex);
    _rebuild_if_changed();
    QStringList paths;
    for (const Entry &entry : m_by_id.value(sanitized_id))
        paths.append(entry.path);
    return paths;
}

void BackupIndex::added(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const QString name = QFileInfo(path).fileName();
    const std::optional<NameParts> parts = parse_name(name);
    std::error_code failed;
    const fs::file_time_type modified = fs::last_write_time(to_path(path), failed);
    if (!parts || failed || !m_built) {
        m_built = false;
        return;
    }
    std::vector<Entry> &entries = m_by_id[parts->id];
    entries.push_back({path, modified, parts->stamp, parts->sequence});
    _sort(entries);
    m_dir_time = fs::last_write_time(to_path(m_dir), failed);
    if (failed)
        m_built = false;
}
