#include "core/dns/dns_changer.h"

#include "core/admin.h"
#include "core/dns/dns_presets.h"

#include <QRegularExpression>

namespace dns {

namespace {

const ToolRunner &runner_or_default(const ToolRunner &run_tool)
{
    static const ToolRunner platformRunner = &platform::run_tool;
    return run_tool ? run_tool : platformRunner;
}

// The first n characters (code points, not UTF-16 units).
QString first_chars(const QString &text, int n)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= n)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), n);
}

// A row of the table reads: admin state, state, type, interface name. A line
// that only mentions the word elsewhere (an error text, a wrapped line) names
// no adapter.
bool is_connected_row(const QString &line)
{
    static const QRegularExpression connectedWord(QStringLiteral("\\bconnected\\b"));
    const QString lower = line.toLower();
    if (!connectedWord.match(lower).hasMatch() && !lower.contains(QLatin1String("verbunden")))
        return false;
    const QStringList columns = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (columns.size() < 4)
        return false;
    const QString state = columns.at(1).toLower();
    return state == QLatin1String("connected") || state == QLatin1String("verbunden");
}

QString adapter_name(const QString &line)
{
    for (const QLatin1String type : {QLatin1String("Dedicated"), QLatin1String("Loopback")}) {
        const int at = line.indexOf(type);
        if (at >= 0)
            return line.mid(at + type.size()).trimmed();
    }
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.last();
}

QStringList lines_of(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// PowerShell answers one name per line; a table, an error record or control
// characters mean it answered something else, and then no line is trusted.
QStringList adapters_from_powershell(const QString &output)
{
    static const QRegularExpression ruler(QStringLiteral("^[-\\s]+$"));
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    QStringList names;
    for (const QString &raw : lines_of(output)) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        if (ruler.match(name).hasMatch() || control.match(name).hasMatch() || name.size() > 256
            || name.startsWith(QLatin1String("+ ")) || name.startsWith(QLatin1String("At line:")))
            return {};
        names.append(name);
    }
    return names;
}

QString failed(const QString &name, const Outcome &outcome)
{
    return name + QStringLiteral(": failed (") + first_chars(outcome.text, 120) + QLatin1Char(')');
}

} // namespace

Outcome _run(const QStringList &command, int limit, const ToolRunner &run_tool)
{
    if (command.isEmpty())
        return {false, QStringLiteral("No command given")};
    const platform::ProcessResult result =
        runner_or_default(run_tool)(command.first(), command.mid(1), limit * 1000);
    if (result.outcome != platform::ProcessResult::Outcome::Finished)
        return {false, result.error_text};
    return {result.exit_code == 0, (result.output + result.error_output).trimmed()};
}

QStringList adapters_from_netsh_table(const QString &table)
{
    QStringList names;
    for (const QString &line : lines_of(table)) {
        if (!is_connected_row(line))
            continue;
        const QString name = adapter_name(line);
        const QString lower = name.toLower();
        if (!name.isEmpty() && lower != QLatin1String("name") && lower != QLatin1String("interface")
            && lower != QLatin1String("loopback"))
            names.append(name);
    }
    return names;
}

QStringList list_adapters(const ToolRunner &run_tool)
{
    const Outcome table = _run({QStringLiteral("netsh"), QStringLiteral("interface"), QStringLiteral("show"),
                                QStringLiteral("interface")},
                               25, run_tool);
    if (!table.ok)
        return {};
    const QStringList names = adapters_from_netsh_table(table.text);
    if (!names.isEmpty())
        return names;

    const Outcome up = _run({QStringLiteral("powershell"), QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                             QStringLiteral("Get-NetAdapter | Where-Object {$_.Status -eq 'Up'} | "
                                            "Select-Object -ExpandProperty Name")},
                            25, run_tool);
    return up.ok ? adapters_from_powershell(up.text) : QStringList();
}

Outcome apply_dns(const QString &preset_id, const QString &adapter, const ToolRunner &run_tool)
{
    const DnsPreset *preset = find_preset(preset_id);
    if (!preset)
        return {false, QStringLiteral("Unknown DNS preset: ") + preset_id};
    if (!admin::is_admin())
        return {false, QStringLiteral("Administrator rights are required to change DNS settings.")};
    const QStringList adapters = adapter.isEmpty() ? list_adapters(run_tool) : QStringList{adapter};
    if (adapters.isEmpty())
        return {false, QStringLiteral("No active network adapters found.")};

    const QStringList setDns = {QStringLiteral("netsh"), QStringLiteral("interface"), QStringLiteral("ip"),
                                QStringLiteral("set"), QStringLiteral("dns")};
    bool anyChanged = false;
    bool secondFailed = false;
    QStringList messages;
    for (const QString &name : adapters) {
        // One argument: the tool gets the name unchanged, spaces and quotes included.
        const QString nameArg = QStringLiteral("name=") + name;
        if (!preset->primary) {
            const Outcome r = _run(setDns + QStringList{nameArg, QStringLiteral("source=dhcp")}, 25, run_tool);
            anyChanged = anyChanged || r.ok;
            messages.append(r.ok ? name + QStringLiteral(": DHCP DNS restored") : failed(name, r));
            continue;
        }
        const Outcome r =
            _run(setDns + QStringList{nameArg, QStringLiteral("static"), *preset->primary, QStringLiteral("primary")},
                 25, run_tool);
        Outcome second{true, {}};
        if (preset->secondary) {
            second = _run({QStringLiteral("netsh"), QStringLiteral("interface"), QStringLiteral("ip"), QStringLiteral("add"),
                           QStringLiteral("dns"), nameArg, *preset->secondary, QStringLiteral("index=2")},
                          25, run_tool);
        }
        anyChanged = anyChanged || r.ok;
        if (r.ok && !second.ok) {
            // Only half of what was asked for: a partial failure that names the server.
            secondFailed = true;
            messages.append(name + QStringLiteral(": ") + *preset->primary + QStringLiteral(", secondary ")
                            + *preset->secondary + QStringLiteral(" failed (") + first_chars(second.text, 120)
                            + QLatin1Char(')'));
        } else if (r.ok) {
            QString message = name + QStringLiteral(": ") + *preset->primary;
            if (preset->secondary)
                message += QStringLiteral(" / ") + *preset->secondary;
            messages.append(message);
        } else {
            messages.append(failed(name, r));
        }
    }
    _run({QStringLiteral("ipconfig"), QStringLiteral("/flushdns")}, 25, run_tool);
    return {anyChanged && !secondFailed, messages.join(QStringLiteral("; "))};
}

} // namespace dns
