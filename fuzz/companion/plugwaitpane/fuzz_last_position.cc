// The meeting application's last-position file, as that other program
// left it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "companion/plugwaitpane/gpc_fuzzy_window_controller.h"

// Writes the input to a file, reads it back as a window rectangle and traps if one is accepted
// without a positive width and height. The process id in the path keeps parallel runs apart.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_plugwaitpane_position_" + std::to_string(::getpid()) + ".plist";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  FuzzyWindowRect rect;
  if (ReadLastWindowRect(path, &rect) && !(rect.width > 0 && rect.height > 0)) __builtin_trap();
  ::unlink(path.c_str());
  return 0;
}
