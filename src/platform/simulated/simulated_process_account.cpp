#include "platform/process_account.h"

#include "platform/simulated/simulated_machine.h"

namespace platform {

// The machine setting "account" names the signed-in account, so that tests
// can act as a second one.
QString process_account()
{
    return sim::SimulatedMachine::setting(QStringLiteral("account"), QStringLiteral("S-1-5-21-1000-1000-1000-1001"));
}

} // namespace platform
