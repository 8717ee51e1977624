// The platform's services over the Service Control Manager: no tool process,
// no text to parse.

#include "platform/service_control.h"
#include "platform/windows/win32_registry.h"
#include "platform/windows/win32_services.h"

#include <QStringList>

namespace platform {

namespace {

constexpr long ErrorAccessDenied = 5;
constexpr long ErrorInvalidName = 123;
constexpr long ErrorServiceDoesNotExist = 1060;

const QStringList StartWords = {QStringLiteral("boot"), QStringLiteral("system"), QStringLiteral("auto"),
                                QStringLiteral("demand"), QStringLiteral("disabled")};

ServiceAnswer answer(const win32svc::Outcome &outcome)
{
    ServiceAnswer a;
    if (outcome.ok()) {
        a.failure = ServiceAnswer::Failure::None;
        return a;
    }
    if (outcome.code == ErrorAccessDenied)
        a.failure = ServiceAnswer::Failure::AccessDenied;
    else if (outcome.code == ErrorServiceDoesNotExist || outcome.code == ErrorInvalidName)
        a.failure = ServiceAnswer::Failure::NoSuchService;
    // "OpenService FAILED 5: Access is denied.", as sc words its failures.
    a.text = QStringLiteral("%1 FAILED %2: %3")
                 .arg(QString::fromLatin1(outcome.step))
                 .arg(outcome.code)
                 .arg(QString::fromStdWString(win32reg::error_text(outcome.code)));
    return a;
}

} // namespace

ServiceAnswer query_service_start(const QString &service)
{
    win32svc::StartType start;
    ServiceAnswer a = answer(win32svc::query_start(service.toStdWString(), start));
    if (!a.ok())
        return a;
    if (start.start >= quint32(StartWords.size())) {
        a.failure = ServiceAnswer::Failure::Other;
        a.text = QStringLiteral("QueryServiceConfig gave the unknown start type %1").arg(start.start);
        return a;
    }
    a.start = start.start == 2 && start.delayed ? QStringLiteral("delayed-auto") : StartWords[int(start.start)];
    return a;
}

ServiceAnswer set_service_start(const QString &service, const QString &start)
{
    const QString word = start.trimmed().toLower();
    win32svc::StartType wanted;
    if (word == QLatin1String("delayed-auto")) {
        wanted = {2, true};
    } else if (StartWords.contains(word)) {
        wanted = {quint32(StartWords.indexOf(word)), false};
    } else {
        ServiceAnswer a;
        a.text = QStringLiteral("'%1' is not a start type").arg(start);
        return a;
    }
    return answer(win32svc::change_start(service.toStdWString(), wanted));
}

ServiceAnswer run_service(const QString &service, bool running)
{
    return answer(win32svc::control(service.toStdWString(), running));
}

} // namespace platform
