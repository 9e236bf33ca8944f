// Configuration files from outside: the RTP settings reader and the INI
// reader of the trace settings take any text.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "rtp/platform/rtp_config.h"
#include "rtp/platform/tandor_config.h"

namespace {
// The path is made once, on the first call. mkstemp writes the unique name over the X's inside
// tmpl, so it needs a mutable string, and the descriptor is closed because the target reopens the
// file by name for each input.
std::string& FilePath() {
  static std::string path = [] {
    const char* dir = getenv("TMPDIR");
    std::string tmpl = std::string(dir != nullptr ? dir : "/tmp") + "/rtp_config_fuzz_XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd >= 0) close(fd);
    atexit([] { unlink(FilePath().c_str()); });
    return tmpl;
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  FILE* f = fopen(FilePath().c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  // Closing flushes the bytes, so the readers below, which open the file by name, see the whole
  // input.
  fclose(f);

  CRTPConfig config(FilePath().c_str());
  char out[256];
  config.getString("TraceLevel", out, "");
  if (strlen(out) > 255) abort();
  (void)config.getInt("MinRtcpInterval", 5);
  (void)config.getDouble("MaxLostRate", 0.4);
  (void)config.getBool("Enable", true);

  for (size_t cap : {size_t{1}, size_t{4}, sizeof out}) {
    FILE* in = fopen(FilePath().c_str(), "rb");
    if (in == nullptr) return 0;
    // With zeros behind the text, strlen stops at the first byte not written: at cap 4, four text
    // bytes without a terminator measure 4 and abort.
    memset(out, 0, sizeof out);
    if (read_init_file(in, "Trace", "Enable", out, cap) == 1 && strlen(out) >= cap) abort();
    fclose(in);
  }
  char small[8];
  // The fallback just fits: seven letters and a terminator fill the 8 bytes.
  get_string_from_profile("Trace", "FlushPerLines", "default", small, sizeof small,
                          FilePath().c_str());
  if (strlen(small) >= sizeof small) abort();
  (void)get_int_from_profile("trace", "enable", 0, FilePath().c_str());
  return 0;
}
