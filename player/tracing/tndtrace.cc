#include "player/tracing/tndtrace.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

#include "platform/base/process_info.h"
#include "player/tracing/nl_string.h"
#include "player/tracing/tnd_delegate.h"
#include "player/tracing/tnd_exception_handler.h"
#include "player/tracing/trace_record.h"

namespace tndtrace {
namespace {

// Everything here is constant-initialised, so records can be written from
// any static initialiser or destructor and from the crash handler.
constinit std::atomic<int> g_tndtra_fp{-1};  // the trace file's descriptor, -1 for none
constinit std::atomic<bool> g_btndtra_debugmode{false};
pthread_mutex_t g_tndtra_lock = PTHREAD_MUTEX_INITIALIZER;
constinit char g_tndtra_path[256] = {};  // guarded by g_tndtra_lock

constexpr char kFilePrefix[] = "tndtra_";
constexpr char kFileSuffix[] = ".ykt";
constexpr size_t kKeptHistory = 4;
// Names carry the second the file was made; processes started within the
// same second get a numbered name instead of sharing one file.
constexpr int kNameAttempts = 10;

static_assert(std::atomic<int>::is_always_lock_free, "the crash handler reads the descriptor");

// getpid() is a real system call and costs as much as half a record's
// write; the id is kept, and forgotten in a forked child.
constinit std::atomic<pid_t> g_tndtra_pid{0};
std::once_flag g_fork_hook_once;

void ForgetPidInChild() { g_tndtra_pid.store(0); }

uint32_t ProcessId() {
  pid_t pid = g_tndtra_pid.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = getpid();
    g_tndtra_pid.store(pid, std::memory_order_relaxed);
  }
  return static_cast<uint32_t>(pid);
}

RecordStamp Stamp(int level) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  RecordStamp stamp;
  stamp.level = static_cast<uint32_t>(level);
  stamp.pid = ProcessId();
  stamp.thread_id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pthread_self()));
  stamp.seconds = static_cast<uint32_t>(now.tv_sec);
  stamp.milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
  return stamp;
}

// One record goes out in one write; the loop only finishes what a signal
// interrupted.
bool WriteAll(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool IsTraceFileName(std::string_view name) {
  return name.size() >= sizeof kFilePrefix - 1 + sizeof kFileSuffix - 1 &&
         name.starts_with(kFilePrefix) && name.ends_with(kFileSuffix);
}

// Closes the file under the lock, so no record is half written into it.
void CloseTraceFile() {
  pthread_mutex_lock(&g_tndtra_lock);
  const int fd = g_tndtra_fp.exchange(-1);
  g_tndtra_path[0] = 0;
  pthread_mutex_unlock(&g_tndtra_lock);
  if (fd >= 0) close(fd);
}

}  // namespace

bool tndtra_is_debugmode(const std::string& tracer_name) {
  // Only the user's own tracer counts: another user's process of that name
  // must not switch on debug records.
  return !tracer_name.empty() && platform::process::IsProcessNamedRunning(tracer_name, getuid());
}

void tndtra_delete_histroy_files(const std::string& folder) {
  const int dir_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  DIR* dir = fdopendir(dir_fd);
  if (dir == nullptr) {
    close(dir_fd);
    return;
  }
  struct Entry {
    timespec modified;
    std::string name;
  };
  std::vector<Entry> found;
  const uid_t me = geteuid();
  try {
    found.reserve(8);
    while (const dirent* entry = readdir(dir)) {
      if (!IsTraceFileName(entry->d_name)) continue;
      // Only plain files of ours; links are not followed, others' files not touched.
      struct stat st {};
      if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
      found.push_back(Entry{st.st_mtim, entry->d_name});
    }
  } catch (const std::bad_alloc&) {
    // Trim what was collected.
  }
  if (found.size() > kKeptHistory) {
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
      if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
      if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
      return a.name > b.name;
    });
    for (size_t i = kKeptHistory; i < found.size(); ++i) {
      // A running process holds a lock on its own file: that one stays.
      const int fd = openat(dir_fd, found[i].name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(dir_fd, found[i].name.c_str(), 0);
      close(fd);
    }
  }
  closedir(dir);
}

int tndtra_create_tracefile(const Settings& settings, std::string* path) {
  if (settings.folder.empty()) return -1;
  tndtra_delete_histroy_files(settings.folder);

  char stamp[32];
  nlStrCpy(stamp, sizeof stamp, "00000000_000000");
  const time_t now = time(nullptr);
  tm local{};
  if (localtime_r(&now, &local) != nullptr && strftime(stamp, sizeof stamp, "%m%d%Y_%H%M%S", &local) == 0) {
    nlStrCpy(stamp, sizeof stamp, "00000000_000000");
  }

  char name[256];
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    const int n = attempt == 0
                      ? nlFormat(name, sizeof name, "%s%s%s%s", settings.folder.c_str(), kFilePrefix,
                                 stamp, kFileSuffix)
                      : nlFormat(name, sizeof name, "%s%s%s_%d%s", settings.folder.c_str(),
                                 kFilePrefix, stamp, attempt, kFileSuffix);
    // A cut name would be some other file.
    if (static_cast<size_t>(n) >= sizeof name - 1) return -1;
    // Never an existing file or a planted link: /tmp is shared.
    fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd < 0) {
    // Every numbered name of this second is taken: a unique one, same prefix
    // and suffix, so the history clean-up still sees it.
    const int n = nlFormat(name, sizeof name, "%s%s%s_XXXXXX%s", settings.folder.c_str(), kFilePrefix,
                           stamp, kFileSuffix);
    if (static_cast<size_t>(n) >= sizeof name - 1) return -1;
    fd = mkostemps(name, sizeof kFileSuffix - 1, O_APPEND | O_CLOEXEC);
    if (fd < 0) return -1;
  }
  // Held while the file is open, so another process's clean-up leaves it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    unlink(name);
    return -1;
  }

  uint8_t header[kFileHeaderSize];
  BuildFileHeader(header);
  if (!WriteAll(fd, header, sizeof header)) {
    close(fd);
    return -1;
  }
  *path = name;
  return fd;
}

