#include "core/dns/dns_presets.h"

namespace dns {

const QList<DnsPreset> DNS_PRESETS = {
    {QStringLiteral("dhcp"), QStringLiteral("Automatic (DHCP)"), std::nullopt, std::nullopt,
     QStringLiteral("Let your router / ISP assign DNS automatically.")},
    {QStringLiteral("cloudflare"), QStringLiteral("Cloudflare"), QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1"),
     QStringLiteral("Fast, privacy-focused DNS by Cloudflare.")},
    {QStringLiteral("google"), QStringLiteral("Google DNS"), QStringLiteral("8.8.8.8"), QStringLiteral("8.8.4.4"),
     QStringLiteral("Reliable public DNS by Google.")},
    {QStringLiteral("quad9"), QStringLiteral("Quad9"), QStringLiteral("9.9.9.9"), QStringLiteral("149.112.112.112"),
     QStringLiteral("Security-focused DNS with malware blocking.")},
    {QStringLiteral("adguard"), QStringLiteral("AdGuard DNS"), QStringLiteral("94.140.14.14"),
     QStringLiteral("94.140.15.15"), QStringLiteral("DNS with ad & tracker filtering.")},
    {QStringLiteral("opendns"), QStringLiteral("OpenDNS"), QStringLiteral("208.67.222.222"),
     QStringLiteral("208.67.220.220"), QStringLiteral("Cisco OpenDNS public resolvers.")},
};

const DnsPreset *find_preset(const QString &id)
{
    for (const DnsPreset &preset : DNS_PRESETS) {
        if (preset.id == id)
            return &preset;
    }
    return nullptr;
}

} // namespace dns
