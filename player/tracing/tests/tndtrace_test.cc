#include "player/tracing/tndtrace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/process_info.h"
#include "player/tracing/tests/trace_test_util.h"

namespace tndtrace {
namespace {

using testing::ListFolder;
using testing::ReadTraceFile;
using testing::TempFolder;

int Trace(int level, const char* module, const char* submodule, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int Trace(int level, const char* module, const char* submodule, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = TNDTRACE(level, module, submodule, format, args);
  va_end(args);
  return result;
}

int TraceWithoutFormat(int level, ...) {
  va_list args;
  va_start(args, level);
  const int result = TNDTRACE(level, "M", nullptr, nullptr, args);
  va_end(args);
  return result;
}

class TndTraceTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetForTesting(); }
  void TearDown() override { ResetForTesting(); }

  Settings QuietSettings(std::string tracer = "no-such-tracer-process") const {
    Settings settings;
    settings.folder = folder_.path();
    settings.tracer_name = std::move(tracer);
    settings.announce = false;
    return settings;
  }

  std::string MakeFile(const std::string& name, time_t modified) const {
    const std::string path = folder_.path() + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(fd, 0) << path;
    close(fd);
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    return path;
  }

  TempFolder folder_;
};

TEST_F(TndTraceTest, LoadCreatesPrivateFileWithHeaderOnly) {
  Load(QuietSettings());
  const std::string path = CurrentTraceFilePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.rfind(folder_.path() + "tndtra_", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".ykt");
  // tndtra_MMDDYYYY_HHMMSS.ykt
  EXPECT_EQ(path.size() - folder_.path().size(), std::string("tndtra_01312024_235959.ykt").size());

  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 48);
  EXPECT_TRUE(ReadTraceFile(path).empty());
}

TEST_F(TndTraceTest, RecordsCarryWhatTheCallerGave) {
  Load(QuietSettings());
  const time_t before = time(nullptr);
  EXPECT_EQ(Trace(2, "QVX2 Player", nullptr, "ReOnlineHandler %s", "start"), 1);
  EXPECT_EQ(TNDTRACERAW(8, nullptr, "sub", "raw text"), 1);
  EXPECT_EQ(Trace(3, "PD", nullptr, "%d-%s", 7, "x"), 1);  // any level but debug is kept
  EXPECT_EQ(MacErrorTrace("sig = %d", 11), 1);

  const std::vector<TraceRecord> records = ReadTraceFile(CurrentTraceFilePath());
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].stamp.level, 2u);
  EXPECT_EQ(records[0].module, "QVX2 Player");
  EXPECT_FALSE(records[0].submodule);
  EXPECT_EQ(records[0].text, "ReOnlineHandler start");
  EXPECT_EQ(records[0].stamp.pid, static_cast<uint32_t>(getpid()));
  EXPECT_EQ(records[0].stamp.thread_id, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pthread_self())));
  EXPECT_GE(records[0].stamp.seconds, static_cast<uint32_t>(before));
  // The bound comes from the record's own clock: time() reads a coarser
  // clock that can still show the previous second.
  timespec after{};
  clock_gettime(CLOCK_REALTIME, &after);
  EXPECT_LE(records[0].stamp.seconds, static_cast<uint32_t>(after.tv_sec));
  EXPECT_LT(records[0].stamp.milliseconds, 1000);

  EXPECT_EQ(records[1].module, "XPF_COMMON");
  EXPECT_EQ(records[1].submodule, "sub");
  EXPECT_EQ(records[1].text, "raw text");
  EXPECT_EQ(records[2].stamp.level, 3u);
  EXPECT_EQ(records[2].text, "7-x");
  EXPECT_EQ(records[3].stamp.level, 8u);
  EXPECT_EQ(records[3].module, "tndtrace");
  EXPECT_EQ(records[3].text, "sig = 11");
}