void Load(const Settings& settings) {
  std::call_once(g_fork_hook_once, [] { pthread_atfork(nullptr, nullptr, &ForgetPidInChild); });
  ForgetPidInChild();
  g_btndtra_debugmode.store(tndtra_is_debugmode(settings.tracer_name));
  std::string path;
  const int fd = tndtra_create_tracefile(settings, &path);
  if (fd < 0) return;
  pthread_mutex_lock(&g_tndtra_lock);
  const int old = g_tndtra_fp.exchange(fd);
  nlStrCpy(g_tndtra_path, sizeof g_tndtra_path, path.c_str());
  pthread_mutex_unlock(&g_tndtra_lock);
  if (old >= 0) close(old);
  // Announce and arm the crash handler only for a file that is there.
  TraceInitDelegate* init = TraceInitDelegate::getInstance();
  init->setAnnounces(settings.announce);
  init->initFileName(path.c_str());
}

bool LoadFixedFile(const std::string& path, const std::string& tracer_name) {
  std::call_once(g_fork_hook_once, [] { pthread_atfork(nullptr, nullptr, &ForgetPidInChild); });
  ForgetPidInChild();
  g_btndtra_debugmode.store(tndtra_is_debugmode(tracer_name));
  if (path.empty() || path.size() >= sizeof g_tndtra_path) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  // Truncated only once it is known to be a plain file of ours.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || fchmod(fd, 0600) != 0 ||
      ftruncate(fd, 0) != 0) {
    close(fd);
    return false;
  }
  uint8_t header[kFileHeaderSize];
  BuildFileHeader(header);
  if (!WriteAll(fd, header, sizeof header)) {
    close(fd);
    return false;
  }
  pthread_mutex_lock(&g_tndtra_lock);
  const int old = g_tndtra_fp.exchange(fd);
  nlStrCpy(g_tndtra_path, sizeof g_tndtra_path, path.c_str());
  pthread_mutex_unlock(&g_tndtra_lock);
  if (old >= 0) close(old);
  return true;
}

void Close() { CloseTraceFile(); }

void ResetForTesting() {
  TndExceptionHandler::removeSignalHandler();
  TraceInitDelegate::ResetForTesting();
  CloseTraceFile();
  g_btndtra_debugmode.store(false);
}

void LockForTesting() { pthread_mutex_lock(&g_tndtra_lock); }
void UnlockForTesting() { pthread_mutex_unlock(&g_tndtra_lock); }

bool IsDebugMode() { return g_btndtra_debugmode.load(); }

std::string CurrentTraceFilePath() {
  pthread_mutex_lock(&g_tndtra_lock);
  std::string path = g_tndtra_path;
  pthread_mutex_unlock(&g_tndtra_lock);
  return path;
}

int TNDTRACERAW(int level, const char* module, const char* submodule, const char* text) {
  if (g_tndtra_fp.load(std::memory_order_acquire) < 0) return -1;
  if (level == 1 && !g_btndtra_debugmode.load(std::memory_order_relaxed)) return 0;

  uint8_t record[kMaxRecordSize];
  const size_t length = BuildRecord(record, Stamp(level), module, submodule, text);

  if (pthread_mutex_lock(&g_tndtra_lock) != 0) return -4;
  int result = -1;
  const int fd = g_tndtra_fp.load(std::memory_order_relaxed);
  if (fd >= 0) {
    if (WriteAll(fd, record, length)) {
      result = 1;
    } else {
      // A torn file stays torn: stop writing into it.
      g_tndtra_fp.store(-1);
      g_tndtra_path[0] = 0;
      close(fd);
      result = -2;
    }
  }
  pthread_mutex_unlock(&g_tndtra_lock);
  return result;
}

int TNDTRACE(int level, const char* module, const char* submodule, const char* format,
             va_list args) {
  if (format == nullptr) return -3;
  if (level == 1 && !g_btndtra_debugmode.load(std::memory_order_relaxed)) return 0;
  // Without a file the answer is known; skip the formatting.
  if (g_tndtra_fp.load(std::memory_order_acquire) < 0) return -1;
  char text[kMaxTextField];
  if (vsnprintf(text, sizeof text, format, args) < 0) text[0] = 0;
  return TNDTRACERAW(level, module, submodule, text);
}

int MacErrorTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = TNDTRACE(8, "tndtrace", nullptr, format, args);
  va_end(args);
  return result;
}

void WriteRecordFromSignalHandler(int level, const char* module, const char* text) {
  if (g_tndtra_fp.load() < 0) return;
  uint8_t record[kMaxRecordSize];
  const size_t length = BuildRecord(record, Stamp(level), module, nullptr, text);
  // The crashing thread may hold the lock itself: try once, never wait. The
  // file is opened for appending, so an unlocked record still lands whole
  // after whatever was written before it.
  const bool locked = pthread_mutex_trylock(&g_tndtra_lock) == 0;
  const int fd = g_tndtra_fp.load();
  if (fd >= 0) WriteAll(fd, record, length);
  if (locked) pthread_mutex_unlock(&g_tndtra_lock);
}

}  // namespace tndtrace
