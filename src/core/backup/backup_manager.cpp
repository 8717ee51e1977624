#include "core/backup/backup_manager.h"

#include "core/json_convert.h"
#include "core/json_file.h"
#include "core/logger.h"
#include "core/retention.h"
#include "platform/data_folders.h"
#include "platform/durable_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

Logger &log() { return get_logger(QStringLiteral("Backup")); }

// Files being written carry this hidden name until they are whole.
const QString StagingPrefix = QStringLiteral(".unfinished-");

fs::path toPath(const QString &path)
{
    return fs::path(path.toStdU16String());
}

QString fromPath(const fs::path &path)
{
    return QString::fromStdU16String(path.u16string());
}

ordered_json toJson(const QVariant &value)
{
    if (!value.isValid())
        return nullptr;
    if (value.typeId() == QMetaType::QByteArray) {
        // Binary data has no JSON form; it comes back as this text.
        const QByteArray bytes = value.toByteArray();
        return (QStringLiteral("hex:") + QString::fromLatin1(bytes.toHex(','))).toStdString();
    }
    return json_convert::to_json(value);
}

// Microseconds since the epoch, and the local date and time of that instant.
struct Instant
{
    QDateTime local;
    int micros;
};

Instant now()
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return {QDateTime::fromMSecsSinceEpoch(us / 1000), int(us % 1000000)};
}

QString isoTimestamp(const Instant &at)
{
    QString text = at.local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (at.micros != 0)
        text += QStringLiteral(".%1").arg(at.micros, 6, 10, QLatin1Char('0'));
    return text;
}

struct Listed
{
    QString path;
    fs::file_time_type modified;
    QString stamp; // timestamp of the name (own files only)
    qlonglong sequence = 1;
};

// Every backup file of the folder with the time it was last written, newest first.
std::vector<Listed> listed(const QString &backup_dir)
{
    const fs::path dir = toPath(backup_dir);
    std::error_code missing;
    if (!fs::exists(dir, missing))
        return {};

    std::vector<Listed> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir)) {
        const QString name = fromPath(entry.path().filename());
        if (!name.endsWith(QLatin1String(".json")) || !entry.is_regular_file())
            continue;
        Listed item{QDir(backup_dir).filePath(name), entry.last_write_time(), {}, 1};
        if (const auto parts = BackupIndex::parse_name(name)) {
            item.stamp = parts->stamp;
            item.sequence = parts->sequence;
        }
        files.push_back(std::move(item));
    }
    // Newest first; among files written at the same moment, the later name
    // (timestamp, then sequence) wins.
    std::stable_sort(files.begin(), files.end(), [](const Listed &a, const Listed &b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        if (a.stamp != b.stamp)
            return a.stamp > b.stamp;
        return a.sequence > b.sequence;
    });
    return files;
}

} // namespace

QString BackupManager::default_directory()
{
    return QDir(platform::machine_data_dir()).filePath(QStringLiteral("backups"));
}

BackupManager::BackupManager()
    : BackupManager(default_directory())
{
    // The program's own folder exists from start-up on, so that an export before
    // the first backup copies an empty folder instead of failing.
    if (!QDir().mkpath(backup_dir))
        log().error("Cannot create the backup folder %s", backup_dir);
    remove_leftovers();
}

BackupManager::BackupManager(const QString &backup_dir)
    : backup_dir(backup_dir)
    , m_index(std::make_shared<BackupIndex>(backup_dir))
{
}

QString BackupManager::sanitize_id(const QString &tweak_id)
{
    QString safe;
    for (const char32_t c : tweak_id.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'-' || c == U'_')
            safe += QString::fromUcs4(&c, 1);
        else
            safe += u'_';
    }
    return safe;
}

QByteArray BackupManager::serialize(const QString &tweak_id, const QString &timestamp, const QString &description,
                                    const RawValues &original_values, const QHash<QString, quint32> &value_types)
{
    ordered_json doc = ordered_json::object();
    doc["tweak_id"] = tweak_id.toStdString();
    doc["timestamp"] = timestamp.toStdString();
    doc["description"] = description.toStdString();
    ordered_json values = ordered_json::object();
    for (const auto &[key, value] : original_values)
        values[key.toStdString()] = toJson(value);
    doc["original_values"] = std::move(values);
    if (!value_types.isEmpty()) {
        ordered_json types = ordered_json::object();
        for (const auto &[key, value] : original_values)
            if (value_types.contains(key))
                types[key.toStdString()] = value_types.value(key);
        doc["value_types"] = std::move(types);
    }
    return QByteArray::fromStdString(doc.dump(2, ' ', true, ordered_json::error_handler_t::replace));
}

