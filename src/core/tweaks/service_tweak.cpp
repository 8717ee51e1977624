#include "core/tweaks/service_tweak.h"

#include "core/journal/journal_types.h"
#include "core/logger.h"
#include "core/tweaks/service_start.h"
#include "platform/registry_backend.h"
#include "platform/service_control.h"

namespace {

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

TweakStatus ServiceTweak::get_current_state() const
{
    const QString start = current_start(service_name);
    if (start.isEmpty())
        return TweakStatus::UNKNOWN;
    if (desired_start_type == QLatin1String("disabled") && start == QLatin1String("disabled"))
        return TweakStatus::APPLIED;
    if (desired_start_type == QLatin1String("auto") && start.endsWith(QLatin1String("auto")))
        return TweakStatus::APPLIED;
    return TweakStatus::DEFAULT;
}

RawValues ServiceTweak::get_current_values() const
{
    const QString start = current_start(service_name);
    return {{QStringLiteral("service"), service_name},
            {QStringLiteral("start_type"), start.isEmpty() ? QStringLiteral("unknown") : start}};
}

TweakResult ServiceTweak::apply() const
{
    RawValues originals = get_current_values();
    const auto [ok, output] = set_confirmed(service_name, desired_start());
    // Stopped or started whatever the configuration step answered.
    take_desired_state();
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
    const auto [ok, output] = set_confirmed(service_name, start.sc_value());
    if (ok)
        return TweakResult(true, QStringLiteral("Service '%1' set back to %2.").arg(service_name, start.label()));
    return TweakResult(false, QStringLiteral("Could not restore service: ") + output);
}

QString ServiceTweak::desired_start() const
{
    return sc_start_value(desired_start_type);
}

QString ServiceTweak::current_start(const QString &service_name)
{
    const platform::ServiceAnswer answer = platform::query_service_start(service_name);
    return answer.ok() ? answer.start : QString();
}

std::pair<bool, QString> ServiceTweak::set_start(const QString &service_name, const QString &start)
{
    const platform::ServiceAnswer set = platform::set_service_start(service_name, start);
    return {set.ok(), set.text};
}

std::pair<bool, QString> ServiceTweak::set_confirmed(const QString &service_name, const QString &start)
{
    const auto [accepted, answer] = set_start(service_name, start);
    if (!accepted)
        return {false, answer};
    const platform::ServiceAnswer now = platform::query_service_start(service_name);
    if (!now.ok())
        return {false, QStringLiteral("the start type could not be read back: ") + now.text};
    if (now.start != start)
        return {false, QStringLiteral("Windows did not keep the start type: it reads %1, not %2.").arg(now.start, start)};
    return {true, QString()};
}

void ServiceTweak::take_desired_state() const
{
    const bool run = desired_state != QLatin1String("stopped");
    const platform::ServiceAnswer answer = platform::run_service(service_name, run);
    if (!answer.ok())
        get_logger(QStringLiteral("ServiceTweak"))
            .info("%s of %s: %s", run ? "Start" : "Stop", service_name, answer.text);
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
    take_desired_state();
}

QString ServiceTweak::applied_message() const
{
    return QStringLiteral("Service '%1' configured successfully.").arg(service_name);
}

std::optional<ServiceSetting> ServiceTweak::service_setting() const
{
    return ServiceSetting{service_name, desired_start_type};
}
