#include "core/json_convert.h"

#include "core/json_file.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <stdexcept>

namespace json_convert {

namespace {

// Every conversion below recurses once per level: past the file limit the
// value is refused instead of running the stack out.
void check_depth(int depth)
{
    if (depth > json_file::MaxDepth)
        throw std::runtime_error("the value nests deeper than " + std::to_string(json_file::MaxDepth) + " levels");
}

nlohmann::ordered_json to_json_at(const QVariant &value, int depth);
QVariant to_variant_at(const nlohmann::ordered_json &value, int depth);

} // namespace

nlohmann::ordered_json to_json(const QVariant &value)
{
    return to_json_at(value, 0);
}

QVariant to_variant(const nlohmann::ordered_json &value)
{
    return to_variant_at(value, 0);
}

namespace {

nlohmann::ordered_json to_json_at(const QVariant &value, int depth)
{
    check_depth(depth);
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
            arr.push_back(to_json_at(v, depth + 1));
        return arr;
    }
    case QMetaType::QVariantMap: {
        nlohmann::ordered_json obj = nlohmann::ordered_json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            obj[it.key().toStdString()] = to_json_at(it.value(), depth + 1);
        return obj;
    }
    default:
        return value.toString().toStdString();
    }
}

QVariant to_variant_at(const nlohmann::ordered_json &value, int depth)
{
    check_depth(depth);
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
            list.append(to_variant_at(item, depth + 1));
        return list;
    }
    case nlohmann::ordered_json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), to_variant_at(it.value(), depth + 1));
        return map;
    }
    default:
        return {};
    }
}

// The library's shortest form, except that it turns to exponents one power of ten
// early: 1e+15 is written 1000000000000000.0 like every real below 1e16.
std::string real_text(double value)
{
    std::string text = nlohmann::ordered_json(value).dump();
    const auto e = text.find("e+15");
    if (e == std::string::npos)
        return text;
    std::string mantissa = text.substr(0, e);
    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    constexpr std::size_t IntegerDigits = 16;
    if (digits.size() <= IntegerDigits)
        return sign + digits + std::string(IntegerDigits - digits.size(), '0') + ".0";
    return sign + digits.substr(0, IntegerDigits) + "." + digits.substr(IntegerDigits);
}

void append_text(std::string &out, const nlohmann::ordered_json &value, int depth)
{
    check_depth(depth);
    using value_t = nlohmann::ordered_json::value_t;
    const auto indent = [&out](int level) { out.append(std::size_t(level) * 2, ' '); };
    switch (value.type()) {
    case value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ",\n";
            first = false;
            indent(depth + 1);
            out += nlohmann::ordered_json(it.key()).dump(-1, ' ', true);
            out += ": ";
            append_text(out, it.value(), depth + 1);
        }
        out += '\n';
        indent(depth);
        out += '}';
        return;
    }
    case value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ",\n";
            indent(depth + 1);
            append_text(out, value[i], depth + 1);
        }
        out += '\n';
        indent(depth);
        out += ']';
        return;
    }
    case value_t::number_float:
        out += real_text(value.get<double>());
        return;
    default:
        out += value.dump(-1, ' ', true);
        return;
    }
}

} // namespace

std::string to_text(const nlohmann::ordered_json &value)
{
    std::string out;
    append_text(out, value, 0);
    return out;
}

} // namespace json_convert
