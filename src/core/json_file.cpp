#include "core/json_file.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace json_file {

int nesting_depth(const QByteArray &text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

nlohmann::ordered_json parse(const QByteArray &text, int max_depth)
{
    if (nesting_depth(text, max_depth) > max_depth)
        throw std::runtime_error("the JSON nests deeper than " + std::to_string(max_depth) + " levels");
    try {
        return nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size());
    } catch (const nlohmann::json::exception &e) {
        throw std::runtime_error(e.what());
    }
}

nlohmann::ordered_json read(const QString &path, int max_depth)
{
    const std::string shown = QDir::toNativeSeparators(path).toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(shown + ": " + file.errorString().toStdString());
    try {
        return parse(file.readAll(), max_depth);
    } catch (const std::exception &e) {
        throw std::runtime_error(shown + ": " + e.what());
    }
}

} // namespace json_file
