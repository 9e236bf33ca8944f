// Writes the seed corpus of fuzz_share_record: share records whose packets
// come from the records' own writers, one plain and one compressed block,
// with and without an option record.
#include <algorithm>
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

// Lays out one packet as header, fixed record, then variable bytes of filler. The writers fill
// only the first two parts, so a caller that wants real text, points or rectangles must patch the
// tail of the returned buffer.
template <class R>
Bytes Packet(const R& record, size_t variable) {
  Bytes out(TSDataPacket::kSize + R::kSize + variable, 0x11);
  TSDataPacket header;
  header.type = R::kType;
  // The length counts the whole packet, header included, so bytes appended after this call are not
  // in it.
  header.length = uint32_t(out.size());
  TSMemArchive archive(out.data(), uint32_t(out.size()));
  header.SerializeTo(archive);
  // Both calls write through one archive, so their order is the packet's layout: header first,
  // record after it.
  record.SerializeTo(archive);
  return out;
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
// Appends the four bytes of v in the chosen order: 0x01020304 gives 01 02 03 04 when big is true
// and 04 03 02 01 when it is false.
void Put32(Bytes& out, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (big ? 24 - 8 * i : 8 * i)));
}

// Writes one input in the layout fuzz_share_record splits: a length byte, the companion, the
// record. companionLength must equal companion.size() and stay at most 32, because the target
// takes the byte modulo 33; otherwise the record would start at the wrong place.
bool Write(const std::string& path, uint8_t companionLength, const Bytes& companion, const Bytes& record) {
  Bytes input{companionLength};
  Append(input, companion);
  Append(input, record);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(input.data(), 1, input.size(), f) == input.size();
  // fclose stands to the left of the && so that the file is closed even after a short write.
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
  // The one rectangle of this region keeps Packet's 0x11 filler; the drawing seed below builds a
  // real one.
  Append(run, Packet(region, region.VariableSize()));

  // Four fixed bytes, then a little-endian word that is zero here and holds the unpacked size in
  // the compressed seed, then the packets themselves.
  Bytes plain = {0, 0, 0, 1};
  Put32(plain, 0, false);
  Append(plain, run);
  Bytes marker = {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
  // The big-endian count covers what follows it: 4 bytes for the zero word plus the packets.
  Put32(marker, uint32_t(4 + run.size()), true);
  Put32(marker, 0, false);
  Append(marker, run);
  uint32_t packedLength = 0;
  auto* packed = static_cast<uint8_t*>(ZipCompress(run.data(), uint32_t(run.size()), &packedLength));
  Bytes compressed = {0, 0, 0, 1};
  Put32(compressed, uint32_t(run.size()), false);
  // If compression returns null, the seed is still written but ends after its eight leading bytes.
  // The packed bytes are copied here because the buffer is freed on the next line.
  if (packed != nullptr) compressed.insert(compressed.end(), packed, packed + packedLength);
  TShFreeMem(packed);
  // Drawing orders into the image, a memory surface and a saved area.
  Bytes drawing;
  // Order matters from here on: the desktop size, then colour 1, brush 1, pen 1 and the memory
  // surface, each ahead of the orders that refer to it by index.
  Append(drawing, Packet(local, 0));
  {
    TSCacheColorOrder colour;
    colour.asceId = 4;
    colour.colorIndex = 1;
    colour.color.red = 0xFF;
    Append(drawing, Packet(colour, 0));
    // Filler would make every 16-bit value 0x1111, or 4369, far outside the 640 x 480 desktop. The
    // record is therefore built without its variable part, and the rectangle is appended by hand.
    Bytes rect = Packet(region, 0);
    // Little-endian 16-bit values 0, 0, 640, 480: 80 02 is 0x0280 and E0 01 is 0x01E0.
    const Bytes whole = {0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01};
    Append(rect, whole);
    // Packet stored the length before the eight rectangle bytes were added. Rewriting this one
    // byte is enough only while the whole packet stays under 256 bytes.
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
    // The pair 3 and 1 names this surface; later orders repeat it to draw here, and leave it at
    // zero for the screen.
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
    // The same rectangle again, now on the memory surface. It ends at 5 + 40 = 45 both ways,
    // inside the surface's 64 x 48.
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
    // Same id and rectangle as the record before, with only the action changed, so this one meets
    // an id the first has already introduced.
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
  // Text, cached bitmaps, paths, pies, frames, rectangles and three-way
  // copies, each onto the screen and onto the memory surface.
  Bytes shapes;
  {
    TSUpdateFontFaceNamePDU face;
    face.asceId = 4;
    face.index = 1;
    face.count = 4;
    Bytes faceBytes = Packet(face, face.VariableSize());
    const char* const name = "Sans";
    for (int i = 0; i < 4; ++i) {
      // The name fills the last 8 bytes as 16-bit characters, low byte first: 'S' goes to size - 8
      // and its zero to size - 7, and the final 's' to size - 2.
      faceBytes[faceBytes.size() - 8 + 2 * i] = uint8_t(name[i]);
      faceBytes[faceBytes.size() - 7 + 2 * i] = 0;
    }
    Append(shapes, faceBytes);
    TSUpdateFontPDU font;
    font.asceId = 4;
    font.fontIndex = 1;
    font.faceNameIndex = 1;
    // Matches the count of the face name record, which has to come before this one.
    font.faceNameLength = 4;
    font.height = 12;
    font.weight = 400;
    Append(shapes, Packet(font, 0));
    TSUpdateStringPDU text;
    text.asceId = 4;
    text.index = 1;
    text.count = 5;
    Bytes textBytes = Packet(text, text.VariableSize());
    for (int i = 0; i < 5; ++i) {
      // Five 16-bit characters, 'a' to 'e', take the last 10 bytes.
      textBytes[textBytes.size() - 10 + 2 * i] = uint8_t('a' + i);
      textBytes[textBytes.size() - 9 + 2 * i] = 0;
    }
    Append(shapes, textBytes);
    TSUpdateDeltaXPDU advances;
    advances.asceId = 4;
    advances.index = 1;
    advances.count = 5;
    Append(shapes, Packet(advances, advances.VariableSize()));  // 0x1111 each
    TSNewCacheBitmapOrder bitmap;
    bitmap.asceId = 4;
    bitmap.cacheIndex = 2;
    bitmap.pduId = 7;
    bitmap.cacheId = 1;
    bitmap.width = bitmap.height = 8;
    bitmap.bitsPerPixel = 24;
    // Eight rows of 8 x 3 = 24 bytes, 192 in all; 24 is already a multiple of four, so rows need
    // no padding.
    bitmap.dataSize = 8 * 24;
    Append(shapes, Packet(bitmap, bitmap.VariableSize()));
    // The three-way copy reads the older bitmap cache.
    TSCacheBitmapOrder cached;
    cached.asceId = 4;
    cached.cacheId = 1;
    cached.cacheIndex = 2;
    cached.width = cached.height = 8;
    cached.bitsPerPixel = 24;
    cached.dataSize = 8 * 24;
    Append(shapes, Packet(cached, cached.VariableSize()));
    // Application 0 goes with bitmap 0 for the screen, and 3 with 1 for the surface that the
    // drawing packets create.
    for (uint16_t surfaceApp : {uint16_t(0), uint16_t(3)}) {
      const uint16_t surfaceBitmap = surfaceApp ? 1 : 0;
      TSExtTextOrder ext;
      ext.asceId = 4;
      ext.applicationId = surfaceApp;
      ext.bitmapId = surfaceBitmap;
      ext.x = ext.y = 10;
      ext.foreColorIndex = 1;
      ext.fontIndex = 1;
      ext.textRect = {};
      ext.textRect.right = 80;
      ext.textRect.bottom = 20;
      ext.numOfChars = 5;
      ext.stringIndex = 1;
      ext.deltaXIndex = 1;
      Append(shapes, Packet(ext, 0));
      // The first copy carries a deltaXIndex without the option bit; this one sets the bit.
      ext.textOptions = TSExtTextOrder::kDeltaXOption | 4;
      Append(shapes, Packet(ext, 0));
      TSTextOrder plainText;
      plainText.asceId = 4;
      plainText.applicationId = surfaceApp;
      plainText.bitmapId = surfaceBitmap;
      plainText.startX = 5;
      plainText.startY = 30;
      plainText.fontIndex = 1;
      plainText.numOfChars = 5;
      plainText.stringIndex = 1;
      Append(shapes, Packet(plainText, 0));
      TSNewMemoryBltOrder blt;
      blt.asceId = 4;
      blt.applicationId = surfaceApp;
      blt.bitmapId = surfaceBitmap;
      blt.cacheId = 1;
      blt.cacheIndex = 2;
      // cacheId, cacheIndex and pduId must all repeat those of the new-cache bitmap above.
      blt.pduId = 7;
      blt.x = blt.y = 20;
      blt.width = blt.height = 8;
      blt.rop3 = 0xCC;
      Append(shapes, Packet(blt, 0));
      for (int8_t action : {int8_t(0), int8_t(1), int8_t(2), int8_t(3)}) {
        TSPathOrder path;
        path.asceId = 4;
        path.applicationId = surfaceApp;
        path.bitmapId = surfaceBitmap;
        path.pathAction = action;
        path.rop2 = 13;
        path.penIndex = 1;
        path.brushIndex = 1;
        path.pointCount = 5;
        Bytes pathBytes = Packet(path, path.VariableSize());
        const int16_t xy[5][2] = {{10, 10}, {50, 12}, {45, 40}, {12, 35}, {10, 10}};
        const uint8_t types[5] = {6, 2, 4, 4, 3};  // move, line, two Bezier points, line and close
        // The tail is 5 points of 4 bytes, then 5 type bytes, 25 in all. All coordinates come
        // before the first type.
        size_t at = pathBytes.size() - 25;
        for (const auto& pt : xy) {
          for (int16_t v : pt) {
            pathBytes[at++] = uint8_t(v);
            pathBytes[at++] = uint8_t(uint16_t(v) >> 8);
          }
        }
        for (uint8_t t : types) pathBytes[at++] = t;
        Append(shapes, pathBytes);
      }
      {
        // A line corner to corner of the coordinate range: its pen once took
        // seconds to gather.
        TSPathOrder path;
        path.asceId = 4;
        path.applicationId = surfaceApp;
        path.bitmapId = surfaceBitmap;
        path.pathAction = 1;
        path.rop2 = 13;
        path.penIndex = 1;
        path.brushIndex = 1;
        path.pointCount = 2;
        Bytes pathBytes = Packet(path, path.VariableSize());
        // Two points and two types: 00 80 is -32768 and FF 7F is 32767, so the line spans 65535 in
        // each direction.
        const uint8_t tail[10] = {0x00, 0x80, 0x00, 0x80, 0xFF, 0x7F, 0xFF, 0x7F, 6, 2};
        std::copy(tail, tail + 10, pathBytes.end() - 10);
        Append(shapes, pathBytes);
      }
      for (uint8_t kind : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        TSPieOrder pie;
        pie.asceId = 4;
        pie.applicationId = surfaceApp;
        pie.bitmapId = surfaceBitmap;
        pie.pieKind = kind;
        pie.boundRect.left = 60;
        pie.boundRect.top = 10;
        pie.boundRect.right = 120;
        pie.boundRect.bottom = 60;
        pie.firstRadial = {};
        // The bounds have their centre at (90, 35). This radial ends at the middle of the right
        // edge and the second at the middle of the top edge, so they meet at a right angle.
        pie.firstRadial.x = 120;
        pie.firstRadial.y = 35;
        pie.secondRadial.x = 90;
        pie.secondRadial.y = 10;
        pie.rop2 = 13;
        pie.penIndex = 1;
        pie.brushIndex = 1;
        Append(shapes, Packet(pie, 0));
      }
      TSFrameOrder frame;
      frame.asceId = 4;
      frame.applicationId = surfaceApp;
      frame.bitmapId = surfaceBitmap;
      frame.frameWidth = frame.frameHeight = 2;
      frame.rop3 = 0xF0;
      frame.brushIndex = 1;
      Append(shapes, Packet(frame, 0));
      TSRectangleOrder box;
      box.asceId = 4;
      box.applicationId = surfaceApp;
      box.bitmapId = surfaceBitmap;
      box.left = box.top = 30;
      box.right = box.bottom = 70;
      box.rop2 = 13;
      box.penIndex = 1;
      box.brushIndex = 1;
      Append(shapes, Packet(box, 0));
      box.backgroundMode = 1;
      Append(shapes, Packet(box, 0));
      TSMemory3WayBltOrder three;
      three.asceId = 4;
      three.applicationId = surfaceApp;
      three.bitmapId = surfaceBitmap;
      three.cacheId = 1;
      three.cacheIndex = 2;
      three.x = three.y = 40;
      three.width = three.height = 8;
      three.rop3 = 0xB8;
      three.brushIndex = 1;
      Append(shapes, Packet(three, 0));
    }
  }
  Bytes drawn = {0, 0, 0, 1};
  Put32(drawn, 0, false);
  Append(drawn, drawing);
  // The shapes use the colour, pen, brush and surface defined in the drawing packets. The target
  // clears its caches after each input, so this seed must carry those definitions itself, ahead of
  // the shapes.
  Bytes shaped = drawn;
  Append(shaped, shapes);
  const Bytes option = {7, 0, 0, 0, 6, 0};
  bool ok = Write(folder + "/plain", 0, {}, plain);
  // Write stands before && ok so that a failed seed does not keep the later ones from being
  // written; one failure still makes the exit code 1.
  ok = Write(folder + "/marker", 0, {}, marker) && ok;
  ok = Write(folder + "/compressed", 0, {}, compressed) && ok;
  ok = Write(folder + "/drawing", 0, {}, drawn) && ok;
  ok = Write(folder + "/shapes", 0, {}, shaped) && ok;
  ok = Write(folder + "/option", uint8_t(option.size()), option, plain) && ok;
  return ok ? 0 : 1;
}
