// Writes the seed corpus of fuzz_share_record: share records whose packets
// come from the records' own writers, one plain and one compressed block,
// with and without an option record.
#include <cstdio>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_session_records.h"

namespace {

using Bytes = std::vector<uint8_t>;

template <class R>
Bytes Packet(const R& record, size_t variable) {
  Bytes out(TSDataPacket::kSize + R::kSize + variable, 0x11);
  TSDataPacket header;
  header.type = R::kType;
  header.length = uint32_t(out.size());
  TSMemArchive archive(out.data(), uint32_t(out.size()));
  header.SerializeTo(archive);
  record.SerializeTo(archive);
  return out;
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void Put32(Bytes& out, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (big ? 24 - 8 * i : 8 * i)));
}

bool Write(const std::string& path, uint8_t companionLength, const Bytes& companion, const Bytes& record) {
  Bytes input{companionLength};
  Append(input, companion);
  Append(input, record);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(input.data(), 1, input.size(), f) == input.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  InitZipEngine();
  TSClearCachePDU clear;
  clear.asceId = 4;
  TSUpdateLocalInfoPDU local;
  local.asceId = 4;
  local.localInfo.desktopWidth = 640;
  local.localInfo.desktopHeight = 480;
  TSPointerMovePDU move;
  move.asceId = 4;
  move.x = 10;
  TSUpdateMonoPointerPDU shape;
  shape.asceId = 4;
  shape.width = shape.height = 16;
  TSMonoPointerPDU select;
  select.asceId = 4;
  TSUpdateRegionOrder region;
  region.asceId = 4;
  region.rectCount = 1;
  Bytes run;
  Append(run, Packet(clear, 0));
  Append(run, Packet(local, 0));
  Append(run, Packet(shape, shape.VariableSize()));
  Append(run, Packet(select, 0));
  Append(run, Packet(move, 0));
  Append(run, Packet(region, region.VariableSize()));

  Bytes plain = {0, 0, 0, 1};
  Put32(plain, 0, false);
  Append(plain, run);
  Bytes marker = {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
  Put32(marker, uint32_t(4 + run.size()), true);
  Put32(marker, 0, false);
  Append(marker, run);
  uint32_t packedLength = 0;
  auto* packed = static_cast<uint8_t*>(ZipCompress(run.data(), uint32_t(run.size()), &packedLength));
  Bytes compressed = {0, 0, 0, 1};
  Put32(compressed, uint32_t(run.size()), false);
  if (packed != nullptr) compressed.insert(compressed.end(), packed, packed + packedLength);
  TShFreeMem(packed);
  const Bytes option = {7, 0, 0, 0, 6, 0};
  bool ok = Write(folder + "/plain", 0, {}, plain);
  ok = Write(folder + "/marker", 0, {}, marker) && ok;
  ok = Write(folder + "/compressed", 0, {}, compressed) && ok;
  ok = Write(folder + "/option", uint8_t(option.size()), option, plain) && ok;
  return ok ? 0 : 1;
}
