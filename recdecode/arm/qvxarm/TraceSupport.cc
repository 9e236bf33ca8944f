/*
 * Supplies the trace files with a replaceable clock and a guarded way to open files, which work
 * independently of each other.
 */
#include "recdecode/arm/qvxarm/TraceSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int64_t system_wall_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

// Never null, as the setter puts the system clock in its place, so trace_wall_seconds calls it
// unchecked.
TraceWallClock g_wall_clock = system_wall_seconds;

}  // namespace

void set_trace_wall_clock(TraceWallClock clock) { g_wall_clock = clock ? clock : system_wall_seconds; }

int64_t trace_wall_seconds() { return g_wall_clock(); }

std::tm trace_local_time(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

uint32_t trace_process_id() { return static_cast<uint32_t>(getpid()); }

// The type check uses the open descriptor, not the path, so it covers the very file that will be
// used. O_TRUNC is not set and fdopen does not truncate either, even with "wb"; ftruncate does it,
// after the check. On success fclose also closes the descriptor.
FILE* trace_fopen(const std::string& path, TraceOpen how) {
  int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  const char* mode = "rb";
  bool empty = false;
  switch (how) {
    case TraceOpen::kRead: flags |= O_RDONLY; mode = "rb"; break;
    case TraceOpen::kUpdate: flags |= O_RDWR; mode = "rb+"; break;
    case TraceOpen::kCreate: flags |= O_RDWR | O_CREAT; mode = "wb+"; empty = true; break;
    case TraceOpen::kWrite: flags |= O_WRONLY | O_CREAT; mode = "wb"; empty = true; break;
    case TraceOpen::kAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; mode = "ab"; break;
  }
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Emptied only once it is known to be a regular file of ours.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (empty && ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, mode);
  if (file == nullptr) ::close(fd);
  return file;
}