QString BackupManager::write_whole(const QDir &dir, const QString &stem, const QByteArray &bytes, bool sync)
{
    // Written whole under a hidden name of its own, then given its final name:
    // a killed run leaves at most a hidden file (removed at the next start),
    // never an empty or half backup that would count as the newest. With sync
    // the file is on the disk before it has its name (QSaveFile's commit
    // syncs); without, the caller syncs it with others (sync_written).
    const QString staging = dir.filePath(StagingPrefix + QUuid::createUuid().toString(QUuid::Id128));
    if (sync) {
        QSaveFile file(staging);
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    } else {
        QFile file(staging);
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text)
                             && file.write(bytes) == bytes.size() && file.flush();
        const QString why = file.errorString();
        file.close();
        if (!written) {
            QFile::remove(staging);
            throw std::runtime_error(why.toStdString());
        }
    }
    // A second backup within the same second must not replace the first, also
    // when another process writes one at the same moment: the final name is
    // made as a hard link, which fails when the name exists, so only one of
    // them gets it. Where links cannot be made, a rename that refuses to
    // replace a file does it.
    QString fileName = stem + QStringLiteral(".json");
    for (int n = 2;; ++n) {
        const QString target = dir.filePath(fileName);
        std::error_code linked;
        fs::create_hard_link(toPath(staging), toPath(target), linked);
        if (!linked) {
            QFile::remove(staging);
            return target;
        }
        if (linked != std::errc::file_exists && !fs::exists(toPath(target))) {
            if (QFile::rename(staging, target))
                return target;
            if (!QFile::exists(target)) {
                QFile::remove(staging);
                throw std::runtime_error("the backup cannot be given its name " + fileName.toStdString());
            }
        }
        if (n > 100000) {
            QFile::remove(staging);
            throw std::runtime_error("the backup cannot be given its name " + fileName.toStdString());
        }
        fileName = stem + QStringLiteral("_%1.json").arg(n);
    }
}

int BackupManager::remove_leftovers() const
{
    // What a killed run left: hidden files being written (and QSaveFile's
    // temporary files of them), and the empty name holders older versions
    // made. Only files a minute old, so that a backup another process is
    // writing right now is never taken from under it.
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-60);
    int removed = 0;
    const QFileInfoList files =
        QDir(backup_dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &info : files) {
        const QString name = info.fileName();
        const bool staging = name.startsWith(StagingPrefix);
        const bool empty_backup = name.endsWith(QLatin1String(".json")) && info.size() == 0;
        static const QRegularExpression saveFileTemp(QStringLiteral("\\.json\\.[A-Za-z0-9]{6}$"));
        if (!staging && !empty_backup && !saveFileTemp.match(name).hasMatch())
            continue;
        if (info.lastModified().toUTC() > settled)
            continue;
        if (QFile::remove(info.absoluteFilePath())) {
            ++removed;
            log().info("Removed %s, left unfinished by an earlier run", name);
        }
    }
    return removed;
}

