#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

/// A small YAML document model and its block-style emitter. Every text is
/// written double-quoted with escapes, so no text ever reads as YAML syntax;
/// map keys are the writer's own plain words.
class YamlNode
{
public:
    static YamlNode map() { return YamlNode(Kind::Map); }
    static YamlNode list() { return YamlNode(Kind::List); }
    static YamlNode text(const QString &text);
    /// Text from outside the program: also tagged !unsafe when it holds "{",
    /// so that Ansible never evaluates it as a template.
    static YamlNode outside_text(const QString &text);
    static YamlNode integer(qulonglong number);
    static YamlNode boolean(bool value);

    /// Appends key: value to a map (keys keep their order).
    YamlNode &add(const QString &key, YamlNode value);
    /// Appends an item to a list.
    YamlNode &append(YamlNode value);
    bool is_empty() const { return m_entries.empty() && m_items.empty(); }

    /// The node as a document: comment lines ("# ..."), then the node, LF line ends.
    QString document(const QStringList &comments) const;
    /// A text as a double-quoted scalar.
    static QString quoted(const QString &text);

private:
    enum class Kind { Scalar, Map, List };
    explicit YamlNode(Kind kind) : m_kind(kind) {}
    void write_lines(QString &out, int indent) const;
    QString scalar() const;

    Kind m_kind = Kind::Scalar;
    QString m_scalar; // already in its written form
    std::vector<std::pair<QString, YamlNode>> m_entries;
    std::vector<YamlNode> m_items;
};
