#include "core/tweaks/service_start.h"

#include <QRegularExpression>

namespace {

struct DefaultRow
{
    const char *service;
    int start;
    bool delayed;
};

// Out-of-the-box start types of Windows 10 and 11 desktops, as Microsoft
// documents them for its client editions.
const DefaultRow Defaults[] = {
    {"DiagTrack", 2, false},      {"dmwappushservice", 3, false}, {"Fax", 3, false},
    {"lfsvc", 3, false},          {"MapsBroker", 2, true},        {"RemoteRegistry", 4, false},
    {"RetailDemo", 3, false},     {"Spooler", 2, false},          {"SSDPSRV", 3, false},
    {"SysMain", 2, false},        {"W32Time", 3, false},          {"WerSvc", 3, false},
    {"WMPNetworkSvc", 3, false},  {"WSearch", 2, true},           {"wuauserv", 3, false},
    {"XblAuthManager", 3, false}, {"XblGameSave", 3, false},      {"XboxGipSvc", 3, false},
    {"XboxNetApiSvc", 3, false},
};

std::optional<ServiceStart> from_sc_value(const QString &text)
{
    static const QStringList words = {"boot", "system", "auto", "demand", "disabled"};
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("delayed-auto"))
        return ServiceStart{2, true};
    const int start = int(words.indexOf(word));
    if (start >= 0)
        return ServiceStart{start, false};
    bool number = false;
    const int value = word.toInt(&number);
    if (number && value >= 0 && value <= 4)
        return ServiceStart{value, false};
    return std::nullopt;
}

} // namespace

QString ServiceStart::sc_value() const
{
    switch (start) {
    case 0: return QStringLiteral("boot");
    case 1: return QStringLiteral("system");
    case 2: return delayed ? QStringLiteral("delayed-auto") : QStringLiteral("auto");
    case 4: return QStringLiteral("disabled");
    default: return QStringLiteral("demand");
    }
}

QString ServiceStart::label() const
{
    switch (start) {
    case 0: return QStringLiteral("Boot");
    case 1: return QStringLiteral("System");
    case 2: return delayed ? QStringLiteral("Automatic (Delayed Start)") : QStringLiteral("Automatic");
    case 4: return QStringLiteral("Disabled");
    default: return QStringLiteral("Manual");
    }
}

std::optional<ServiceStart> ServiceStart::windows_default(const QString &service_name)
{
    for (const DefaultRow &row : Defaults)
        if (service_name.compare(QLatin1String(row.service), Qt::CaseInsensitive) == 0)
            return ServiceStart{row.start, row.delayed};
    return std::nullopt;
}

std::optional<ServiceStart> ServiceStart::from_values(const RawValues &values)
{
    const QVariant recorded = raw_value(values, QStringLiteral("start_type"));
    if (recorded.isValid())
        return from_sc_value(recorded.toString());
    // "        START_TYPE         : 2   AUTO_START  (DELAYED)"
    static const QRegularExpression line(QStringLiteral(R"(START_TYPE\s*:\s*([0-4])\b[^\r\n]*)"));
    const auto match = line.match(raw_value(values, QStringLiteral("query")).toString());
    if (!match.hasMatch())
        return std::nullopt;
    return ServiceStart{match.captured(1).toInt(), match.captured(0).contains(QLatin1String("DELAYED"))};
}
