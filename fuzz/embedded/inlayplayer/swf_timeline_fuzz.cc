// A Flash movie's bytes, as a recording or a peer hands the file, read for
// whether what it shows follows its timeline alone.
#include <cstddef>
#include <cstdint>
#include <span>

#include "embedded/inlayplayer/flash/flash_runtime_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)SwfFollowsItsTimeline(std::span<const uint8_t>(data, size));
  return 0;
}
