// The player's packet-file reader on any bytes; what it accepts must write
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/aeplay/packet_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<aeplay::RecordedPacket> packets;
  if (aeplay::ReadPacketFile({data, size}, packets)) {
    const std::vector<uint8_t> again = aeplay::WritePacketFile(packets);
    if (again != std::vector<uint8_t>(data, data + size)) std::abort();
  }
  return 0;
}
