// The progress window's settings file, as any program of the user may have
// left it: read, looked up and written back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "companion/plugwaitpane/fuzzy_window_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_plugwaitpane_settings_" + std::to_string(::getpid()) + ".plist";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  {
    FuzzyWindowConfig config(path);
    for (const char* key : {"TANDOR_ANIMATION_DELAY_TIME", "TANDOR_ANIMATION_DURATION",
                            "TANDOR_TOTAL_JOIN_MEETING_TIME", "TANDOR_TOTAL_JOIN_MEETING_COUNT", "T33_33_1_2"}) {
      if (auto o = config.objectForKey(key)) (void)o->doubleValue();
    }
    config.setObject(FuzzyConfigObject::Unsigned(2), "TANDOR_TOTAL_JOIN_MEETING_COUNT");
  }
  ::unlink(path.c_str());
  return 0;
}
