#include "netsh_tool.h"

#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_network.h"


using platform::sim::SimulatedNetwork;

namespace {

ToolOutput message(const QString &text, int code)
{
    ToolOutput o;
    o.print(text);
    o.print();
    return o.fail(code);
}

ToolOutput not_found(const QStringList &arguments)
{
    return message(QStringLiteral("The following command was not found: %1.").arg(arguments.join(QLatin1Char(' '))), 1);
}

// Windows prints the table in its display language; the machine setting
// "display_language" = "de" gives the German one, whose first header word is
// wider than its column.
ToolOutput show_interfaces()
{
    const bool german = platform::sim::SimulatedMachine::setting(QStringLiteral("display_language")) == QLatin1String("de");
    ToolOutput o;
    o.print();
    o.print(german ? QStringLiteral("Administratorstatus Status         Typ              Schnittstellenname")
                   : QStringLiteral("Admin State    State          Type             Interface Name"));
    o.print(QStringLiteral("-------------------------------------------------------------------------"));
    for (const auto &a : SimulatedNetwork::adapters()) {
        const QString admin = german ? (a.enabled ? QStringLiteral("Aktiviert") : QStringLiteral("Deaktiviert"))
                                     : (a.enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
        const QString state = german ? (a.connected ? QStringLiteral("Verbunden") : QStringLiteral("Getrennt"))
                                     : (a.connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected"));
        const QString type = german && a.type == QLatin1String("Dedicated") ? QStringLiteral("Dediziert") : a.type;
        o.print(QStringLiteral("%1%2%3%4").arg(admin, -15).arg(state, -15).arg(type, -17).arg(a.name));
    }
    o.print();
    return o;
}

bool is_ipv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || part.size() > 3 || value < 0 || value > 255 || !part.at(0).isDigit())
            return false;
    }
    return true;
}

// "name=Wi-Fi 2" arrives as one argument; the name is everything after the '='.
QString adapter_name(const QStringList &options)
{
    for (const QString &option : options) {
        if (option.startsWith(QLatin1String("name="), Qt::CaseInsensitive))
            return option.mid(5);
    }
    return {};
}

QStringList positional(const QStringList &options)
{
    QStringList values;
    for (const QString &option : options) {
        if (!option.contains(QLatin1Char('=')))
            values.append(option);
    }
    return values;
}

QString keyword(const QStringList &options, const QString &key)
{
    for (const QString &option : options) {
        if (option.startsWith(key + QLatin1Char('='), Qt::CaseInsensitive))
            return option.mid(key.size() + 1).toLower();
    }
    return {};
}

ToolOutput bad_adapter()
{
    return message(QStringLiteral("The filename, directory name, or volume label syntax is incorrect."), 1);
}

ToolOutput invalid_address(const QString &address)
{
    return message(QStringLiteral("%1 is not an acceptable value for addr.").arg(address), 1);
}

// The machine setting "netsh_ignores_dns" names one adapter whose DNS servers
// never change: netsh answers as if it worked, as it does when a policy or a
// driver puts the old servers back.
bool keeps_old_servers(const QString &adapter)
{
    const QString ignoring = platform::sim::SimulatedMachine::setting(QStringLiteral("netsh_ignores_dns"));
    return !ignoring.isEmpty() && ignoring.compare(adapter, Qt::CaseInsensitive) == 0;
}

ToolOutput quietly_ignored()
{
    ToolOutput o;
    o.print();
    return o;
}

// "show dnsservers name=X" as Windows prints it: a heading naming the adapter,
// the servers under a label that says whether they are static or from DHCP
// (one address a line), then the suffix registration line.
ToolOutput show_dns(const QStringList &options)
{
    const bool german = platform::sim::SimulatedMachine::setting(QStringLiteral("display_language")) == QLatin1String("de");
    const QString name = adapter_name(options);
    QList<platform::sim::SimulatedAdapter> shown;
    if (name.isEmpty()) {
        shown = SimulatedNetwork::adapters();
    } else if (const auto adapter = SimulatedNetwork::find(name)) {
        shown.append(*adapter);
    } else {
        return message(QStringLiteral("The filename, directory name, or volume label syntax is incorrect."), 1);
    }
    ToolOutput o;
    for (const auto &a : shown) {
        o.print();
        o.print(german ? QStringLiteral("Konfiguration f\u00fcr Schnittstelle \"%1\"").arg(a.name)
                       : QStringLiteral("Configuration for interface \"%1\"").arg(a.name));
        QString label;
        QStringList servers = a.dns_servers;
        if (a.dns_from_dhcp) {
            label = german ? QStringLiteral("\u00dcber DHCP konfigurierte DNS-Server:")
                           : QStringLiteral("DNS servers configured through DHCP:");
            servers = a.connected ? QStringList{QStringLiteral("192.168.1.1")} : QStringList();
        } else {
            label = german ? QStringLiteral("Statisch konfigurierte DNS-Server:")
                           : QStringLiteral("Statically Configured DNS Servers:");
        }
        if (servers.isEmpty())
            servers.append(german ? QStringLiteral("Keine") : QStringLiteral("None"));
        o.print(QStringLiteral("    %1%2").arg(label, -38).arg(servers.first()));
        for (qsizetype i = 1; i < servers.size(); ++i)
            o.print(QString(42, QLatin1Char(' ')) + servers.at(i));
        o.print(german ? QStringLiteral("    Mit folgendem Suffix registrieren:    Nur prim\u00e4r")
                       : QStringLiteral("    Register with which suffix:           Primary only"));
    }
    o.print();
    return o;
}

