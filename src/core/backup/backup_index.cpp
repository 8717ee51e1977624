#include "core/backup/backup_index.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringView>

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
    // "<id>_YYYYMMDD_HHMMSS[_N].json", read without a regular expression: the
    // index reads every name of a folder that only grows.
    if (!file_name.endsWith(QLatin1String(".json")))
        return std::nullopt;
    QStringView stem = QStringView(file_name).chopped(5);
    const auto digits = [](QStringView v) {
        if (v.isEmpty())
            return false;
        for (const QChar c : v)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    const auto ends_in_stamp = [&digits](QStringView v) {
        if (v.size() < 16)
            return false;
        const QStringView t = v.right(16);
        return t[0] == u'_' && digits(t.mid(1, 8)) && t[9] == u'_' && digits(t.mid(10, 6));
    };
    qlonglong sequence = 1;
    if (!ends_in_stamp(stem)) {
        const qsizetype cut = stem.lastIndexOf(u'_');
        if (cut < 0 || !digits(stem.mid(cut + 1)))
            return std::nullopt;
        sequence = stem.mid(cut + 1).toLongLong();
        stem = stem.left(cut);
        if (!ends_in_stamp(stem))
            return std::nullopt;
    }
    const QStringView stamp = stem.right(15);
    return NameParts{stem.chopped(16).toString(), stamp.toString(), sequence};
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
        by_id[parts->id].push_back({QDir(m_dir).filePath(name), {}, parts->stamp, parts->sequence});
    }
    m_by_id = std::move(by_id);
    m_sorted.clear();
    m_dir_time = now;
    m_built = true;
}

QStringList BackupIndex::files_of(const QString &sanitized_id)
{
    QMutexLocker lock(&m_mutex);
    _rebuild_if_changed();
    const auto found = m_by_id.find(sanitized_id);
    if (found == m_by_id.end())
        return {};
    // A tweak's files are looked at (their times read) the first time it is asked for.
    if (!m_sorted.contains(sanitized_id)) {
        for (Entry &entry : *found) {
            std::error_code gone;
            entry.modified = fs::last_write_time(to_path(entry.path), gone);
        }
        _sort(*found);
        m_sorted.insert(sanitized_id);
    }
    QStringList paths;
    for (const Entry &entry : std::as_const(*found))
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
    if (m_sorted.contains(parts->id))
        _sort(entries);
    m_dir_time = fs::last_write_time(to_path(m_dir), failed);
    if (failed)
        m_built = false;
}
