// The trace index as read from disk: its header check on open and the walk
// of checkExpire over whatever entries the bytes hold, in a private folder
// that goes away at exit.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "recdecode/arm/qvxarm/TraceLog.h"
#include "recdecode/arm/qvxarm/TraceSupport.h"

namespace {

int64_t FixedWall() { return 0x5F5E1000; }

const std::string& Folder() {
  // Never destroyed: the exit handler below still needs it.
  static const std::string* folder = new std::string([] {
    std::string pattern = (std::filesystem::temp_directory_path() / "trace_index_fuzz_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    set_trace_wall_clock(FixedWall);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Folder(), ignored);
    });
    return pattern;
  }());
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = Folder();
  const std::string index = folder + "/tndtrace.idx";
  CTraceIndexMgr& mgr = getTraceIndexMgr();
  mgr.reset(folder.c_str());
  FILE* f = std::fopen(index.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  mgr.checkExpire(6);
  mgr.checkExpire(0);
  mgr.close();
  return 0;
}
