#include "powershell_blocks.h"

#include "powershell_scripts.h"

#include "platform/powershell_block_run.h"
#include "platform/simulated/simulated_machine.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

using platform::sim::SimulatedMachine;

namespace {

const QString Create = QStringLiteral("[ScriptBlock]::Create('");

// The single-quoted string whose content starts at i: its text and the index after the closing quote.
std::optional<std::pair<QString, int>> single_quoted(const QString &s, int i)
{
    const auto quote = [](QChar c) {
        return c == u'\'' || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A) || c == QChar(0x201B);
    };
    QString text;
    while (i < s.size()) {
        if (quote(s[i])) {
            if (i + 1 < s.size() && quote(s[i + 1])) {
                text += s[i + 1];
                i += 2;
                continue;
            }
            return std::make_pair(text, i + 1);
        }
        text += s[i++];
    }
    return std::nullopt;
}

// Every block's text, and the script with each block's content taken out.
std::optional<std::pair<QStringList, QString>> take_blocks(const QString &script)
{
    QStringList blocks;
    QString shape;
    int from = 0;
    for (int at = int(script.indexOf(Create)); at >= 0; at = int(script.indexOf(Create, from))) {
        const auto text = single_quoted(script, at + int(Create.size()));
        if (!text)
            return std::nullopt;
        blocks.append(text->first);
        shape += script.mid(from, at + Create.size() - from) + u'\'';
        from = text->second;
    }
    shape += script.mid(from);
    if (blocks.isEmpty())
        return std::nullopt;
    return std::make_pair(blocks, shape);
}

QString step_and_check_shape()
{
    return QStringLiteral("$tovikBlock = [ScriptBlock]::Create('')\n") + platform::block_run_script() + platform::block_marker_line(QStringLiteral("@@TOVIK-STEP"))
           + QStringLiteral("$tovikBlock = [ScriptBlock]::Create('')\n") + platform::block_run_script()
           + platform::block_marker_line(QStringLiteral("@@TOVIK-CHECK"));
}

QString checks_shape(qsizetype count)
{
    QStringList blocks;
    for (qsizetype i = 0; i < count; ++i)
        blocks.append(QStringLiteral("[ScriptBlock]::Create('')"));
    return platform::checks_script(blocks);
}

// Whether what a run prints may go out as it is made, as Windows PowerShell
// writes to a pipe: not when a machine setting changes the output as a whole.
bool streams_output()
{
    for (const char *key : {"tool_silent", "tool_stderr_only", "tool_garbled"}) {
        const QString name = QString::fromLatin1(key);
        if (SimulatedMachine::setting(name + QStringLiteral(".powershell")) == QLatin1String("1")
            || SimulatedMachine::setting(name) == QLatin1String("1"))
            return false;
    }
    return true;
}

bool ends_process(const QString &block)
{
    static const QRegularExpression exit(QStringLiteral(R"((^|[\s;{}])exit(\s+-?\d+)?\s*($|[;}\s]))"),
                                         QRegularExpression::CaseInsensitiveOption);
    return exit.match(block).hasMatch();
}

} // namespace

std::optional<ToolOutput> PowerShellBlocks::run(const QString &script)
{
    const auto taken = take_blocks(script);
    if (!taken)
        return std::nullopt;
    const auto &[blocks, shape] = *taken;
    QStringList markers;
    bool stream = false;
    if (blocks.size() == 2 && shape.simplified() == step_and_check_shape().simplified()) {
        markers = {QStringLiteral("@@TOVIK-STEP"), QStringLiteral("@@TOVIK-CHECK")};
    } else if (shape.simplified() == checks_shape(blocks.size()).simplified()) {
        for (qsizetype i = 0; i < blocks.size(); ++i)
            markers.append(platform::check_marker(i));
        // Each answer goes out when its check ends: a check that hangs later leaves them read.
        stream = streams_output();
    } else {
        return std::nullopt;
    }

    ToolOutput o;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ToolOutput inner = PowerShellScripts::run(blocks[i]);
        if (inner.exit_code != 0 && ends_process(blocks[i])) {
            // exit leaves the whole process: what the block printed, its code, no marker.
            o.out += inner.out;
            o.err += inner.err;
            return o.fail(inner.exit_code);
        }
        o.print(markers[i] + (inner.exit_code == 0 ? QStringLiteral(" OK") : QStringLiteral(" FAILED")));
        // 2>&1 | Out-String: the error records among the output, the whole trimmed.
        const QString text = QString::fromUtf8(inner.out + inner.err).trimmed();
        if (!text.isEmpty())
            o.print(text);
        if (stream) {
            fwrite(o.out.constData(), 1, size_t(o.out.size()), stdout);
            fflush(stdout);
            o.out.clear();
        }
    }
    return o;
}
