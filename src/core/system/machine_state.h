#pragma once

#include <QStringList>

/// The health of the machine's own state as the platform found it at start.
namespace machine_state {

/// Plain sentences for the user, each naming the file concerned (a damaged
/// simulated machine, or a data folder others than Administrators could
/// change, moved aside and made anew); empty when all is well.
QStringList problems_at_open();

} // namespace machine_state
