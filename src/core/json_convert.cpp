#include "core/json_convert.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace json_convert {

nlohmann::ordered_json to_json(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QStringList: {
        nlohmann::ordered_json arr = nlohmann::ordered_json::array();
        for (const QString &s : value.toStringList())
            arr.push_back(s.toStdString());
        return arr;
    }
    case QMetaType::QVariantList: {
        nlohmann::ordered_json arr = nlohmann::ordered_json::array();
        for (const QVariant &v : value.toList())
            arr.push_back(to_json(v));
        return arr;
    }
    case QMetaType::QVariantMap: {
        nlohmann::ordered_json obj = nlohmann::ordered_json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            obj[it.key().toStdString()] = to_json(it.value());
        return obj;
    }
    default:
        return value.toString().toStdString();
    }
}

QVariant to_variant(const nlohmann::ordered_json &value)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::null:
        return {};
    case nlohmann::ordered_json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(value.get<qint64>());
    case nlohmann::ordered_json::value_t::number_unsigned:
        return QVariant::fromValue<qulonglong>(value.get<quint64>());
    case nlohmann::ordered_json::value_t::number_float:
        return value.get<double>();
    case nlohmann::ordered_json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case nlohmann::ordered_json::value_t::array: {
        QVariantList list;
        for (const auto &item : value)
            list.append(to_variant(item));
        return list;
    }
    case nlohmann::ordered_json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), to_variant(it.value()));
        return map;
    }
    default:
        return {};
    }
}

} // namespace json_convert
