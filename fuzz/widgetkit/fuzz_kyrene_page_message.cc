// Page messages from any text a page may post: never a crash, and a text
// that is no JSON object gives a message of zeros without a key.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "widgetkit/popups/kyrene_embed_page_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const KyrenePageMessage m = KyrenePageMessage::initWithString(text);
  const size_t first = text.find_first_not_of(" \t\r\n");
  if ((first == std::string::npos || text[first] != '{') &&
      (m.pageAction() != 0 || m.pageResult() != 0 || m.meetingKey()))
    std::abort();
  return 0;
}
