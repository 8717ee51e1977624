#include "core/dns/dns_changer.h"

#include "core/admin.h"
#include "core/dns/dns_presets.h"
#include "core/dns/dns_read_back.h"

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

QStringList lines_of(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// Where each cell of a row begins: a header word at the line's start or after
// two or more spaces opens a column ("Admin State", "Interface Name" are one).
QList<int> column_starts(const QString &header)
{
    QList<int> starts;
    int spaces = 2;
    for (int i = 0; i < header.size(); ++i) {
        if (header.at(i) == QLatin1Char(' ')) {
            ++spaces;
            continue;
        }
        if (spaces >= 2)
            starts.append(i);
        spaces = 0;
    }
    return starts;
}

bool is_connected_state(const QString &cell)
{
    const QString state = cell.toLower();
    return state == QLatin1String("connected") || state == QLatin1String("verbunden");
}

// PowerShell answers one name per line; a table, an error record or control
// characters mean it answered something else, and then no line is trusted.
QStringList adapters_from_powershell(const QString &output)
{
    static const QRegularExpression ruler(QStringLiteral("^[-\\s]+$"));
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    QStringList names;
    for (const QString &name : lines_of(output)) {
        // A name is passed on exactly as Windows gives it, spaces included.
        if (name.trimmed().isEmpty())
            continue;
        if (ruler.match(name).hasMatch() || control.match(name).hasMatch() || name.size() > 256
            || name.trimmed().startsWith(QLatin1String("+ ")) || name.startsWith(QLatin1String("At line:")))
            return {};
        names.append(name);
    }
    return names;
}

// A line break in a name would end netsh's argument and fake output rows.
bool is_passable(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x85 || c.unicode() == 0x2028
            || c.unicode() == 0x2029)
            return false;
    }
    return !name.isEmpty();
}

QString shown_name(QString name)
{
    return name.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// The tool's output as it came: a trimmed text would cut an adapter name's
// own leading or trailing spaces.
std::optional<QString> raw_output(const QStringList &command, const ToolRunner &run_tool)
{
    const platform::ProcessResult result = runner_or_default(run_tool)(command.first(), command.mid(1), 25 * 1000);
    if (result.outcome != platform::ProcessResult::Outcome::Finished || result.exit_code != 0)
        return std::nullopt;
    return result.output;
}

QString failed(const QString &name, const Outcome &outcome)
{
    return name + QStringLiteral(": failed (") + first_chars(outcome.text, 120) + QLatin1Char(')');
}

QString listed(const QStringList &addresses)
{
    return addresses.isEmpty() ? QStringLiteral("none") : addresses.join(QStringLiteral(", "));
}

QString unreadable(const QString &name)
{
    return name + QStringLiteral(": failed (the DNS servers could not be read back from Windows)");
}

// Set means Windows now lists exactly the wanted servers, in that order.
std::optional<QString> static_mismatch(const QString &name, const QStringList &wanted,
                                       const std::optional<DnsServers> &now)
{
    if (!now)
        return unreadable(name);
    if (!now->from_dhcp && now->addresses == wanted)
        return std::nullopt;
    return QStringLiteral("Windows did not keep the DNS servers on ") + name + QStringLiteral(": it has ")
           + listed(now->addresses) + (now->from_dhcp ? QStringLiteral(" from DHCP") : QString());
}

// Back on DHCP means netsh labels the servers as DHCP's. A translation that
// spelled the acronym otherwise would never show that label; then the check
// is that the servers set by hand before are all gone. (An adapter already on
// DHCP reads as unchanged in such a language: a false failure, never a false
// success.)
std::optional<QString> dhcp_mismatch(const QString &name, const std::optional<DnsServers> &before,
                                     const std::optional<DnsServers> &now)
{
    if (!now)
        return unreadable(name);
    if (now->from_dhcp)
        return std::nullopt;
    bool gone = before && !before->from_dhcp && !before->addresses.isEmpty();
    for (const QString &address : now->addresses)
        gone = gone && !(before && before->addresses.contains(address));
    if (gone)
        return std::nullopt;
    return QStringLiteral("Windows did not return ") + name + QStringLiteral(" to DHCP DNS: it still has ")
           + listed(now->addresses);
}

} // namespace

Outcome run_command(const QStringList &command, int limit, const ToolRunner &run_tool)
{
    if (command.isEmpty())
        return {false, QStringLiteral("No command given")};
    const platform::ProcessResult result =
        runner_or_default(run_tool)(command.first(), command.mid(1), limit * 1000);
    if (result.outcome != platform::ProcessResult::Outcome::Finished)
        return {false, result.error_text};
    return {result.exit_code == 0, (result.output + result.error_output).trimmed()};
}

