#include "platform/data_folders.h"

#include "platform/program_root.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace platform {

QString portable_marker_name()
{
    return QStringLiteral("portable.txt");
}

QString data_folder_name()
{
    return QStringLiteral("Toviks Optimizer");
}

DataFolders resolve_data_folders(const QString &programDir, bool hasMarker, const QString &userBase,
                                 const QString &machineBase, bool elevated)
{
    if (hasMarker || userBase.isEmpty() || machineBase.isEmpty())
        return {programDir, programDir, true, false};
    const QString user = QDir(userBase).filePath(data_folder_name());
    // A standard run may only change what its user may change anyway, and
    // never writes where an elevated run reads.
    if (!elevated)
        return {user, user, false, false};
    return {user, QDir(machineBase).filePath(data_folder_name()), false, true};
}

DataFolders data_folders()
{
    const QString root = program_root();
    if (program_root_overridden())
        return {root, root, true};
    const bool marker = QFileInfo(QDir(root).filePath(portable_marker_name())).isFile();
    if (marker)
        return {root, root, true};
    return resolve_data_folders(root, false, user_app_data_base(), machine_app_data_base(), process_elevated());
}

QString user_data_dir()
{
    return data_folders().user;
}

QString machine_data_dir()
{
    return data_folders().machine;
}

namespace {

// A file can be made (and removed) in dir: read-only media, a folder of
// Program Files or a locked-down share all fail here, not half-way through a change.
bool can_write(const QString &dir, QString *reason)
{
    if (!QDir().mkpath(dir)) {
        *reason = QStringLiteral("the folder cannot be created");
        return false;
    }
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!probe.open()) {
        *reason = probe.errorString();
        return false;
    }
    return true;
}

QStringList &notices()
{
    static QStringList list;
    return list;
}

} // namespace

std::optional<DataFolderProblem> prepare_data_folders()
{
    const DataFolders folders = data_folders();
    using Kind = DataFolderProblem::Kind;
    QList<std::pair<Kind, QString>> checks{{folders.portable ? Kind::Portable : Kind::User, folders.user}};
    if (folders.machine != folders.user)
        checks.append({Kind::Machine, folders.machine});
    for (const auto &[kind, dir] : checks) {
        const QString shown = QDir::toNativeSeparators(QDir(dir).absolutePath());
        QString reason;
        if (kind == Kind::Machine && folders.shared_machine) {
            // Checked at every elevated start, before anything in it is read.
            QString movedTo;
            QString why;
            if (!secure_machine_folder(dir, &movedTo, &why, &reason))
                return DataFolderProblem{kind, shown, reason};
            if (!movedTo.isEmpty()) {
                const QString notice =
                    QStringLiteral("The folder %1 could be changed by others than Administrators (%2), so its "
                                   "change journal and backups cannot be trusted: it was moved, whole, to %3 and "
                                   "a new one was made. Nothing in it was used or deleted.")
                        .arg(shown, why, QDir::toNativeSeparators(movedTo));
                if (!notices().contains(notice))
                    notices().append(notice);
            }
        }
        if (!can_write(dir, &reason))
            return DataFolderProblem{kind, shown, reason};
    }
    return std::nullopt;
}

QStringList data_folder_notices()
{
    return notices();
}

QString describe(const DataFolderProblem &problem)
{
    QString text = QStringLiteral("cannot write to the folder %1 (%2). ").arg(problem.folder, problem.reason);
    switch (problem.kind) {
    case DataFolderProblem::Kind::Portable:
        text += QStringLiteral("This copy keeps its settings, logs, journal and backups beside itself (%1): move "
                               "the whole folder somewhere you can write to, such as your Documents, or install "
                               "the program with its MSI package.")
                    .arg(portable_marker_name());
        break;
    case DataFolderProblem::Kind::User:
        text += QStringLiteral("It holds your settings and logs: check that it is not read-only and that the "
                               "disk has room, then start again.");
        break;
    case DataFolderProblem::Kind::Machine:
        text += QStringLiteral("It holds the change journal and backups of the program's runs as Administrator "
                               "on this PC, which only SYSTEM and Administrators may change: check that the disk "
                               "has room and that nothing else holds the folder, or ask your administrator.");
        break;
    }
    return text;
}

} // namespace platform
