// Trace file names found in the shared trace folder: any name gives 14
// digits or none, and a date or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "companion/issuereporter/log_collector.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const auto digits = getTimeStringFromLogFile(name);
  if (digits && digits->size() != 14) std::abort();
  const auto date = timestampFromLogFile(name);
  if (date && !digits) std::abort();
  return 0;
}
