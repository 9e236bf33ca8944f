// Writes the seed corpus of the stored-record splitter: runs of raw and
// cache records our record classes write, behind the byte that picks the
// kind.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto save = [&](const std::string& name, uint8_t kind, const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> bytes = {kind};
    for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  const uint8_t payload[] = {'v', 'o', 'i', 'c', 'e'};
  CPSESendRawPDU a, b;
  a.Set(0, 1000, 0x40, payload);
  b.Set(7, 1020, 0, std::span(payload, 2));
  save("raw-two", 0, {QVXPduToBytes(a), QVXPduToBytes(b)});
  CPSESendCachePDU c;
  c.Set(99, 12, 0, payload);
  save("cache-one", 1, {QVXPduToBytes(c)});
  return 0;
}
