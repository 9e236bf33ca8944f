// Writes the seed corpus of fuzz_share_record: share records whose packets
// come from the records' own writers, one plain and one compressed block,
// with and without an option record.
#include <cstdio>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_order_records.h"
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
  // Drawing orders into the image, a memory surface and a saved area.
  Bytes drawing;
  Append(drawing, Packet(local, 0));
  {
    TSCacheColorOrder colour;
    colour.asceId = 4;
    colour.colorIndex = 1;
    colour.color.red = 0xFF;
    Append(drawing, Packet(colour, 0));
    Bytes rect = Packet(region, 0);
    const Bytes whole = {0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01};
    Append(rect, whole);
    rect[1] = uint8_t(rect.size());
    Append(drawing, rect);
    TSCacheBrushOrder brush;
    brush.asceId = 4;
    brush.brushIndex = 1;
    brush.brush.style = 2;
    brush.brush.hatch = 3;
    Append(drawing, Packet(brush, 0));
    TSCachePenOrder pen;
    pen.asceId = 4;
    pen.penIndex = 1;
    pen.pen.width = 2;
    Append(drawing, Packet(pen, 0));
    TSIE5MemoryDCPDU surface;
    surface.asceId = 4;
    surface.applicationID = 3;
    surface.bitmapID = 1;
    surface.nAction = 1;
    surface.bitmapWidth = 64;
    surface.bitmapHeight = 48;
    surface.bitsPixel = 32;
    Append(drawing, Packet(surface, 0));
    TSOpaqueRectangleOrder fill;
    fill.asceId = 4;
    fill.x = fill.y = 5;
    fill.width = fill.height = 40;
    fill.fillColorIndex = 1;
    Append(drawing, Packet(fill, 0));
    fill.applicationId = 3;
    fill.bitmapId = 1;
    Append(drawing, Packet(fill, 0));
    TSPatternBltOrder pattern;
    pattern.asceId = 4;
    pattern.x = 50;
    pattern.width = pattern.height = 30;
    pattern.rop3 = 0xF0;
    pattern.brushIndex = 1;
    Append(drawing, Packet(pattern, 0));
    TSScreenBltOrder copy;
    copy.asceId = 4;
    copy.x = 100;
    copy.width = copy.height = 20;
    copy.rop3 = 0xCC;
    Append(drawing, Packet(copy, 0));
    TSLineOrder line;
    line.asceId = 4;
    line.endX = line.endY = 60;
    line.rop2 = 13;
    line.penIndex = 1;
    Append(drawing, Packet(line, 0));
    TSDesktopSaveOrder save;
    save.asceId = 4;
    save.saveId = 9;
    save.right = save.bottom = 16;
    Append(drawing, Packet(save, 0));
    save.action = 1;
    Append(drawing, Packet(save, 0));
    TSIE5BitBltPDU blit;
    blit.asceId = 4;
    blit.applicationId = 3;
    blit.bitmapId = 1;
    blit.width = blit.height = 32;
    blit.rop3 = 0xCC;
    Append(drawing, Packet(blit, 0));
    TSDestinationBltOrder invert;
    invert.asceId = 4;
    invert.width = invert.height = 8;
    invert.rop3 = 0x55;
    Append(drawing, Packet(invert, 0));
  }
  Bytes drawn = {0, 0, 0, 1};
  Put32(drawn, 0, false);
  Append(drawn, drawing);
  const Bytes option = {7, 0, 0, 0, 6, 0};
  bool ok = Write(folder + "/plain", 0, {}, plain);
  ok = Write(folder + "/marker", 0, {}, marker) && ok;
  ok = Write(folder + "/compressed", 0, {}, compressed) && ok;
  ok = Write(folder + "/drawing", 0, {}, drawn) && ok;
  ok = Write(folder + "/option", uint8_t(option.size()), option, plain) && ok;
  return ok ? 0 : 1;
}
