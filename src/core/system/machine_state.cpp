#include "core/system/machine_state.h"

#include "platform/data_folders.h"
#include "platform/machine_health.h"

namespace machine_state {

QStringList problems_at_open()
{
    return platform::machine_problems() + platform::data_folder_notices();
}

} // namespace machine_state
