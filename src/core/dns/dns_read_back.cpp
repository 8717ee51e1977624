#include "core/dns/dns_read_back.h"

#include <QRegularExpression>

namespace dns {

namespace {

bool is_ipv4(const QString &word)
{
    static const QRegularExpression shape(
        QStringLiteral("^(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)(\\.(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)){3}$"));
    return shape.match(word).hasMatch();
}

} // namespace

std::optional<DnsServers> dns_servers_from_netsh(const QString &output, const QString &adapter)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList lines = output.split(breaks);
    // The heading ("Configuration for interface", "Konfiguration für
    // Schnittstelle", ...) ends with the name in quotes; an address inside
    // the name itself is never taken for a server.
    const QString quoted = QLatin1Char('"') + adapter + QLatin1Char('"');
    qsizetype heading = -1;
    for (qsizetype i = 0; i < lines.size() && heading < 0; ++i) {
        if (lines.at(i).trimmed().endsWith(quoted))
            heading = i;
    }
    if (heading < 0)
        return std::nullopt;

    DnsServers servers;
    for (qsizetype i = heading + 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Servers handed out by DHCP stand under a label that names DHCP;
        // Windows keeps the acronym in its translations ("configured through
        // DHCP", "Über DHCP konfigurierte").
        if (line.contains(QLatin1String("DHCP")))
            servers.from_dhcp = true;
        for (const QString &word : line.split(blanks, Qt::SkipEmptyParts)) {
            if (is_ipv4(word))
                servers.addresses.append(word);
        }
    }
    return servers;
}

// netsh rather than Get-DnsClientServerAddress: the same tool that set the
// servers, the name goes over as one argument with nothing to quote inside a
// script, and the addresses it prints read the same in every language.
std::optional<DnsServers> read_dns_servers(const QString &adapter, const ToolRunner &run_tool)
{
    static const ToolRunner platformRunner = &platform::run_tool;
    const ToolRunner &run = run_tool ? run_tool : platformRunner;
    const platform::ProcessResult result =
        run(QStringLiteral("netsh"),
            {QStringLiteral("interface"), QStringLiteral("ip"), QStringLiteral("show"), QStringLiteral("dnsservers"),
             QStringLiteral("name=") + adapter},
            25 * 1000);
    if (result.outcome != platform::ProcessResult::Outcome::Finished || result.exit_code != 0)
        return std::nullopt;
    return dns_servers_from_netsh(result.output, adapter);
}

} // namespace dns
