#include "platform/process_memory.h"

namespace platform {

// Nothing to settle: Windows' heap serves the threads, and the journal's
// SQLite is Qt's own copy, built in.
void prepare_process_memory() {}

} // namespace platform
