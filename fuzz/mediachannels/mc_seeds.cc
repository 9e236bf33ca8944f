// Seeds for the media channels' fuzz targets, from our own writers; the
// target is told by the corpus folder's name.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened is skipped and main still returns 0, so the folder must already
// exist: fopen does not create it.
void Save(const std::string& dir, const char* name, const Bytes& b) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// Writes over four existing bytes, low byte first, so b must already reach at + 4; 1072 is stored
// as hex 30 04 00 00.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// One index item: header, first block (or an empty first block and the
// data as the second block).
Bytes Item(uint32_t time, uint32_t offset, uint8_t type, const Bytes& data, bool second) {
  Bytes item(23, 0);
  if (second) {
    item.resize(27, 0);
    Put32(item, 23, uint32_t(data.size()));
  } else {
    Put32(item, 19, uint32_t(data.size()));
  }
  item.insert(item.end(), data.begin(), data.end());
  // The sizes go in after the data because they count it: the 17-byte key in the first form gives
  // 23 + 17 = 40 at byte 0 and 40 - 14 = 26 at byte 14.
  Put32(item, 0, uint32_t(item.size()));
  Put32(item, 4, offset);
  Put32(item, 10, time);
  Put32(item, 14, uint32_t(item.size() - 14));
  item[18] = type;
  return item;
}

Bytes Payload(uint8_t key_type, uint8_t user_type, bool second) {
  const Bytes key = {1, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 7, 0, 0, 0, 9, 0, 2, 0xAA, 0xBB};
  const Bytes user = {0, 0, 0, 0x65, 0, 0, 0, 2, 0, 0, 0, 3, 'B', 'o', 'b', 0, 0, 0, 0};
  Bytes p;
  // The index target appends the payload in two halves: in the first form 40 + 42 + 3 * 23 = 151
  // bytes split at 75, inside the second item. In the second form each item is four bytes longer.
  for (const Bytes& i : {Item(0, 72, key_type, key, second), Item(0, 72, user_type, user, second),
                         Item(1000, 72, 0x10, {}, second), Item(3000, 1072, 0x10, {}, second),
                         Item(5000, 2072, 0x10, {}, second)}) {
    p.insert(p.end(), i.begin(), i.end());
  }
  return p;
}

Bytes Wav() {
  Bytes h = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 7, 0, 1, 0,
             0x40, 0x1f, 0, 0, 0x40, 0x1f, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 0x80, 0x38, 1, 0};
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // The match is on the whole path, so a parent folder with this name also selects the records.
  if (dir.find("mc_records") != std::string::npos) {
    const tagReqFileInfo files[2] = {{1000, 72, 0}, {2000, 72, 500}};
    CRequestPSERawPDU request;
    request.SetRequestInfo(20, 2, files);
    Save(dir, "request", QVXPduToBytes(request));
    CPSESendSAInfoPDU info;
    info.Set(0, Bytes{0, 0, 0, 0, 0x10, 0x27, 0, 0});
    Save(dir, "sessions", QVXPduToBytes(info));
    CPSESendASPPDU asp;
    asp.Set(1, 2, 3, 4, Bytes{1}, Bytes{2, 3});
    Save(dir, "asp", QVXPduToBytes(asp));
    return 0;
  }
  Save(dir, "audio", Payload(0x13, 0x14, false));
  Save(dir, "video", Payload(0x22, 0x23, false));
  Save(dir, "mstream", Payload(0x21, 0x23, true));
  Save(dir, "wav", Wav());
  return 0;
}
