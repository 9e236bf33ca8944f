// What the decoder's trace files share: the wall clock (replaceable in
// tests), local time, the process number in their names, and the one way
// they open files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

// Seconds since 1970.
using TraceWallClock = int64_t (*)();
// Null restores the system's clock.
void set_trace_wall_clock(TraceWallClock clock);
int64_t trace_wall_seconds();
std::tm trace_local_time(int64_t seconds);

// The low word of the process number.
uint32_t trace_process_id();

enum class TraceOpen {
  kRead,      // reading only
  kUpdate,    // reading and writing an existing file
  kCreate,    // reading and writing, emptied or created
  kWrite,     // writing only, emptied or created
  kAppend,    // appending, created when missing
};
// Trace, log and index files are never opened through a symbolic link,
// must be regular files (a FIFO in their place cannot block us) and are
// created with mode 0600. Null on any failure.
FILE* trace_fopen(const std::string& path, TraceOpen how);
