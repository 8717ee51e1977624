#include "platform/data_folder_trust.h"

namespace platform {

namespace {

// The access mask bits (winnt.h), spelled out so that the rule is the same
// on every backend and can be checked off Windows.
constexpr quint32 FileWriteData = 0x0002;       // FILE_WRITE_DATA, FILE_ADD_FILE
constexpr quint32 FileAppendData = 0x0004;      // FILE_APPEND_DATA, FILE_ADD_SUBDIRECTORY
constexpr quint32 FileWriteEa = 0x0010;         // FILE_WRITE_EA
constexpr quint32 FileDeleteChild = 0x0040;     // FILE_DELETE_CHILD
constexpr quint32 FileWriteAttributes = 0x0100; // FILE_WRITE_ATTRIBUTES
constexpr quint32 Delete = 0x00010000;          // DELETE
constexpr quint32 WriteDac = 0x00040000;        // WRITE_DAC
constexpr quint32 WriteOwner = 0x00080000;      // WRITE_OWNER
constexpr quint32 GenericAll = 0x10000000;      // GENERIC_ALL
constexpr quint32 GenericWrite = 0x40000000;    // GENERIC_WRITE

} // namespace

quint32 folder_write_rights()
{
    return FileWriteData | FileAppendData | FileWriteEa | FileDeleteChild | FileWriteAttributes | Delete | WriteDac
           | WriteOwner | GenericAll | GenericWrite;
}

QString machine_folder_sddl()
{
    // FA is FILE_ALL_ACCESS; 0x1200a9 is FILE_GENERIC_READ | FILE_GENERIC_EXECUTE
    // (read data, attributes and extended attributes, list, traverse, read the
    // access list, synchronize); OICI: inherited by files and subfolders.
    return QStringLiteral("O:BAG:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)");
}

QString folder_distrust(const FolderSecurity &security, const QStringList &trusted)
{
    if (!security.is_folder)
        return QStringLiteral("it is a file, not a folder");
    if (security.is_link)
        return QStringLiteral("it is a link to another place");
    if (!security.has_access_list)
        return QStringLiteral("it has no access list, so everyone may change it");
    if (!trusted.contains(security.owner, Qt::CaseInsensitive))
        return QStringLiteral("it is owned by %1, not by Administrators or SYSTEM").arg(security.owner);
    for (const FolderAccessEntry &entry : security.entries) {
        if (!entry.readable)
            return QStringLiteral("its access list holds an entry of a kind this program does not read");
        if (!entry.allows || !(entry.mask & folder_write_rights()))
            continue;
        if (trusted.contains(entry.sid, Qt::CaseInsensitive) || entry.sid == sids::CreatorOwner
            || entry.sid == sids::OwnerRights)
            continue;
        return QStringLiteral("%1 may change it (access 0x%2)").arg(entry.sid).arg(entry.mask, 0, 16);
    }
    return {};
}

} // namespace platform
