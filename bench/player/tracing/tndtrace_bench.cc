// Trace records per second into the trace file, from one thread and from
// eight at once (all through the one lock). Goal: 200,000 records/s from
// one thread. Beside it, a raw write(2) of as many bytes as one record
// adds to the file, in the same folder: the floor of any record.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "player/tracing/tndtrace.h"

namespace tndtrace {
namespace {

std::string g_folder;

int Trace(int level, const char* module, const char* format, ...) __attribute__((format(printf, 3, 4)));
int Trace(int level, const char* module, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = TNDTRACE(level, module, nullptr, format, args);
  va_end(args);
  return result;
}

// One trace file per run, in a scratch folder removed afterwards.
void StartTraceFile(const benchmark::State&) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/tndtrace-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_folder = pattern + "/";
  ResetForTesting();
  Settings settings;
  settings.folder = g_folder;
  settings.tracer_name = "";
  settings.announce = false;
  Load(settings);
  if (CurrentTraceFilePath().empty()) std::abort();
}

void StopTraceFile(const benchmark::State&) {
  ResetForTesting();
  nftw(
      g_folder.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); },
      16, FTW_DEPTH | FTW_PHYS);
}

// A typical record: a module, a short formatted line.
void BM_TraceRecord(benchmark::State& state) {
  int64_t written = 0;
  int i = 0;
  for (auto _ : state) {
    if (Trace(2, "QVX2 Player", "ReOnlineHandler start %d, state %s", ++i, "connected") != 1) {
      state.SkipWithError("trace failed");
      break;
    }
    ++written;
  }
  state.SetItemsProcessed(written);
}
BENCHMARK(BM_TraceRecord)->Setup(StartTraceFile)->Teardown(StopTraceFile)->Threads(1)->Threads(8)->UseRealTime();

// A ready text through the raw entry, no formatting.
void BM_TraceRawRecord(benchmark::State& state) {
  int64_t written = 0;
  for (auto _ : state) {
    if (TNDTRACERAW(2, "QVX2 Player", nullptr, "ReOnlineHandler start") != 1) {
      state.SkipWithError("trace failed");
      break;
    }
    ++written;
  }
  state.SetItemsProcessed(written);
}
BENCHMARK(BM_TraceRawRecord)->Setup(StartTraceFile)->Teardown(StopTraceFile)->Threads(1)->Threads(8)->UseRealTime();

off_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// The same bytes a record costs, written with one write(2) each to a file
// opened for appending.
void BM_WriteSameBytes(benchmark::State& state) {
  const std::string trace = CurrentTraceFilePath();
  const off_t before = FileSize(trace);
  Trace(2, "QVX2 Player", "ReOnlineHandler start %d, state %s", 1, "connected");
  const off_t after = FileSize(trace);
  if (before < 0 || after <= before) {
    state.SkipWithError("the trace file did not grow");
    return;
  }
  const std::string bytes(static_cast<size_t>(after - before), 'x');
  const std::string path = g_folder + "raw-write.bin";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    state.SkipWithError("cannot open the scratch file");
    return;
  }
  int64_t written = 0;
  for (auto _ : state) {
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("write failed");
      break;
    }
    ++written;
  }
  close(fd);
  state.SetItemsProcessed(written);
  state.counters["record_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WriteSameBytes)->Setup(StartTraceFile)->Teardown(StopTraceFile)->Threads(1)->UseRealTime();

}  // namespace
}  // namespace tndtrace
