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

platform::RegistryData registry_form(const platform::RegistryData &value)
{
    if (const std::optional<platform::RegistryData> normalized = platform::normalized_registry_data(value))
        return *normalized;
    throw RegistryDataError(QStringLiteral("%1 cannot hold the data %2 (%3)")
                                .arg(platform::registry_type_name(value.type), value.data.toString(),
                                     QString::fromLatin1(value.data.typeName() ? value.data.typeName() : "null"))
                                .toStdString());
}

bool write_registry(const QString &hive, const QString &path, const QString &name, const QVariant &value,
                    quint32 type)
{
    registry_form({type, value});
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

CheckedWrite write_registry_checked(const QString &hive, const QString &path, const QString &name,
                                    const std::optional<platform::RegistryData> &value)
{
    std::optional<platform::RegistryData> wanted;
    if (value)
        wanted = registry_form(*value);
    const QString h = platform::canonical_hive(hive);
    platform::RegistryError error;
    CheckedWrite result;
    const bool accepted = wanted ? platform::registry().write(h, path, name, *wanted, &error)
                                 : (platform::registry().remove(h, path, name, &error) || error.code == 2);
    if (!accepted) {
        result.error = QStringLiteral("%1 (Windows error %2)").arg(error.text).arg(error.code);
        get_logger(QStringLiteral("Tweaks.Base"))
            .error("Registry write failed %s\\%s\\%s: %s", hive, path, name, result.error);
    }
    result.read_back = platform::registry().read(h, path, name);
    const bool kept = wanted ? (result.read_back && result.read_back->type == wanted->type
                                && result.read_back->data == wanted->data)
                             : !result.read_back.has_value();
    result.ok = accepted && kept;
    if (accepted && !kept) {
        result.error = QStringLiteral("Windows did not keep the value");
        get_logger(QStringLiteral("Tweaks.Base"))
            .error("Registry value did not stick %s\\%s\\%s", hive, path, name);
    }
    return result;
}
