// Seeds for the video controller target from the channel's own record
// writers: index records of each version, the user record, media packets
// with their header extension and the two command records.
#include <cstdio>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Le32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

void Entry(Bytes& out, uint8_t pick, CQVXPduObject& record) {
  const Bytes r = QVXPduToBytes(record);
  out.push_back(pick);
  out.push_back(uint8_t(r.size()));
  out.push_back(uint8_t(r.size() >> 8));
  out.insert(out.end(), r.begin(), r.end());
}

// No data follows, so the sizes are fixed: 23 for the whole item and 23 - 14 = 9 from byte 14 on.
Bytes Index(uint8_t version, uint32_t time, uint32_t offset) {
  Bytes item(23, 0);
  Le32(item, 0, 23);
  Le32(item, 4, offset);
  Le32(item, 10, time);
  Le32(item, 14, 9);
  item[18] = version;
  return item;
}

// 0x90 sets the RTP extension bit, so after the 12-byte header comes a four-byte extension head
// whose length of 1 announces one 32-bit word, starting with e0 and e1; the last six bytes are the
// payload.
Bytes Packet(uint16_t seq, uint32_t ssrc, uint8_t e0, uint8_t e1) {
  return {0x90, 0xe0, uint8_t(seq >> 8), uint8_t(seq), 0, 0, uint8_t(seq >> 8), uint8_t(seq), uint8_t(ssrc >> 24),
          uint8_t(ssrc >> 16), uint8_t(ssrc >> 8), uint8_t(ssrc), 0, 0, 0, 1, e0, e1, 0, 1, 0, 0, 0, 1, 0x65, 0x88};
}

void Save(const std::string& dir, const char* name, const Bytes& b) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

Bytes Session(uint8_t version) {
  Bytes out;
  CPSESendUserPDU user;
  user.SetTimes(1, 0, 60000, 0, 0);
  Entry(out, 0x01, user);
  CPSESendInitPDU index;
  // Both items travel in one record, 46 bytes end to end, and pick 0x80 has the target request
  // data after it.
  Bytes items = Index(version, 0, 72);
  const Bytes more = Index(version, 2000, 600);
  items.insert(items.end(), more.begin(), more.end());
  index.Set(21, 1000, false, items);
  Entry(out, 0x80, index);
  for (uint16_t seq = 1; seq <= 3; ++seq) {
    CPSESendRawPDU raw;
    // The first packet alone carries 0x40 in e1; the times are 33, 66 and 99.
    raw.Set(0, seq * 33u, 0x40, Packet(seq, 0x1234, 0x04, seq == 1 ? 0x43 : 0x03));
    // Pick 0x06 sends the middle packet under sub id 2001, the others go under 2003.
    Entry(out, seq == 2 ? 0x06 : 0x02, raw);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Save(dir, "before_t27", Session(0x10));
  Save(dir, "t27", Session(0x20));
  Save(dir, "svc", Session(0x30));
  Save(dir, "svc2_jump", Session(0x40));
  // This seed has no user or index record, so the commands reach a controller that has been given
  // neither.
  Bytes commands;
  CPSESendRawPDU mode;
  mode.Set(0, 0, 0, Bytes{17});
  Entry(commands, 0x02, mode);
  CPSESendRawPDU version;
  version.Set(0, 0, 0, Bytes{34, 0, 0, 0, 21, 0, 0, 0, 2});
  // 0x52 keeps kind 1004 and adds play command 5, issued after the record is delivered.
  Entry(commands, 0x52, version);
  Save(dir, "commands", commands);
  return 0;
}