ToolOutput set_dns(const QStringList &options)
{
    const auto adapter = SimulatedNetwork::find(adapter_name(options));
    if (!adapter)
        return bad_adapter();
    if (keeps_old_servers(adapter->name))
        return quietly_ignored();
    const QStringList values = positional(options);
    if (keyword(options, QStringLiteral("source")) == QLatin1String("dhcp")) {
        SimulatedNetwork::set_dns(adapter->name, true, {});
        ToolOutput o;
        o.print();
        return o;
    }
    // "static ADDRESS [primary|both|none]", or "source=static addr=ADDRESS".
    QString address = keyword(options, QStringLiteral("addr"));
    if (address.isEmpty()) {
        for (int i = 0; i < values.size() && address.isEmpty(); ++i) {
            if (values[i].compare(QLatin1String("static"), Qt::CaseInsensitive) == 0)
                address = values.value(i + 1);
        }
    }
    if (address.isEmpty())
        return message(QStringLiteral("One or more essential parameters were not entered."), 1);
    if (!is_ipv4(address))
        return invalid_address(address);
    SimulatedNetwork::set_dns(adapter->name, false, {address});
    ToolOutput o;
    o.print();
    return o;
}

ToolOutput add_dns(const QStringList &options)
{
    const auto adapter = SimulatedNetwork::find(adapter_name(options));
    if (!adapter)
        return bad_adapter();
    QString address = keyword(options, QStringLiteral("addr"));
    if (address.isEmpty())
        address = positional(options).value(0);
    if (!is_ipv4(address))
        return invalid_address(address);
    if (keeps_old_servers(adapter->name))
        return quietly_ignored();
    QStringList servers = adapter->dns_from_dhcp ? QStringList() : adapter->dns_servers;
    if (servers.contains(address))
        return message(QStringLiteral("The object already exists."), 1);
    bool ok = false;
    const int index = keyword(options, QStringLiteral("index")).toInt(&ok);
    servers.insert(ok && index >= 1 ? qMin(index - 1, int(servers.size())) : servers.size(), address);
    SimulatedNetwork::set_dns(adapter->name, false, servers);
    ToolOutput o;
    o.print();
    return o;
}

bool is_word(const QString &argument, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (argument.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

ToolOutput NetshTool::run(const QStringList &arguments)
{
    if (arguments.size() >= 3 && is_word(arguments[0], {"interface", "int"}) && is_word(arguments[1], {"show"})
        && is_word(arguments[2], {"interface"}) && arguments.size() == 3)
        return show_interfaces();

    if (arguments.size() >= 4 && is_word(arguments[0], {"interface", "int"}) && is_word(arguments[1], {"ip", "ipv4"})
        && is_word(arguments[2], {"show"}) && is_word(arguments[3], {"dnsservers", "dns"}))
        return show_dns(arguments.mid(4));

    const bool dns_command = arguments.size() >= 4 && is_word(arguments[0], {"interface", "int"})
                             && is_word(arguments[1], {"ip", "ipv4"}) && is_word(arguments[2], {"set", "add"})
                             && is_word(arguments[3], {"dns", "dnsservers", "dnsserver"});
    if (!dns_command)
        return not_found(arguments);
    if (!platform::sim::SimulatedMachine::process_elevated())
        return message(QStringLiteral("The requested operation requires elevation (Run as administrator)."), 1);
    const QStringList options = arguments.mid(4);
    return is_word(arguments[2], {"set"}) ? set_dns(options) : add_dns(options);
}
