#pragma once

#include "core/tool_runner.h"

#include <QString>
#include <QStringList>

#include <optional>

/// Reading an adapter's DNS servers back from Windows after they were changed.
/// Any thread; nothing here throws.
namespace dns {

struct DnsServers
{
    bool from_dhcp = false;  // the servers were handed out by DHCP, none set by hand
    QStringList addresses;   // the IPv4 servers, in the order Windows uses them
};

/// What "netsh interface ip show dnsservers name=<adapter>" printed. The
/// addresses are read in order from every line below the heading that names
/// the adapter in quotes, so any display language reads; nothing when that
/// heading is missing (the layout was not understood).
std::optional<DnsServers> dns_servers_from_netsh(const QString &output, const QString &adapter);

/// Asks netsh for the adapter's DNS servers; nothing when netsh fails or its
/// answer cannot be read.
std::optional<DnsServers> read_dns_servers(const QString &adapter, const ToolRunner &run_tool = {});

} // namespace dns
