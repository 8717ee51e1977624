#include "core/tweaks/registry_access.h"

#include "core/logger.h"
#include "platform/registry_convert.h"
#include "platform/registry_names.h"

QVariant read_registry(const QString &hive, const QString &path, const QString &name, const QVariant &fallback)
{
    const std::optional<platform::RegistryData> data =
        platform::registry().read(platform::canonical_hive(hive), path, name);
    return data ? data->data : fallback;
}

bool write_registry(const QString &hive, const QString &path, const QString &name, const QVariant &value,
                    quint32 type)
{
    if (!platform::normalized_registry_data({type, value}))
        throw RegistryDataError(QStringLiteral("%1 cannot hold the data %2 (%3)")
                                    .arg(platform::registry_type_name(type), value.toString(),
                                         QString::fromLatin1(value.typeName() ? value.typeName() : "null"))
                                    .toStdString());
    platform::RegistryError error;
    if (platform::registry().write(platform::canonical_hive(hive), path, name, {type, value}, &error))
        return true;
    get_logger(QStringLiteral("Tweaks.Base"))
        .error("Registry write failed %s\\%s\\%s: %s", hive, path, name,
               QStringLiteral("[WinError %1] %2").arg(error.code).arg(error.text));
    return false;
}

bool delete_registry_value(const QString &hive, const QString &path, const QString &name)
{
    return platform::registry().remove(platform::canonical_hive(hive), path, name);
}
