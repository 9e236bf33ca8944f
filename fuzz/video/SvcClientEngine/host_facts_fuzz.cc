// Arbitrary kernel file texts into the host-fact parsers. The input holds
// up to four texts separated by NUL bytes: meminfo, cpuinfo, a decimal
// file and a hex id file. A meminfo that parses never has more free than
// total memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "video/SvcClientEngine/vlx_host_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(4);
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      if (++part == parts.size()) break;
      continue;
    }
    parts[part].push_back(static_cast<char>(data[i]));
  }
  uint64_t total = 0, free = 0;
  if (vlx_host::ParseMeminfo(parts[0], total, free) && free > total) abort();
  unsigned int mhz = 0;
  vlx_host::ParseCpuinfoMhz(parts[1], mhz);
  uint64_t value = 0;
  vlx_host::ParseDecimal(parts[2], value);
  uint64_t user = 0, nice = 0, system = 0, idle = 0;
  vlx_host::ParseProcStat(parts[2], user, nice, system, idle);
  uint32_t id = 0;
  vlx_host::ParseHexId(parts[3], id);
  vlx_host::ArchitectureOf(parts[3]);
  return 0;
}
