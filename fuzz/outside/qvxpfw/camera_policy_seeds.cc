// Writes the seed corpus of the camera policy target: a camera packet (an
// RTP header in a raw record with the media packet flag) and a camera
// index of key frame entries with a user item among them, behind the byte
// that picks the kind.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"

namespace {

std::vector<uint8_t> Item(uint32_t time, uint8_t event, std::vector<uint8_t> extra) {
  const uint32_t length = static_cast<uint32_t>(23 + extra.size());
  std::vector<uint8_t> item;
  for (uint32_t v : {length, 72u}) {
    for (int i = 0; i < 4; ++i) item.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  item.insert(item.end(), {0, 0});  // flag
  for (uint32_t v : {time, 9u}) {
    for (int i = 0; i < 4; ++i) item.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  item.push_back(event);
  item.insert(item.end(), 4, 0);
  item.insert(item.end(), extra.begin(), extra.end());
  return item;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto save = [&](const std::string& name, uint8_t kind, const std::vector<uint8_t>& record) {
    std::vector<uint8_t> bytes = {kind};
    bytes.insert(bytes.end(), record.begin(), record.end());
    std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  const uint8_t rtp[] = {0x80, 0x60, 0x00, 0x01, 0x00, 0x00, 0x0B, 0xB8, 0xAA, 0xAA, 0xAA, 0xAA, 0x65, 0x88};
  CPSESendRawPDU packet;
  packet.Set(0, 1000, 0x40, rtp);
  save("camera-packet", 0, QVXPduToBytes(packet));
  std::vector<uint8_t> index;
  for (const auto& item : {Item(0, 0x40, {}), Item(100, 0x43, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE}), Item(300, 0x40, {})}) {
    index.insert(index.end(), item.begin(), item.end());
  }
  CPSESendInitPDU init;
  init.Set(0, 0, true, index);
  save("camera-index", 1, QVXPduToBytes(init));
  return 0;
}