std::optional<QString> BackupManager::create_backup(const QString &tweak_id, const RawValues &original_values,
                                                    const QString &description,
                                                    const QHash<QString, quint32> &value_types, bool sync) const
{
    try {
        const Instant at = now();
        const QString stem = sanitize_id(tweak_id) + u'_' + at.local.toString(QStringLiteral("yyyyMMdd_HHmmss"));
        QDir dir(backup_dir);
        if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
            throw std::runtime_error("the backup folder cannot be created");
        const QString path = write_whole(dir, stem, serialize(tweak_id, isoTimestamp(at), description,
                                                              original_values, value_types), sync);
        m_index->added(path);
        if (sync) // a batch's backups are logged together once they are on the disk (sync_written)
            log().info("Backup created for '%s' → %s", tweak_id, QFileInfo(path).fileName());
        return path;
    } catch (const std::exception &e) {
        log().error("Failed to create backup for '%s': %s", tweak_id, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

bool BackupManager::sync_written(const QStringList &paths) const
{
    if (platform::sync_files(paths)) {
        if (!paths.isEmpty())
            log().info("%d backup(s) created and put on the disk in %s", int(paths.size()), backup_dir);
        return true;
    }
    log().error("The backups of this batch could not be put on the disk (%d file(s)).", int(paths.size()));
    return false;
}

std::optional<ordered_json> BackupManager::load_backup(const QString &path) const
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        return json_file::parse(file.readAll()); // the log line below names the file
    } catch (const std::exception &e) {
        log().error("Failed to load backup %s: %s", path, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

QStringList BackupManager::list_backups(const QString &tweak_id) const
{
    if (!tweak_id.isEmpty())
        return m_index->files_of(sanitize_id(tweak_id));
    QStringList paths;
    for (const Listed &item : listed(backup_dir))
        paths.append(item.path);
    return paths;
}

std::optional<QString> BackupManager::get_latest_backup(const QString &tweak_id) const
{
    const QStringList files = list_backups(tweak_id);
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

std::optional<RawValues> BackupManager::restore_from_backup(const QString &path,
                                                            QHash<QString, quint32> *value_types) const
{
    const std::optional<ordered_json> doc = load_backup(path);
    if (!doc || doc->is_null() || doc->empty() || (doc->is_boolean() && !doc->get<bool>())
        || (doc->is_number() && doc->get<double>() == 0) || (doc->is_string() && doc->get<std::string>().empty()))
        return std::nullopt;
    if (!doc->is_object())
        throw std::runtime_error(QStringLiteral("The backup %1 does not hold a JSON object.").arg(path).toStdString());
    const auto found = doc->find("original_values");
    if (found == doc->end() || found->is_null())
        return std::nullopt;
    if (!found->is_object())
        throw std::runtime_error(
            QStringLiteral("The backup %1 holds original values that are not an object.").arg(path).toStdString());
    RawValues values;
    for (auto it = found->begin(); it != found->end(); ++it)
        set_raw_value(values, QString::fromStdString(it.key()), json_convert::to_variant(it.value()));
    const auto types = doc->find("value_types");
    if (value_types && types != doc->end() && types->is_object())
        for (auto it = types->begin(); it != types->end(); ++it)
            if (it.value().is_number_unsigned())
                value_types->insert(QString::fromStdString(it.key()), it.value().get<quint32>());
    return values;
}

int BackupManager::prune(const Retention &limits) const
{
    try {
        // Newest first, so each tweak's files come in its own order.
        QHash<QString, int> seen;
        // The listing's own times: no second look at each file.
        const std::optional<fs::file_time_type> cutoff =
            limits.days > 0 ? std::optional<fs::file_time_type>(fs::file_time_type::clock::now()
                                                                - std::chrono::hours(24) * limits.days)
                            : std::nullopt;
        int deleted = 0;
        for (const Listed &item : listed(backup_dir)) {
            const std::optional<BackupIndex::NameParts> parts = BackupIndex::parse_name(QFileInfo(item.path).fileName());
            if (!parts)
                continue;
            const int place = seen[parts->id]++;
            if (place == 0)
                continue;
            const bool beyond = place >= qMax(1, limits.backups_per_tweak);
            if (!beyond && (!cutoff || item.modified >= *cutoff))
                continue;
            if (QFile::remove(item.path))
                ++deleted;
        }
        if (deleted > 0)
            log().info("Pruned %d old backup(s).", deleted);
        return deleted;
    } catch (const std::exception &e) {
        log().warning("Old backups could not be pruned: %s", QString::fromUtf8(e.what()));
        return 0;
    }
}

int BackupManager::clear_old_backups(int keep_last) const
{
    if (keep_last < 0)
        return 0;
    const QStringList files = list_backups();
    int deleted = 0;
    for (qsizetype i = keep_last; i < files.size(); ++i)
        if (QFile::remove(files.at(i)))
            ++deleted;
    if (deleted > 0)
        log().info("Cleared %d old backup(s).", deleted);
    return deleted;
}

bool BackupManager::export_all(const QString &dest) const
{
    try {
        const fs::path to = toPath(dest);
        const fs::file_status status = fs::symlink_status(to);
        if (fs::exists(status)) {
            // Never into a folder that holds anything: nothing there is ours to replace.
            if (!fs::is_directory(status))
                throw std::runtime_error(QStringLiteral("%1 exists and is not a folder").arg(dest).toStdString());
            if (!fs::is_empty(to))
                throw std::runtime_error(
                    QStringLiteral("%1 is not empty; choose a new or empty folder").arg(dest).toStdString());
        }
        const fs::path from = toPath(backup_dir);
        if (!fs::is_directory(from))
            throw std::runtime_error(QStringLiteral("%1 is not a directory").arg(backup_dir).toStdString());
        fs::create_directories(to);
        fs::copy(from, to, fs::copy_options::recursive);
        // Exported only when every file is there whole.
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(from)) {
            if (!entry.is_regular_file())
                continue;
            const fs::path copy = to / fs::relative(entry.path(), from);
            std::error_code error;
            if (fs::file_size(copy, error) != entry.file_size() || error)
                throw std::runtime_error(QStringLiteral("%1 did not arrive whole").arg(fromPath(copy)).toStdString());
        }
        log().info("Backups exported to %s", dest);
        return true;
    } catch (const std::exception &e) {
        log().error("Export backups failed: %s", QString::fromUtf8(e.what()));
        return false;
    }
}
