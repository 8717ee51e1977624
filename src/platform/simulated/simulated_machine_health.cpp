#include "platform/machine_health.h"

#include "platform/simulated/simulated_machine.h"

namespace platform {

QStringList machine_problems()
{
    sim::SimulatedMachine::database(); // the check runs at the first open
    return sim::SimulatedMachine::problems();
}

} // namespace platform
