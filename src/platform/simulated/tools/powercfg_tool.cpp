#include "powercfg_tool.h"

#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_system.h"

#include <QUuid>

using platform::sim::SimulatedMachine;
using platform::sim::SimulatedSystem;

namespace {

// The schemes Windows can always copy, listed or not (the personalities of
// its power policy). A machine setting "power_templates" = "0" takes them
// away, as on an image whose hidden plans were removed.
const std::pair<const char *, const char *> Templates[] = {
    {"381b4222-f694-41f0-9685-ff5bb260df2e", "Balanced"},
    {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", "High performance"},
    {"a1841308-3541-4fab-bc81-f71556f20b4a", "Power saver"},
    {"e9a42b02-d5df-448d-aa00-03f14749eb61", "Ultimate Performance"},
};

ToolOutput invalid_parameters()
{
    ToolOutput o;
    o.print(QStringLiteral("Invalid Parameters -- try \"/?\" for help"));
    return o.fail(1);
}

ToolOutput no_such_scheme()
{
    ToolOutput o;
    o.print(QStringLiteral("The power scheme, subgroup or setting specified does not exist."));
    return o.fail(1);
}

// The identifier in Windows' lower-case form, or empty when the text is not one.
QString scheme_id(const QString &text)
{
    if (text.compare(QLatin1String("SCHEME_BALANCED"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(Templates[0].first);
    if (text.compare(QLatin1String("SCHEME_MIN"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(Templates[1].first);
    if (text.compare(QLatin1String("SCHEME_MAX"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(Templates[2].first);
    const QUuid id = QUuid::fromString(text);
    return id.isNull() ? QString() : id.toString(QUuid::WithoutBraces).toLower();
}

QString scheme_name(const QString &id)
{
    for (const auto &[guid, name] : SimulatedSystem::power_schemes())
        if (guid.compare(id, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

QString template_name(const QString &id)
{
    if (SimulatedMachine::setting(QStringLiteral("power_templates"), QStringLiteral("1")) == QLatin1String("0"))
        return {};
    for (const auto &[guid, name] : Templates)
        if (id == QLatin1String(guid))
            return QString::fromLatin1(name);
    return {};
}

QString scheme_line(const QString &id, const QString &name)
{
    return QStringLiteral("Power Scheme GUID: %1  (%2)").arg(id, name);
}

ToolOutput list()
{
    ToolOutput o;
    o.print();
    o.print(QStringLiteral("Existing Power Schemes (* Active)"));
    o.print(QStringLiteral("-----------------------------------"));
    const QString active = SimulatedSystem::active_power_scheme();
    for (const auto &[id, name] : SimulatedSystem::power_schemes())
        o.print(scheme_line(id, name) + (id.compare(active, Qt::CaseInsensitive) == 0 ? QStringLiteral(" *") : QString()));
    return o;
}

ToolOutput active_scheme()
{
    const QString id = SimulatedSystem::active_power_scheme();
    ToolOutput o;
    o.print(scheme_line(id, scheme_name(id)));
    return o;
}

ToolOutput set_active(const QStringList &options)
{
    if (options.size() != 1)
        return invalid_parameters();
    const QString id = scheme_id(options.first());
    if (id.isEmpty())
        return invalid_parameters();
    if (!SimulatedSystem::set_active_power_scheme(id))
        return no_such_scheme();
    return {};
}

ToolOutput duplicate(const QStringList &options)
{
    if (options.isEmpty() || options.size() > 2)
        return invalid_parameters();
    const QString source = scheme_id(options.first());
    if (source.isEmpty())
        return invalid_parameters();
    QString name = scheme_name(source);
    if (name.isEmpty())
        name = template_name(source);
    if (name.isEmpty())
        return no_such_scheme();

    QString destination = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    if (options.size() == 2) {
        destination = scheme_id(options.at(1));
        if (destination.isEmpty())
            return invalid_parameters();
    }
    ToolOutput o;
    if (SimulatedSystem::has_power_scheme(destination)) {
        o.print(QStringLiteral("Unable to perform operation. An unexpected error (0xb7) has occurred: Cannot create a "
                               "file when that file already exists."));
        return o.fail(1);
    }
    if (!SimulatedSystem::add_power_scheme(destination, name)) {
        o.print(QStringLiteral("Unable to perform operation. An unexpected error (0x1f) has occurred: A device "
                               "attached to the system is not functioning."));
        return o.fail(1);
    }
    o.print(scheme_line(destination, name));
    return o;
}

} // namespace

ToolOutput PowercfgTool::run(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return invalid_parameters();
    QString command = arguments.first().toLower();
    if (!command.startsWith(u'/') && !command.startsWith(u'-'))
        return invalid_parameters();
    command.remove(0, 1);
    const QStringList options = arguments.mid(1);
    if (command == QLatin1String("list") || command == QLatin1String("l"))
        return list();
    if (command == QLatin1String("getactivescheme"))
        return active_scheme();
    if (command == QLatin1String("setactive") || command == QLatin1String("s"))
        return set_active(options);
    if (command == QLatin1String("duplicatescheme"))
        return duplicate(options);
    return invalid_parameters();
}
