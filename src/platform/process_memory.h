#pragma once

namespace platform {

/// Settles how this process holds its memory. Call it first thing in main(),
/// before any thread starts or any database opens: some of it can only be set
/// then.
void prepare_process_memory();

} // namespace platform
