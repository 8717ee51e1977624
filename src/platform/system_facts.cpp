#include "platform/system_facts.h"

#include "platform/registry_backend.h"

namespace platform {

namespace {

std::optional<QString> machine_text(const QString &path, const QString &name, QString *error)
{
    RegistryError failure;
    const std::optional<RegistryData> value = registry().read(QStringLiteral("HKLM"), path, name, &failure);
    if (!value) {
        if (error)
            *error = failure.text.isEmpty() ? QStringLiteral("value %1 not found").arg(name) : failure.text;
        return std::nullopt;
    }
    switch (value->type) {
    case RegSz:
    case RegExpandSz:
        return value->data.toString();
    case RegDword:
    case RegQword:
        return QString::number(value->data.toULongLong());
    case RegMultiSz:
        return value->data.toStringList().join(QLatin1Char(' '));
    default:
        if (error)
            *error = QStringLiteral("value %1 is not text").arg(name);
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> SystemFacts::windows_version_value(const QString &name, QString *error)
{
    return machine_text(QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), name, error);
}

std::optional<QString> SystemFacts::processor_name(QString *error)
{
    return machine_text(QStringLiteral("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0"),
                        QStringLiteral("ProcessorNameString"), error);
}

} // namespace platform
