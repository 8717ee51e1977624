#pragma once

#include "platform/data_folders.h"

#include <QString>
#include <QStringList>

#include <optional>

/// Where the program and its data live, for the parts above the platform
/// layer (the window, the sign-in, the command line): they ask here, never
/// the platform layer itself.
class ProgramPaths
{
public:
    /// A data folder the program must write and cannot.
    using Problem = platform::DataFolderProblem;

    /// The folder that holds the program (assets/ and, when portable, its data).
    static QString root();
    /// config/ (settings, session, presets) and logs/ of this user.
    static QString user_data();
    /// journal/, backups/ and the instance lock: for an elevated run of an
    /// installed copy the PC's folder (only SYSTEM and Administrators may
    /// change it), for a standard run the user's own.
    static QString machine_data();
    /// The file beside the executable that makes a copy portable.
    static QString portable_marker();
    /// Creates and checks the data folders: the first that cannot be written, else nothing.
    static std::optional<Problem> prepare();
    /// What prepare() did that the user must hear of (an untrusted folder
    /// moved aside), as sentences naming the folders; empty when nothing.
    static QStringList notices();
    /// The problem in words, for the command line and the log.
    static QString describe(const Problem &problem);
    /// One spelling of a folder for keys that must match however it was written.
    static QString folder_identity(const QString &path);
};
