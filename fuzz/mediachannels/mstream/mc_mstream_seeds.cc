// Seeds for the media-stream controller target from the channel's own
// record writers: a user record, index records of both versions with
// payload types and picture sizes, audio and video packets, and pause and
// resume commands.
#include <cstdio>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Le32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Appends the low n bytes, high byte first, where Le32 overwrites bytes in place: Be(b, 640, 2)
// adds hex 02 80.
void Be(Bytes& b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

// Two length bytes hold at most 65535; a longer record would have its length cut, and the target
// would take its tail for further entries.
void Entry(Bytes& out, uint8_t pick, CQVXPduObject& record) {
  const Bytes r = QVXPduToBytes(record);
  out.push_back(pick);
  out.push_back(uint8_t(r.size()));
  out.push_back(uint8_t(r.size() >> 8));
  out.insert(out.end(), r.begin(), r.end());
}

// The four bytes at 19 stay zero and the data length goes to 23, so the fixed part is 27 bytes;
// with four bytes of data, byte 0 gets 31 and byte 14 gets 17.
Bytes Item(uint8_t type, uint32_t time, uint32_t offset, const Bytes& data = {}) {
  Bytes item(27, 0);
  Le32(item, 23, uint32_t(data.size()));
  item.insert(item.end(), data.begin(), data.end());
  Le32(item, 0, uint32_t(item.size()));
  Le32(item, 4, offset);
  Le32(item, 10, time);
  Le32(item, 14, uint32_t(item.size() - 14));
  item[18] = type;
  return item;
}

// The timestamp repeats the sequence number; 12 header bytes and 40 of payload make 52.
Bytes Rtp(uint8_t type, uint32_t ssrc, uint16_t seq) {
  Bytes p = {0x80, type, uint8_t(seq >> 8), uint8_t(seq), 0, 0, uint8_t(seq >> 8), uint8_t(seq)};
  Be(p, ssrc, 4);
  for (int i = 0; i < 40; ++i) p.push_back(uint8_t(i * 7));
  return p;
}

// One layout serves both commands, told apart by status: 1 for pause, 0 for resume. The embedded
// packet follows its own length, giving 1 + 36 + 4 + 52 + 4 = 97 bytes.
Bytes Pause(uint32_t ssrc, uint32_t status) {
  Bytes b = {85};
  for (uint32_t v : {7u, 0u, 7u, ssrc, 0u, 0u, 1000u, 0u, status}) Be(b, v, 4);
  const Bytes picture = Rtp(98, ssrc, 1);
  Be(b, uint32_t(picture.size()), 4);
  b.insert(b.end(), picture.begin(), picture.end());
  Be(b, 640, 2);
  Be(b, 360, 2);
  return b;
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
  user.SetTimes(0, 0, 60000, 0, 0);
  Entry(out, 1, user);
  Bytes size;
  Be(size, 7, 4);
  Be(size, 0x11223344, 4);
  Be(size, 1, 2);
  Be(size, 640, 2);
  Be(size, 360, 2);
  Bytes payload;
  for (const Bytes& i : {Item(uint8_t(version | 3), 0, 72, {9, 108, 98, 111}), Item(uint8_t(version | 4), 0, 72, size),
                         Item(version, 1000, 72), Item(version, 2000, 1072)}) {
    payload.insert(payload.end(), i.begin(), i.end());
  }
  CPSESendInitPDU index;
  index.Set(51, 1000, false, payload);
  Entry(out, 0x80, index);
  for (uint16_t s = 1; s <= 6; ++s) {
    CPSESendRawPDU raw;
    raw.Set(0, s * 30u, 0x40, Rtp(s % 2 == 0 ? 9 : 98, 0x11223344, s));
    // The first packet goes under sub id 2003; pick 0x0e sends the others with sub id 0, still as
    // kind 1004.
    Entry(out, s == 1 ? 2 : 2 | 0x0c, raw);
  }
  CPSESendRawPDU pause;
  pause.Set(0, 300, 0, Pause(0x11223344, 1));
  Entry(out, 0x0e, pause);
  CPSESendRawPDU resume;
  resume.Set(0, 400, 0, Pause(0x11223344, 0));
  // 0x5e is 0x0e with 5 in bits 4-6, so the target issues play command 5 right after this record.
  Entry(out, 0x5e, resume);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Save(dir, "version16", Session(0x10));
  Save(dir, "version32", Session(0x20));
  return 0;
}