std::optional<QStringList> adapters_from_netsh_table(const QString &table)
{
    static const QRegularExpression ruler(QStringLiteral("^-{10,}\\s*$"));
    const QStringList lines = lines_of(table);
    qsizetype rulerAt = -1;
    for (qsizetype i = 0; i < lines.size() && rulerAt < 0; ++i) {
        if (ruler.match(lines.at(i)).hasMatch())
            rulerAt = i;
    }
    if (rulerAt < 1)
        return std::nullopt;
    // Admin state, state, type, interface name: in every language, four columns.
    const QList<int> starts = column_starts(lines.at(rulerAt - 1));
    if (starts.size() != 4 || starts.first() != 0)
        return std::nullopt;
    const int stateAt = starts.at(1);
    const int typeAt = starts.at(2);
    const int nameAt = starts.at(3);

    QStringList names;
    for (qsizetype i = rulerAt + 1; i < lines.size(); ++i) {
        const QString &row = lines.at(i);
        if (row.trimmed().isEmpty())
            continue;
        // A row whose cells do not sit in the header's columns means the
        // columns were not understood: none of its names is trusted.
        if (row.size() <= nameAt || row.at(stateAt - 1) != QLatin1Char(' ') || row.at(typeAt - 1) != QLatin1Char(' ')
            || row.at(nameAt - 1) != QLatin1Char(' ') || row.at(stateAt).isSpace() || row.at(typeAt).isSpace())
            return std::nullopt;
        if (is_connected_state(row.mid(stateAt, typeAt - stateAt).trimmed()))
            names.append(row.mid(nameAt));
    }
    return names;
}

QStringList list_adapters(const ToolRunner &run_tool)
{
    const std::optional<QString> table = raw_output(
        {QStringLiteral("netsh"), QStringLiteral("interface"), QStringLiteral("show"), QStringLiteral("interface")},
        run_tool);
    if (!table)
        return {};
    const std::optional<QStringList> names = adapters_from_netsh_table(*table);
    if (names && !names->isEmpty())
        return *names;

    // No column layout understood, or no row this program can read as
    // connected (a language it does not know): PowerShell names them.
    const std::optional<QString> up = raw_output(
        {QStringLiteral("powershell"), QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
         QStringLiteral("Get-NetAdapter | Where-Object {$_.Status -eq 'Up'} | Select-Object -ExpandProperty Name")},
        run_tool);
    return up ? adapters_from_powershell(*up) : QStringList();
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
    int kept = 0;
    QStringList messages;
    for (const QString &name : adapters) {
        if (!is_passable(name)) {
            messages.append(shown_name(name) + QStringLiteral(": refused (the adapter name holds a line break and "
                                                              "cannot be passed to netsh safely)"));
            continue;
        }
        // One argument: the tool gets the name unchanged, spaces and quotes included.
        const QString nameArg = QStringLiteral("name=") + name;
        if (!preset->primary) {
            const std::optional<DnsServers> before = read_dns_servers(name, run_tool);
            const Outcome r = run_command(setDns + QStringList{nameArg, QStringLiteral("source=dhcp")}, 25, run_tool);
            if (!r.ok) {
                messages.append(failed(name, r));
                continue;
            }
            const std::optional<QString> wrong = dhcp_mismatch(name, before, read_dns_servers(name, run_tool));
            kept += wrong ? 0 : 1;
            messages.append(wrong ? *wrong : name + QStringLiteral(": DHCP DNS restored"));
            continue;
        }
        const Outcome r =
            run_command(setDns + QStringList{nameArg, QStringLiteral("static"), *preset->primary, QStringLiteral("primary")},
                 25, run_tool);
        if (!r.ok) {
            messages.append(failed(name, r));
            continue;
        }
        Outcome second{true, {}};
        if (preset->secondary) {
            second = run_command({QStringLiteral("netsh"), QStringLiteral("interface"), QStringLiteral("ip"), QStringLiteral("add"),
                           QStringLiteral("dns"), nameArg, *preset->secondary, QStringLiteral("index=2")},
                          25, run_tool);
        }
        if (!second.ok) {
            // Only half of what was asked for: a failure that names the server.
            messages.append(name + QStringLiteral(": ") + *preset->primary + QStringLiteral(", secondary ")
                            + *preset->secondary + QStringLiteral(" failed (") + first_chars(second.text, 120)
                            + QLatin1Char(')'));
            continue;
        }
        QStringList wanted{*preset->primary};
        if (preset->secondary)
            wanted.append(*preset->secondary);
        const std::optional<QString> wrong = static_mismatch(name, wanted, read_dns_servers(name, run_tool));
        kept += wrong ? 0 : 1;
        messages.append(wrong ? *wrong : name + QStringLiteral(": ") + wanted.join(QStringLiteral(" / ")));
    }
    run_command({QStringLiteral("ipconfig"), QStringLiteral("/flushdns")}, 25, run_tool);
    Outcome outcome{kept == adapters.size(), messages.join(QStringLiteral("; "))};
    outcome.partial = kept > 0 && !outcome.ok;
    return outcome;
}

} // namespace dns
