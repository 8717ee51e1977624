#include "platform/registry_convert.h"

namespace platform {

std::optional<quint64> registry_integer(const QVariant &data, quint64 max)
{
    switch (data.typeId()) {
    case QMetaType::Bool:
        return data.toBool() ? 1u : 0u;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qint64 v = data.toLongLong();
        if (v < 0 || quint64(v) > max)
            return std::nullopt;
        return quint64(v);
    }
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 v = data.toULongLong();
        if (v > max)
            return std::nullopt;
        return v;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> registry_strings(const QVariant &data)
{
    if (data.typeId() == QMetaType::QStringList)
        return data.toStringList();
    if (data.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant &item : data.toList()) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

std::optional<RegistryData> normalized_registry_data(const RegistryData &value)
{
    switch (value.type) {
    case RegDword:
    case RegQword: {
        const auto number = registry_integer(value.data, value.type == RegDword ? 0xFFFFFFFFull : ~0ull);
        if (!number)
            return std::nullopt;
        return RegistryData{value.type, QVariant::fromValue<qulonglong>(*number)};
    }
    case RegSz:
    case RegExpandSz:
        if (value.data.typeId() != QMetaType::QString)
            return std::nullopt;
        return value;
    case RegMultiSz: {
        const auto texts = registry_strings(value.data);
        if (!texts)
            return std::nullopt;
        return RegistryData{value.type, *texts};
    }
    default:
        if (value.data.isNull())
            return RegistryData{value.type, QByteArray()};
        if (value.data.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        return value;
    }
}

QString registry_type_name(quint32 type)
{
    switch (type) {
    case RegNone: return QStringLiteral("REG_NONE");
    case RegSz: return QStringLiteral("REG_SZ");
    case RegExpandSz: return QStringLiteral("REG_EXPAND_SZ");
    case RegBinary: return QStringLiteral("REG_BINARY");
    case RegDword: return QStringLiteral("REG_DWORD");
    case RegMultiSz: return QStringLiteral("REG_MULTI_SZ");
    case RegQword: return QStringLiteral("REG_QWORD");
    default: return QString::number(type);
    }
}

} // namespace platform
