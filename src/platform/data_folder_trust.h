#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

/// One entry of a folder's access list as the trust rule reads it.
struct FolderAccessEntry
{
    QString sid;          ///< "S-1-5-32-545"; empty when the entry is of a kind that is not read
    quint32 mask = 0;     ///< the access mask
    bool allows = true;   ///< an allow entry (deny entries only take rights away)
    bool readable = true; ///< false for entry kinds the rule cannot read (object, callback, ...)
};

/// Who owns a folder and who may do what in it, read from its security descriptor.
struct FolderSecurity
{
    QString owner;                  ///< the owner's SID
    bool has_access_list = true;    ///< false for a NULL DACL: everyone may do everything
    bool is_folder = true;          ///< false for a file in the folder's place
    bool is_link = false;           ///< a reparse point (junction, symbolic link) leading elsewhere
    QList<FolderAccessEntry> entries;
};

/// The well-known SIDs the rule names: Local System, BUILTIN\Administrators,
/// BUILTIN\Users, Everyone, CREATOR OWNER and OWNER RIGHTS.
namespace sids {
inline const QString LocalSystem = QStringLiteral("S-1-5-18");
inline const QString Administrators = QStringLiteral("S-1-5-32-544");
inline const QString Users = QStringLiteral("S-1-5-32-545");
inline const QString Everyone = QStringLiteral("S-1-1-0");
inline const QString CreatorOwner = QStringLiteral("S-1-3-0");
inline const QString OwnerRights = QStringLiteral("S-1-3-4");
} // namespace sids

/// The rights that change a folder or what is in it: write or append data
/// (add a file or a folder), write extended attributes or attributes, delete
/// a child, delete, change the access list or the owner, and the generic
/// write and all rights.
quint32 folder_write_rights();

/// The security descriptor the PC's data folder is made with, in SDDL: owned
/// by Administrators, an access list that inherits nothing from above
/// (protected), full control for SYSTEM and Administrators, read and execute
/// for Users, each for the folder, its subfolders and files.
QString machine_folder_sddl();

/// Why a folder cannot be trusted to hold what elevated runs read (the
/// change journal and backups, which they write back into HKLM and
/// services); empty when it can. A folder is trusted when it is a real folder
/// (no link), owned by one of `trusted` (SYSTEM and Administrators), and no
/// allow entry gives anyone else a right that changes it. CREATOR OWNER and
/// OWNER RIGHTS entries stand for the owner or the creator of a child, who
/// already must be trusted to create it.
QString folder_distrust(const FolderSecurity &security, const QStringList &trusted);

} // namespace platform
