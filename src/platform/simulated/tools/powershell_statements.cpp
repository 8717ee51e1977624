#include "powershell_statements.h"

#include "powercfg_tool.h"
#include "powershell_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <memory>

using ps_text::closing_bracket;
using ps_text::literal;
using ps_text::split_outside;

namespace {

// Something that yields lines: a string, a variable or a native command.
struct Expression
{
    enum Kind { Text, Variable, Native } kind = Text;
    QString text;      // the string, or the variable's name
    QStringList args;  // a native command's arguments, after its name
};

struct Statement;
using Block = QList<Statement>;

struct Condition
{
    Expression left;
    QString op; // lower case, e.g. "-match"; empty: left alone is tested
    Expression right;
};

struct Branch
{
    std::optional<Condition> condition; // none for the else branch
    std::shared_ptr<Block> body;
};

struct Statement
{
    enum Kind { Emit, Assign, Error, ConsoleError, Sleep, Exit, If } kind = Emit;
    Expression expression;
    bool discard = false; // "| Out-Null"
    QString name;         // the variable of an assignment, or the text of an error
    qint64 number = 0;    // exit code, or milliseconds to sleep
    QList<Branch> branches;
};

std::optional<Block> parse_block(const QString &text);

std::optional<Expression> parse_expression(const QString &text)
{
    static const QRegularExpression variable(QStringLiteral(R"(^\$(\w+|\?)$)"));
    static const QRegularExpression number(QStringLiteral(R"(^-?\d+$)"));
    static const QRegularExpression writeOutput(QStringLiteral(R"(^Write-Output\s+(.*)$)"),
                                                QRegularExpression::CaseInsensitiveOption);
    Expression e;
    if (const auto text_value = literal(text)) {
        e.text = *text_value;
        return e;
    }
    if (number.match(text).hasMatch()) {
        e.text = text;
        return e;
    }
    if (const auto m = variable.match(text); m.hasMatch()) {
        e.kind = Expression::Variable;
        e.text = m.captured(1).toLower();
        return e;
    }
    if (const auto m = writeOutput.match(text); m.hasMatch()) {
        const auto inner = parse_expression(m.captured(1).trimmed());
        if (inner && inner->kind != Expression::Native)
            return inner;
        return std::nullopt;
    }
    const QStringList words = text.split(QRegularExpression(QStringLiteral(R"(\s+)")), Qt::SkipEmptyParts);
    if (!words.isEmpty() && words.first().compare(QLatin1String("powercfg"), Qt::CaseInsensitive) == 0) {
        e.kind = Expression::Native;
        e.text = QStringLiteral("powercfg");
        e.args = words.mid(1);
        for (QString &arg : e.args) {
            if (const auto unquoted = literal(arg))
                arg = *unquoted;
        }
        return e;
    }
    return std::nullopt;
}

std::optional<Condition> parse_condition(const QString &text)
{
    static const QRegularExpression comparison(QStringLiteral(R"(^(.+?)\s+(-eq|-ne|-gt|-lt|-ge|-le|-match|-notmatch)\s+(.+)$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    Condition c;
    const auto m = comparison.match(text.trimmed());
    const auto left = parse_expression(m.hasMatch() ? m.captured(1).trimmed() : text.trimmed());
    if (!left || left->kind == Expression::Native)
        return std::nullopt;
    c.left = *left;
    if (m.hasMatch()) {
        const auto right = parse_expression(m.captured(3).trimmed());
        if (!right || right->kind == Expression::Native)
            return std::nullopt;
        c.op = m.captured(2).toLower();
        c.right = *right;
    }
    return c;
}

// The text inside the bracket pair that opens with `opener` at index i, after
// nothing but blanks; i moves past the closing bracket.
std::optional<QString> bracketed(const QString &text, int &i, QChar opener)
{
    const int open = int(text.indexOf(opener, i));
    if (open < 0 || !text.mid(i, open - i).trimmed().isEmpty())
        return std::nullopt;
    const int close = closing_bracket(text, open);
    if (close < 0)
        return std::nullopt;
    i = close + 1;
    return text.mid(open + 1, close - open - 1);
}

// "if (...) {...} elseif (...) {...} else {...}", nothing after the last block.
std::optional<Statement> parse_if(const QString &text)
{
    Statement s;
    s.kind = Statement::If;
    int i = 0;
    bool needs_condition = true;
    while (true) {
        Branch branch;
        if (needs_condition) {
            const auto inside = bracketed(text, i, QLatin1Char('('));
            const auto condition = inside ? parse_condition(*inside) : std::nullopt;
            if (!condition)
                return std::nullopt;
            branch.condition = *condition;
        }
        const auto inside = bracketed(text, i, QLatin1Char('{'));
        auto body = inside ? parse_block(*inside) : std::nullopt;
        if (!body)
            return std::nullopt;
        branch.body = std::make_shared<Block>(std::move(*body));
        s.branches.append(branch);

        const QString rest = text.mid(i).trimmed();
        if (rest.isEmpty())
            return s;
        if (!needs_condition)
            return std::nullopt; // something after the else block
        static const QRegularExpression elseif(QStringLiteral(R"(^elseif\b)"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression otherwise(QStringLiteral(R"(^else\b)"), QRegularExpression::CaseInsensitiveOption);
        i = int(text.size() - rest.size());
        if (elseif.match(rest).hasMatch()) {
            i += 6;
        } else if (otherwise.match(rest).hasMatch()) {
            i += 4;
            needs_condition = false;
        } else {
            return std::nullopt;
        }
    }
}

std::optional<Statement> parse_statement(const QString &text)
{
    static const QRegularExpression ifStart(QStringLiteral(R"(^if\s*\()"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignment(QStringLiteral(R"(^\$(\w+)\s*=\s*(.+)$)"));
    static const QRegularExpression writeError(QStringLiteral(R"(^Write-Error\s+(.*)$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression consoleError(QStringLiteral(R"(^\[Console\]::Error\.WriteLine\((.*)\)$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sleep(QStringLiteral(R"(^Start-Sleep\s+(?:-(Seconds|Milliseconds)\s+)?(\d+)$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression exit(QStringLiteral(R"(^exit(?:\s+(-?\d+))?$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression outNull(QStringLiteral(R"(^Out-Null$)"), QRegularExpression::CaseInsensitiveOption);

    if (ifStart.match(text).hasMatch())
        return parse_if(text.mid(2));
    Statement s;
    QRegularExpressionMatch m;
    if ((m = exit.match(text)).hasMatch()) {
        s.kind = Statement::Exit;
        s.number = m.captured(1).toLongLong();
        return s;
    }
    if ((m = sleep.match(text)).hasMatch()) {
        s.kind = Statement::Sleep;
        s.number = m.captured(2).toLongLong();
        if (m.captured(1).compare(QLatin1String("Milliseconds"), Qt::CaseInsensitive) != 0)
            s.number *= 1000;
        return s;
    }
    for (const auto &[pattern, kind] : {std::pair{&writeError, Statement::Error}, std::pair{&consoleError, Statement::ConsoleError}}) {
        if ((m = pattern->match(text)).hasMatch()) {
            const auto message = literal(m.captured(1).trimmed());
            if (!message)
                return std::nullopt;
            s.kind = kind;
            s.name = *message;
            return s;
        }
    }
    QString producer = text;
    if ((m = assignment.match(text)).hasMatch()) {
        s.kind = Statement::Assign;
        s.name = m.captured(1).toLower();
        producer = m.captured(2).trimmed();
    }
    const QStringList pipeline = split_outside(producer, QStringLiteral("|"));
    if (pipeline.size() == 2 && outNull.match(pipeline.at(1)).hasMatch()) {
        s.discard = true;
        producer = pipeline.first();
    } else if (pipeline.size() != 1) {
        return std::nullopt;
    }
    const auto expression = parse_expression(producer);
    if (!expression)
        return std::nullopt;
    s.expression = *expression;
    return s;
}

std::optional<Block> parse_block(const QString &text)
{
    Block block;
    for (const QString &part : split_outside(text, QStringLiteral(";\n"))) {
        auto statement = parse_statement(part);
        if (!statement)
            return std::nullopt;
        block.append(std::move(*statement));
    }
    return block;
}

QStringList output_lines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class Run
{
public:
    ToolOutput output;

    void block(const Block &statements)
    {
        for (const Statement &s : statements) {
            if (m_exited)
                return;
            statement(s);
        }
    }

    void finish()
    {
        if (!m_exited)
            output.exit_code = m_succeeded ? 0 : 1;
    }

private:
    void statement(const Statement &s)
    {
        m_succeeded = true;
        switch (s.kind) {
        case Statement::Exit:
            output.exit_code = int(s.number);
            m_exited = true;
            return;
        case Statement::Sleep:
            QThread::msleep(ulong(s.number));
            return;
        case Statement::Error:
            output.print_error(s.name);
            m_succeeded = false;
            return;
        case Statement::ConsoleError:
            output.print_error(s.name);
            return;
        case Statement::If:
            for (const Branch &branch : s.branches) {
                if (!branch.condition || holds(*branch.condition)) {
                    block(*branch.body);
                    return;
                }
            }
            return;
        case Statement::Emit:
        case Statement::Assign: {
            const QStringList lines = evaluate(s.expression);
            if (s.kind == Statement::Assign)
                m_variables.insert(s.name, lines);
            else if (!s.discard)
                for (const QString &line : lines)
                    output.print(line);
            return;
        }
        }
    }

    QStringList evaluate(const Expression &e)
    {
        switch (e.kind) {
        case Expression::Text:
            return {e.text};
        case Expression::Variable:
            if (e.text == QLatin1String("lastexitcode"))
                return {QString::number(m_last_exit_code)};
            if (e.text == QLatin1String("true") || e.text == QLatin1String("false"))
                return {e.text == QLatin1String("true") ? QStringLiteral("True") : QStringLiteral("False")};
            if (e.text == QLatin1String("null"))
                return {};
            if (e.text == QLatin1String("?"))
                return {m_succeeded ? QStringLiteral("True") : QStringLiteral("False")};
            return m_variables.value(e.text);
        case Expression::Native: {
            const ToolOutput native = PowercfgTool::run(e.args);
            output.err += native.err;
            m_last_exit_code = native.exit_code;
            m_succeeded = native.exit_code == 0;
            return output_lines(native.out);
        }
        }
        return {};
    }

    static bool compare(const QString &value, const QString &op, const QString &against)
    {
        if (op == QLatin1String("-match") || op == QLatin1String("-notmatch")) {
            const bool found = QRegularExpression(against, QRegularExpression::CaseInsensitiveOption).match(value).hasMatch();
            return op == QLatin1String("-match") ? found : !found;
        }
        bool numbers = false;
        const qlonglong a = value.toLongLong(&numbers);
        bool second = false;
        const qlonglong b = against.toLongLong(&second);
        const int order = numbers && second ? (a < b ? -1 : a > b ? 1 : 0)
                                            : value.compare(against, Qt::CaseInsensitive);
        if (op == QLatin1String("-eq")) return order == 0;
        if (op == QLatin1String("-ne")) return order != 0;
        if (op == QLatin1String("-gt")) return order > 0;
        if (op == QLatin1String("-lt")) return order < 0;
        if (op == QLatin1String("-ge")) return order >= 0;
        return order <= 0;
    }

    bool holds(const Condition &c)
    {
        const QStringList left = evaluate(c.left);
        if (c.op.isEmpty()) {
            if (left.size() != 1)
                return !left.isEmpty();
            const QString only = left.first();
            return !only.isEmpty() && only != QLatin1String("0") && only.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
        }
        const QString right = evaluate(c.right).value(0);
        // A list on the left keeps the items that pass; any item is enough.
        for (const QString &item : left)
            if (compare(item, c.op, right))
                return true;
        return false;
    }

    QHash<QString, QStringList> m_variables;
    int m_last_exit_code = 0;
    bool m_succeeded = true;
    bool m_exited = false;
};

} // namespace

std::optional<ToolOutput> PowerShellStatements::run(const QString &script)
{
    const auto block = parse_block(script);
    if (!block)
        return std::nullopt;
    Run run;
    run.block(*block);
    run.finish();
    return run.output;
}
