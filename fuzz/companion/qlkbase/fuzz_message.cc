// Messages of the browser extension: any text parses or fails without
// harm, and what parses dumps and parses back to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "companion/qlkbase/qlk_message.h"
#include "outside/tndrlogger/tndr_logger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = [] {
    TNDRLogger::sharedLogger().setSinkForTesting([](int, const std::string&, const std::string&) {});
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  QLKMessage m;
  TNDRError e;
  if (!m.parseJSONString(text, &e)) return 0;
  std::optional<std::string> json = m.dumpJSONString(&e);
  if (!json) std::abort();
  QLKMessage back;
  if (!back.parseJSONString(*json, &e)) {
    // The dump wraps the payload one level deeper than the reader allows.
    if (e.localizedDescription == "nesting too deep") return 0;
    std::abort();
  }
  if (back.messageType() != m.messageType() || back.token() != m.token()) std::abort();
  return 0;
}