TEST_F(TndTraceTest, FormattedTextIsCutAt2047Characters) {
  Load(QuietSettings());
  const std::string long_text(3000, 'a');
  EXPECT_EQ(Trace(4, "M", nullptr, "%s", long_text.c_str()), 1);
  const std::vector<TraceRecord> records = ReadTraceFile(CurrentTraceFilePath());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, std::string(2047, 'a'));
}

TEST_F(TndTraceTest, DebugRecordsNeedTheTracerProcess) {
  Load(QuietSettings());
  EXPECT_FALSE(IsDebugMode());
  EXPECT_EQ(Trace(1, "M", nullptr, "dropped"), 0);
  EXPECT_EQ(TNDTRACERAW(1, "M", nullptr, "dropped"), 0);
  EXPECT_TRUE(ReadTraceFile(CurrentTraceFilePath()).empty());

  // This test process of this user stands in for the tracer.
  ResetForTesting();
  Load(QuietSettings(platform::process::ProcessName(getpid())));
  EXPECT_TRUE(IsDebugMode());
  EXPECT_EQ(Trace(1, "M", nullptr, "kept"), 1);
  const std::vector<TraceRecord> records = ReadTraceFile(CurrentTraceFilePath());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].stamp.level, 1u);
}

TEST_F(TndTraceTest, RefusalsWithoutFileOrFormat) {
  // Nothing loaded: no file.
  EXPECT_EQ(Trace(2, "M", nullptr, "x"), -1);
  EXPECT_EQ(TNDTRACERAW(2, "M", nullptr, "x"), -1);
  EXPECT_EQ(TNDTRACERAW(1, "M", nullptr, "x"), -1);
  EXPECT_EQ(Trace(1, "M", nullptr, "x"), 0);  // debug is refused before anything else

  Load(QuietSettings());
  EXPECT_EQ(TraceWithoutFormat(2), -3);

  // A folder that does not exist gives no file.
  ResetForTesting();
  Settings missing = QuietSettings();
  missing.folder = folder_.path() + "missing/";
  Load(missing);
  EXPECT_EQ(CurrentTraceFilePath(), "");
  EXPECT_EQ(TNDTRACERAW(2, "M", nullptr, "x"), -1);
}

TEST_F(TndTraceTest, ShortWriteClosesTheFileForGood) {
  Load(QuietSettings());
  const std::string path = CurrentTraceFilePath();
  ASSERT_EQ(TNDTRACERAW(2, "M", nullptr, "fits"), 1);  // 56 bytes: the file is at 104

  // Let the file grow by 16 more bytes only; writes past it fail with EFBIG.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 120;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int torn = TNDTRACERAW(2, "M", nullptr, "this record does not fit");
  const int after = TNDTRACERAW(2, "M", nullptr, "fits");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(torn, -2);
  EXPECT_EQ(after, -1);
  EXPECT_EQ(CurrentTraceFilePath(), "");
  EXPECT_EQ(testing::ReadBytes(path).size(), 120u);
}

