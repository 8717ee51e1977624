#include "core/export/yaml_node.h"

#include <QStringList>

namespace {

// The characters a YAML stream may hold as they are.
bool printable(char32_t c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E) || c == 0x85 || (c >= 0xA0 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD && c != 0xFEFF) || (c >= 0x10000 && c <= 0x10FFFF);
}

const int LineLimit = 120; // linters ask for at most 160 columns

// A double-quoted scalar written from column on, broken into lines of at most
// LineLimit columns: an escaped line break ("\" at the end) joins the parts
// without a space, and each part after it starts with no blank, so YAML
// strips nothing from it.
QString folded(const QString &scalar, int column, int indent)
{
    if (column + scalar.size() <= LineLimit)
        return scalar;
    const int open = int(scalar.indexOf(u'"'));
    if (open < 0)
        return scalar;
    QString out = scalar.left(open + 1);
    column += open + 1;
    int i = open + 1;
    while (i < scalar.size()) {
        int size = 1;
        if (scalar[i] == u'\\')
            size = scalar[i + 1] == u'x' ? 4 : scalar[i + 1] == u'u' ? 6 : 2;
        else if (scalar[i].isHighSurrogate())
            size = 2;
        if (column + size > LineLimit - 1 && scalar[i] != u' ' && i + 1 < scalar.size()) {
            out += QStringLiteral("\\\n") + QString(indent, u' ');
            column = indent;
        }
        out += scalar.mid(i, size);
        column += size;
        i += size;
    }
    return out;
}

// A comment, broken at blanks into lines of at most LineLimit columns; the
// lines after the first are indented by two more blanks.
void addComment(QString &out, QString line)
{
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    int lead = 0;
    while (lead < line.size() && line[lead] == u' ')
        ++lead;
    QString current = QStringLiteral("# ") + QString(lead, u' ');
    bool empty = true;
    for (const QString &word : line.split(u' ', Qt::SkipEmptyParts)) {
        if (!empty && current.size() + 1 + word.size() > LineLimit) {
            out += current + u'\n';
            current = QStringLiteral("# ") + QString(lead + 2, u' ');
            empty = true;
        }
        current += (empty ? QString() : QStringLiteral(" ")) + word;
        empty = false;
    }
    out += (empty ? current.trimmed() : current) + u'\n';
}

} // namespace

YamlNode YamlNode::text(const QString &text)
{
    YamlNode node(Kind::Scalar);
    node.m_scalar = quoted(text);
    return node;
}

YamlNode YamlNode::outside_text(const QString &text)
{
    YamlNode node = YamlNode::text(text);
    if (text.contains(u'{'))
        node.m_scalar.prepend(QStringLiteral("!unsafe "));
    return node;
}

YamlNode YamlNode::integer(qulonglong number)
{
    YamlNode node(Kind::Scalar);
    node.m_scalar = QString::number(number);
    return node;
}

YamlNode YamlNode::boolean(bool value)
{
    YamlNode node(Kind::Scalar);
    node.m_scalar = value ? QStringLiteral("true") : QStringLiteral("false");
    return node;
}

YamlNode &YamlNode::add(const QString &key, YamlNode value)
{
    m_entries.emplace_back(key, std::move(value));
    return *this;
}

YamlNode &YamlNode::append(YamlNode value)
{
    m_items.push_back(std::move(value));
    return *this;
}

QString YamlNode::quoted(const QString &text)
{
    QString out(u'"');
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'"': out += QStringLiteral("\\\""); break;
        case U'\\': out += QStringLiteral("\\\\"); break;
        case U'\n': out += QStringLiteral("\\n"); break;
        case U'\r': out += QStringLiteral("\\r"); break;
        case U'\t': out += QStringLiteral("\\t"); break;
        // Line breaks YAML would fold inside a quoted text.
        case 0x85: out += QStringLiteral("\\N"); break;
        case 0x2028: out += QStringLiteral("\\L"); break;
        case 0x2029: out += QStringLiteral("\\P"); break;
        default:
            if (c < 0x80 && !printable(c))
                out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
            else if (!printable(c))
                out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            else
                out += QString::fromUcs4(&c, 1);
        }
    }
    return out + u'"';
}

QString YamlNode::scalar() const
{
    if (m_kind == Kind::Map)
        return QStringLiteral("{}");
    if (m_kind == Kind::List)
        return QStringLiteral("[]");
    return m_scalar;
}

// Writes the node's lines, each starting at indent; a scalar or an empty
// collection is written by its parent on the parent's line.
void YamlNode::write_lines(QString &out, int indent) const
{
    const QString pad(indent, u' ');
    for (const auto &[key, value] : m_entries) {
        if (value.m_kind == Kind::Scalar || value.is_empty()) {
            const int column = indent + int(key.size()) + 2;
            out += pad + key + QStringLiteral(": ") + folded(value.scalar(), column, indent + 2) + u'\n';
        } else {
            out += pad + key + QStringLiteral(":\n");
            value.write_lines(out, indent + 2);
        }
    }
    for (const YamlNode &item : m_items) {
        if (item.m_kind == Kind::Scalar || item.is_empty()) {
            out += pad + QStringLiteral("- ") + folded(item.scalar(), indent + 2, indent + 2) + u'\n';
            continue;
        }
        // The item's first line follows the dash; the rest line up with it.
        QString inner;
        item.write_lines(inner, indent + 2);
        out += pad + QStringLiteral("- ") + inner.mid(indent + 2);
    }
}

QString YamlNode::document(const QStringList &comments) const
{
    QString out = QStringLiteral("---\n");
    for (const QString &line : comments)
        addComment(out, line);
    if (m_kind == Kind::Scalar || is_empty())
        return out + scalar() + u'\n';
    write_lines(out, 0);
    return out;
}
