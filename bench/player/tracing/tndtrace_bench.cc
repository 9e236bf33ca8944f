// Trace records per second into the trace file, from one thread and from
// eight at once (all through the one lock). Goal: 200,000 records/s from
// one thread.
#include <benchmark/benchmark.h>

#include <ftw.h>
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

}  // namespace
}  // namespace tndtrace