TEST_F(TndTraceTest, CleanUpKeepsTheFourNewestOlderFiles) {
  const time_t now = time(nullptr);
  std::vector<std::string> older;
  for (int i = 0; i < 6; ++i) {
    // Named against their age, so the order comes from the times alone.
    older.push_back(MakeFile("tndtra_0" + std::to_string(i) + "012000_000000.ykt", now - 1000 + 100 * (5 - i)));
  }
  // Not ours to delete: other names, a folder, a link (its target is old and ours).
  MakeFile("tndtra_other.log", now - 5000);
  MakeFile("other_01012000_000000.ykt", now - 5000);
  ASSERT_EQ(mkdir((folder_.path() + "tndtra_dir.ykt").c_str(), 0700), 0);
  const std::string target = MakeFile("target", now - 9000);
  ASSERT_EQ(symlink(target.c_str(), (folder_.path() + "tndtra_link.ykt").c_str()), 0);

  const bool root = geteuid() == 0;
  if (root) {
    // Another user's file, however old, stays.
    const std::string theirs = MakeFile("tndtra_nobody.ykt", now - 9000);
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  }

  Load(QuietSettings());
  const std::string created = CurrentTraceFilePath();
  ASSERT_FALSE(created.empty());

  std::set<std::string> expected = {"tndtra_00012000_000000.ykt", "tndtra_01012000_000000.ykt",
                                    "tndtra_02012000_000000.ykt", "tndtra_03012000_000000.ykt",
                                    "tndtra_other.log",           "other_01012000_000000.ykt",
                                    "tndtra_dir.ykt",             "target",
                                    "tndtra_link.ykt",            created.substr(folder_.path().size())};
  if (root) expected.insert("tndtra_nobody.ykt");
  const std::vector<std::string> left = ListFolder(folder_.path());
  EXPECT_EQ(std::set<std::string>(left.begin(), left.end()), expected);
}

TEST_F(TndTraceTest, FewerThanFiveOlderFilesAreAllKept) {
  const time_t now = time(nullptr);
  for (int i = 0; i < 4; ++i) MakeFile("tndtra_" + std::to_string(i) + ".ykt", now - 100 * i);
  tndtra_delete_histroy_files(folder_.path());
  EXPECT_EQ(ListFolder(folder_.path()).size(), 4u);
  MakeFile("tndtra_old.ykt", now - 1000);
  tndtra_delete_histroy_files(folder_.path());
  const std::vector<std::string> left = ListFolder(folder_.path());
  EXPECT_EQ(left, (std::vector<std::string>{"tndtra_0.ykt", "tndtra_1.ykt", "tndtra_2.ykt", "tndtra_3.ykt"}));
}

TEST_F(TndTraceTest, NeverOpensAnExistingNameOrFollowsALink) {
  // Plant links under every name the next seconds could give; the bundle
  // must leave their target alone and take a numbered name of its own.
  const std::string target = MakeFile("target", time(nullptr));
  const time_t now = time(nullptr);
  for (time_t t = now - 1; t <= now + 5; ++t) {
    tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%m%d%Y_%H%M%S", &local);
    ASSERT_EQ(symlink(target.c_str(), (folder_.path() + "tndtra_" + stamp + ".ykt").c_str()), 0);
  }
  Load(QuietSettings());
  const std::string path = CurrentTraceFilePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.substr(path.size() - 6), "_1.ykt") << path;
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(testing::ReadBytes(target).size(), 0u);
}

// The open file of a running process is never deleted by another's
// clean-up, however old it looks.
TEST_F(TndTraceTest, CleanUpLeavesTheFileOfARunningProcess) {
  Load(QuietSettings());
  const std::string mine = CurrentTraceFilePath();
  ASSERT_FALSE(mine.empty());
  const time_t now = time(nullptr);
  const timespec old_times[2] = {{now - 100000, 0}, {now - 100000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, mine.c_str(), old_times, 0), 0);
  for (int i = 0; i < 5; ++i) MakeFile("tndtra_new" + std::to_string(i) + ".ykt", now - i);
  MakeFile("tndtra_stale.ykt", now - 50000);
  tndtra_delete_histroy_files(folder_.path());
  const std::vector<std::string> left = ListFolder(folder_.path());
  const std::set<std::string> expected = {"tndtra_new0.ykt", "tndtra_new1.ykt", "tndtra_new2.ykt",
                                          "tndtra_new3.ykt", mine.substr(folder_.path().size())};
  EXPECT_EQ(std::set<std::string>(left.begin(), left.end()), expected);
  ASSERT_EQ(TNDTRACERAW(2, "M", nullptr, "still here"), 1);
  EXPECT_EQ(ReadTraceFile(mine).size(), 1u);
}

