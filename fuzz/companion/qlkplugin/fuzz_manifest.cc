// The component manifest reader over any text, and the item operations
// that work on what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "companion/qlkplugin/qlk_gpc.h"
#include "outside/tndrlogger/tndr_logger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QLKGpc* gpc = new QLKGpc("fuzz");
  gpc->sections().clear();
  TNDRError error;
  gpc->parseGpcIni(std::string(reinterpret_cast<const char*>(data), size), &error);
  for (auto& [name, section] : gpc->sections()) {
    for (const auto& item : section->items()) {
      if (!QLKGpcIsPlainFileName(item->fileName()) || !QLKGpcIsSafePackName(item->packName())) __builtin_trap();
      item->getFileItemType();
      item->dylibFullName();
      QLKGpcFileItem::versionFromDylibFileName(item->fileName());
      item->verifyHash(&error);
    }
  }
  return 0;
}
