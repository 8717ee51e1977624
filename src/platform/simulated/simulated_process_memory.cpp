#include "platform/process_memory.h"

#include <sqlite3.h>

#include <cstdlib> // defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

void prepare_process_memory()
{
#ifdef __GLIBC__
    // glibc gives each new thread a heap of its own, up to eight per core, and
    // keeps what a thread once touched there. The state checks run on a pool
    // of threads that mostly wait on child processes, and each thread keeps a
    // small cache of its own for small blocks anyway: one heap for all serves
    // them as fast.
    mallopt(M_ARENA_MAX, 1);
#endif

    // Every thread that touches the machine holds its own SQLite connection,
    // and each would set aside a block of page cache (about 88 KB) when it
    // opens, used or not. Pages are taken one at a time as queries need them
    // instead. Qt's SQLite driver uses this same system library, so the
    // setting covers its connections; it only takes before the first one.
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
}

} // namespace platform
