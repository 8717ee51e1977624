#include "core/plan/plan_text.h"

#include "platform/registry_convert.h"

#include <QStringList>

QString plan_type_text(quint32 type)
{
    return platform::registry_type_name(type);
}

QString plan_data_only_text(const platform::RegistryData &data)
{
    switch (data.type) {
    case platform::RegDword:
    case platform::RegQword:
        return QString::number(data.data.toULongLong());
    case platform::RegSz:
    case platform::RegExpandSz:
        return u'"' + data.data.toString() + u'"';
    case platform::RegMultiSz:
        return data.data.toStringList().join(QStringLiteral(" | "));
    default:
        return QString::fromLatin1(data.data.toByteArray().toHex(' '));
    }
}

QString plan_data_text(const platform::RegistryData &data)
{
    return plan_type_text(data.type) + u' ' + plan_data_only_text(data);
}

QString plan_data_text(const std::optional<platform::RegistryData> &data)
{
    return data ? plan_data_text(*data) : QStringLiteral("absent");
}
