#pragma once

#include "support/fake_tool_runner.h"

#include <QHash>

#include <optional>

/// Remembers the DNS servers that netsh "set dns" and "add dns" commands gave
/// each adapter and answers "show dnsservers" from them as English Windows
/// prints it. An adapter without servers set by hand shows DHCP's.
class FakeNetshDns
{
public:
    QHash<QString, QStringList> servers;

    /// The answer to a DNS command of netsh; nothing for any other command.
    std::optional<platform::ProcessResult> answer(const FakeToolRunner::Call &call)
    {
        const QStringList &a = call.arguments;
        if (call.tool != QLatin1String("netsh") || a.size() < 5 || !a.at(4).startsWith(QLatin1String("name=")))
            return std::nullopt;
        const QString name = a.at(4).mid(5);
        if (a.at(2) == QLatin1String("show"))
            return FakeToolRunner::finished(0, shown(name));
        if (a.at(2) == QLatin1String("set") && a.contains(QStringLiteral("source=dhcp")))
            servers.remove(name);
        else if (a.at(2) == QLatin1String("set"))
            servers[name] = QStringList{a.value(6)};
        else if (a.at(2) == QLatin1String("add"))
            servers[name].append(a.value(5));
        return FakeToolRunner::finished(0, QStringLiteral("\r\n"));
    }

    QString shown(const QString &name) const
    {
        QString out = QStringLiteral("\r\nConfiguration for interface \"%1\"\r\n").arg(name);
        const QStringList list = servers.value(name);
        if (list.isEmpty()) {
            out += QStringLiteral("    DNS servers configured through DHCP:  192.168.1.1\r\n");
        } else {
            out += QStringLiteral("    Statically Configured DNS Servers:    ") + list.first() + QStringLiteral("\r\n");
            for (qsizetype i = 1; i < list.size(); ++i)
                out += QString(42, QLatin1Char(' ')) + list.at(i) + QStringLiteral("\r\n");
        }
        return out + QStringLiteral("    Register with which suffix:           Primary only\r\n\r\n");
    }
};
