#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

/// Where the program keeps what it writes. A portable copy (the marker file
/// beside the executable) keeps everything beside itself. An installed copy
/// keeps each user's settings, session, presets and logs in that user's local
/// application data folder; the change journal, the backups and the instance
/// lock of its elevated runs (Administrator or SYSTEM) in one folder of the
/// PC that only SYSTEM and Administrators may change, and those of its
/// standard runs in the user's own folder. An elevated run writes what the
/// journal and the backups hold back into HKLM and services, so nothing a
/// standard user could have written may be among them.
struct DataFolders
{
    QString user;    ///< config/ (settings, session, presets) and logs/
    QString machine; ///< journal/, backups/ and config/instance.lock
    bool portable = true;
    bool shared_machine = false; ///< machine is the PC's folder, guarded by its access list
};

/// The file beside the executable that makes a copy portable.
QString portable_marker_name();

/// The folder name below the per-user and per-machine data folders.
QString data_folder_name();

/// The rule itself: portable when the marker is there or no per-user or
/// per-machine folder is known (off Windows), else below those: the PC's
/// folder for the journal of an elevated run, the user's for a standard one.
DataFolders resolve_data_folders(const QString &programDir, bool hasMarker, const QString &userBase,
                                 const QString &machineBase, bool elevated);

/// The folders of this process (both the program root when it was set by hand).
DataFolders data_folders();
QString user_data_dir();
QString machine_data_dir();

/// A folder the program must write and cannot.
struct DataFolderProblem
{
    enum class Kind { Portable, User, Machine };
    Kind kind = Kind::Portable;
    QString folder; ///< in native separators
    QString reason;
};

/// Creates the folders and checks that a file can be written in each. The
/// PC's folder is made with its guarded access list, and one found owned by
/// anyone but SYSTEM or Administrators, or that lets anyone else change it,
/// is moved aside whole (renamed, nothing deleted; data_folder_notices() says
/// so) and made anew. The first folder that fails, else nothing.
std::optional<DataFolderProblem> prepare_data_folders();

/// What prepare_data_folders() did that the user must hear of (a folder moved
/// aside), as plain sentences naming the folders; empty when nothing.
QStringList data_folder_notices();

/// The problem in words, for the command line and the log: the folder and
/// what to do about it.
QString describe(const DataFolderProblem &problem);

/// One spelling of a folder for keys that must match however it was written:
/// absolute and clean, and on Windows with long names and case-folded
/// (`c:\program files\x` and `C:/Program Files/X` give the same).
QString folder_identity(const QString &path);

// Backend parts.
/// The per-user local application data folder (%LOCALAPPDATA%); empty off Windows.
QString user_app_data_base();
/// The per-machine application data folder (%ProgramData%); empty off Windows.
QString machine_app_data_base();
/// Whether this process runs elevated (Administrator or SYSTEM); asked once.
bool process_elevated();
/// Makes the PC's data folder dir safe for elevated runs: creates it with
/// machine_folder_sddl(), or checks the one there and, when it cannot be
/// trusted, renames it aside (*moved_to, *why) and creates a fresh one; then
/// reads the new one's owner and access list back. False with *error when the
/// folder cannot be made safe. Nothing to do off Windows.
bool secure_machine_folder(const QString &dir, QString *moved_to, QString *why, QString *error);

} // namespace platform
