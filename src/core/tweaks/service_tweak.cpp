#include "core/tweaks/service_tweak.h"

#include "core/journal/journal_types.h"
#include "core/tweaks/service_start.h"
#include "platform/process_runner.h"
#include "platform/registry_backend.h"

namespace {

constexpr int ScLimitMs = 30000;

QString sc_start_value(const QString &desired_start_type)
{
    if (desired_start_type == QLatin1String("auto"))
        return QStringLiteral("auto");
    if (desired_start_type == QLatin1String("manual"))
        return QStringLiteral("demand");
    return QStringLiteral("disabled");
}

} // namespace

ServiceTweak::ServiceTweak(TweakMeta meta, QString service_name, QString desired_start_type, QString desired_state)
    : BaseTweak(std::move(meta))
    , service_name(std::move(service_name))
    , desired_start_type(std::move(desired_start_type))
    , desired_state(std::move(desired_state))
{
}

std::pair<bool, QString> ServiceTweak::run_sc(const QStringList &args)
{
    const platform::ProcessResult r = platform::run_tool(QStringLiteral("sc"), args, ScLimitMs);
    if (r.outcome != platform::ProcessResult::Outcome::Finished)
        return {false, r.error_text};
    const QString output = (r.output + r.error_output).trimmed();
    return {r.exit_code == 0, output.isEmpty() ? r.error_text : output};
}

TweakStatus ServiceTweak::get_current_state() const
{
    const auto [ok, output] = run_sc({QStringLiteral("qc"), service_name});
    if (!ok)
        return TweakStatus::UNKNOWN;
    const QString lower = output.toLower();
    if (desired_start_type == QLatin1String("disabled") && lower.contains(QLatin1String("disabled")))
        return TweakStatus::APPLIED;
    if (desired_start_type == QLatin1String("auto") && lower.contains(QLatin1String("auto_start")))
        return TweakStatus::APPLIED;
    return TweakStatus::DEFAULT;
}

RawValues ServiceTweak::get_current_values() const
{
    const auto [ok, output] = run_sc({QStringLiteral("qc"), service_name});
    return {{QStringLiteral("service"), service_name},
            {QStringLiteral("query"), ok ? output : QStringLiteral("unknown")}};
}

TweakResult ServiceTweak::apply() const
{
    RawValues originals = get_current_values();
    const auto [ok, output] = run_sc({QStringLiteral("config"), service_name,
                                       QStringLiteral("start=") + sc_start_value(desired_start_type)});
    // Stopped or started whatever the configuration step answered.
    run_sc({desired_state == QLatin1String("stopped") ? QStringLiteral("stop") : QStringLiteral("start"), service_name});
    if (ok) {
        return TweakResult(true, QStringLiteral("Service '%1' configured successfully.").arg(service_name), QString(),
                           meta.restart_required, std::move(originals));
    }
    return TweakResult(false, QStringLiteral("Failed to configure service: ") + output, QString(), false,
                       std::move(originals));
}

TweakResult ServiceTweak::restore(const std::optional<RawValues> &original_values) const
{
    // The start type saved from this machine first, then Windows' own, then manual.
    std::optional<ServiceStart> target;
    if (original_values)
        target = ServiceStart::from_values(*original_values);
    if (!target)
        target = ServiceStart::windows_default(service_name);
    const ServiceStart start = target.value_or(ServiceStart{});
    const auto [ok, output] = run_sc({QStringLiteral("config"), service_name, QStringLiteral("start=") + start.sc_value()});
    if (ok)
        return TweakResult(true, QStringLiteral("Service '%1' set back to %2.").arg(service_name, start.label()));
    return TweakResult(false, QStringLiteral("Could not restore service: ") + output);
}

QString ServiceTweak::start_word(const QString &query_output)
{
    for (const QString &line : query_output.split(u'\n')) {
        if (!line.contains(QLatin1String("START_TYPE")))
            continue;
        const QString upper = line.toUpper();
        if (upper.contains(QLatin1String("DELAYED")))
            return QStringLiteral("delayed-auto");
        if (upper.contains(QLatin1String("AUTO_START")))
            return QStringLiteral("auto");
        if (upper.contains(QLatin1String("DEMAND_START")))
            return QStringLiteral("demand");
        if (upper.contains(QLatin1String("DISABLED")))
            return QStringLiteral("disabled");
        if (upper.contains(QLatin1String("BOOT_START")))
            return QStringLiteral("boot");
        if (upper.contains(QLatin1String("SYSTEM_START")))
            return QStringLiteral("system");
    }
    return {};
}

QString ServiceTweak::desired_start() const
{
    return sc_start_value(desired_start_type);
}

QString ServiceTweak::current_start(const QString &service_name)
{
    const auto [ok, output] = run_sc({QStringLiteral("qc"), service_name});
    return ok ? start_word(output) : QString();
}

std::pair<bool, QString> ServiceTweak::set_start(const QString &service_name, const QString &start)
{
    return run_sc({QStringLiteral("config"), service_name, QStringLiteral("start=") + start});
}

QList<ValueKey> ServiceTweak::value_keys() const
{
    return {{ServiceHive, service_name, QStringLiteral("Start")}};
}

QList<StoredValue> ServiceTweak::target_values() const
{
    return {StoredValue::of(platform::RegSz, desired_start())};
}

RawValues ServiceTweak::value_backup(const QList<StoredValue> &, QHash<QString, quint32> *) const
{
    return get_current_values();
}

void ServiceTweak::after_values_written() const
{
    run_sc({desired_state == QLatin1String("stopped") ? QStringLiteral("stop") : QStringLiteral("start"), service_name});
}

QString ServiceTweak::applied_message() const
{
    return QStringLiteral("Service '%1' configured successfully.").arg(service_name);
}

std::optional<ServiceSetting> ServiceTweak::service_setting() const
{
    return ServiceSetting{service_name, desired_start_type};
}