// When every numbered name of the second is taken (ten players started in
// it, each holding its file), tracing goes on in a unique file with the same
// prefix and suffix.
TEST_F(TndTraceTest, AllNamedAttemptsTakenFallsBackToAUniqueName) {
  const time_t now = time(nullptr);
  std::vector<int> held;
  for (time_t t = now - 1; t <= now + 5; ++t) {
    tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%m%d%Y_%H%M%S", &local);
    const std::string base = std::string("tndtra_") + stamp;
    for (int i = 0; i < 10; ++i) {
      const std::string path = MakeFile(base + (i == 0 ? "" : "_" + std::to_string(i)) + ".ykt", now);
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
      held.push_back(fd);
    }
  }
  struct Closer {
    std::vector<int>& fds;
    ~Closer() {
      for (int fd : fds) close(fd);
    }
  } closer{held};
  Load(QuietSettings());
  const std::string path = CurrentTraceFilePath();
  ASSERT_FALSE(path.empty()) << "tracing stopped";
  const std::string name = path.substr(folder_.path().size());
  // tndtra_MMDDYYYY_HHMMSS_XXXXXX.ykt
  EXPECT_EQ(name.rfind("tndtra_", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string("tndtra_01312024_235959_abcdef.ykt").size()) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".ykt");
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(TNDTRACERAW(2, "M", nullptr, "traced"), 1);
  EXPECT_EQ(ReadTraceFile(path).size(), 1u);
}

TEST_F(TndTraceTest, ForkedChildRecordsItsOwnProcessId) {
  Load(QuietSettings());
  ASSERT_EQ(TNDTRACERAW(2, "M", nullptr, "parent"), 1);
  const pid_t child = fork();
  if (child == 0) _exit(TNDTRACERAW(2, "M", nullptr, "child") == 1 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::vector<TraceRecord> records = ReadTraceFile(CurrentTraceFilePath());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].stamp.pid, static_cast<uint32_t>(getpid()));
  EXPECT_EQ(records[1].text, "child");
  EXPECT_EQ(records[1].stamp.pid, static_cast<uint32_t>(child));
}

// Records from many threads at once must come out whole and in each
// thread's own order.
TEST_F(TndTraceTest, RecordsFromEightThreadsNeverInterleave) {
  Load(QuietSettings());
  constexpr int kThreads = 8;
  constexpr int kPerThread = 2000;
  std::vector<std::thread> threads;
  std::vector<uint32_t> thread_ids(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &thread_ids] {
      thread_ids[t] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pthread_self()));
      // Varying lengths, so a torn record would misalign everything after it.
      const std::string filler(static_cast<size_t>(t) * 37 % 300, static_cast<char>('a' + t));
      for (int i = 0; i < kPerThread; ++i) {
        EXPECT_EQ(Trace(2, "QVX2 Player", i % 2 ? "worker" : nullptr, "thread %d record %d %s", t, i,
                        filler.c_str()),
                  1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::vector<TraceRecord> records = ReadTraceFile(CurrentTraceFilePath());
  ASSERT_EQ(records.size(), static_cast<size_t>(kThreads * kPerThread));
  std::vector<int> next(kThreads, 0);
  for (const TraceRecord& record : records) {
    int t = -1, i = -1;
    char filler[400] = {};
    ASSERT_GE(sscanf(record.text.c_str(), "thread %d record %d %399s", &t, &i, filler), 2) << record.text;
    ASSERT_TRUE(t >= 0 && t < kThreads) << record.text;
    EXPECT_EQ(i, next[t]++) << "thread " << t;
    EXPECT_EQ(record.stamp.thread_id, thread_ids[t]);
    EXPECT_EQ(record.module, "QVX2 Player");
    EXPECT_EQ(record.submodule.has_value(), i % 2 == 1);
    EXPECT_EQ(std::string(filler), std::string(static_cast<size_t>(t) * 37 % 300, static_cast<char>('a' + t)));
  }
}

}  // namespace
}  // namespace tndtrace
