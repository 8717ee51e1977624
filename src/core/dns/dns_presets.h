#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace dns {

/// A public resolver pair, or DHCP when primary is empty.
struct DnsPreset
{
    QString id;
    QString name;
    std::optional<QString> primary;
    std::optional<QString> secondary;
    QString description;
};

/// The presets in the order the network page shows them; fixed at build time.
extern const QList<DnsPreset> DNS_PRESETS;

/// The preset with that id, or null.
const DnsPreset *find_preset(const QString &id);

} // namespace dns
