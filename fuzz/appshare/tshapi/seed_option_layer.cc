// Writes the seed corpus of fuzz_option_layer: a group that opens, queues
// two PDUs with a missing dependency and closes, then the delivery.
#include <cstdio>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_session_records.h"

namespace {

// Builds one input of six entries in memory and writes it as a single file. Option makes an
// entry's option record, Packet makes its packet run, and Add joins the two behind their lengths,
// in the layout the fuzz target splits again. Numbers go out low byte first, as the target reads
// the run length.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

template <class R>
std::vector<uint8_t> Packet(const R& record, size_t variable) {
  std::vector<uint8_t> out(TSDataPacket::kSize + R::kSize + variable, 0x11);
  TSDataPacket header;
  header.type = R::kType;
  // The length counts the header, the record and the variable part together.
  header.length = uint32_t(out.size());
  TSMemArchive archive(out.data(), uint32_t(out.size()));
  header.SerializeTo(archive);
  record.SerializeTo(archive);
  return out;
}

void Add(std::vector<uint8_t>& input, const std::vector<uint8_t>& option, const std::vector<uint8_t>& run) {
  // The option's length has one byte: type 0 takes 8 bytes plus 6 per dependency, so at most 41
  // dependencies (254 bytes) fit.
  input.push_back(uint8_t(option.size()));
  Put16(input, uint16_t(run.size()));
  input.insert(input.end(), option.begin(), option.end());
  input.insert(input.end(), run.begin(), run.end());
}

std::vector<uint8_t> Option(uint32_t pduId, uint16_t type, std::vector<std::pair<uint32_t, uint16_t>> deps = {}) {
  std::vector<uint8_t> o;
  Put32(o, pduId);
  Put16(o, type);
  if (type == 5) {
    Put16(o, 0);
    // For the opening entry with id 7 this writes 9, the id of the second queued packet in main.
    Put32(o, pduId + 2);
  } else if (type == 0) {
    Put16(o, uint16_t(deps.size()));
    for (auto [c, i] : deps) {
      Put32(o, c);
      Put16(o, i);
    }
    if (o.size() < 14) o.resize(14, 0);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  TSPointerMovePDU move;
  // The target sets its context's remote asceId to 4, so the records here carry the same value.
  move.asceId = 4;
  TSNewCacheBitmapOrder bitmap;
  bitmap.asceId = 4;
  bitmap.cacheIndex = 3;
  bitmap.pduId = 100;
  bitmap.cacheId = 5;
  bitmap.width = bitmap.height = 1;
  bitmap.bitsPerPixel = 32;
  bitmap.dataSize = 4;
  std::vector<uint8_t> input;
  Add(input, Option(7, 5), Packet(move, 0));
  Add(input, Option(8, 0, {{100, 3}}), Packet(move, 0));
  // The bitmap added next carries pduId 100 and cacheIndex 3, which matches the first pair; no
  // packet in this input carries 101, so the second pair stays unmatched.
  Add(input, Option(9, 0, {{100, 3}, {101, 4}}), Packet(move, 0));
  Add(input, Option(100, 4), Packet(bitmap, 4));
  Add(input, Option(10, 2), Packet(move, 0));
  Add(input, Option(11, 6), Packet(move, 0));
  FILE* f = std::fopen((std::string(argv[1]) + "/group").c_str(), "wb");
  if (f == nullptr) return 1;
  const bool ok = std::fwrite(input.data(), 1, input.size(), f) == input.size();
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
