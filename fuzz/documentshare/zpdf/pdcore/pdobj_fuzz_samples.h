// Sample document objects for the document-object fuzz targets' seeds,
// written by our own writers.
#pragma once

#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_sound_video.h"

namespace pdobjfuzz {

// Builds a fixed set of linked document objects that the seed writer can serialize. Buffers come
// zeroed from Alloc or PDAllocMem0, are filled, and are then passed to the object that uses them;
// nothing here frees them afterwards. Samples numbers the objects in the order they are added, and
// the paths name their pen and brush by those numbers, so the order of the add calls is part of
// the data.
template <class T>
void* Alloc(size_t n) {
  return PDAllocMem0(n * sizeof(T));
}

inline std::unique_ptr<CPDPath> SamplePath(CPDDocument& doc, unsigned count, unsigned char mode) {
  auto path = std::make_unique<CPDPath>();
  path->SetPDDocument(&doc);
  tagPDPath s{};
  s.kind = 10;
  s.mode = mode;
  s.back = {0, 0, 0};
  s.fore = {10, 20, 30};
  s.rop = 13;
  // IDs 1 and 2 are the pen and the brush only because Samples adds these two first; moving them
  // means changing the IDs here.
  s.penId = 1;
  s.brushId = 2;
  // The record holds 16 bits of the count while the arrays are sized by the full value, so count
  // must stay at or below 65535.
  s.pointCount = static_cast<uint16_t>(count);
  path->SetPDPathStru(s);
  auto* types = static_cast<unsigned char*>(Alloc<unsigned char>(count));
  auto* points = static_cast<tagPDPoint*>(Alloc<tagPDPoint>(count));
  // In the odd steps -3 * i wraps as unsigned and the cast to int32_t brings back the negative
  // value. The first four points are (0, 0), (90, -3), (1800, 80) and (15, -9).
  for (unsigned i = 0; i < count; ++i) {
    types[i] = i == 0 ? 6 : 2;
    // Small steps, byte-sized steps and long jumps.
    points[i] = tagPDPoint{static_cast<int32_t>(i * (i % 3 == 0 ? 5 : i % 3 == 1 ? 90 : 900)),
                           static_cast<int32_t>(i % 2 ? -3 * i : 40 * i)};
  }
  path->SetPDPathExtraData(types, points);
  return path;
}

// One object of every class, ids 1 to n.
inline std::vector<std::unique_ptr<CPDIDObject>> Samples(CPDDocument& doc) {
  std::vector<std::unique_ptr<CPDIDObject>> out;
  auto add = [&](std::unique_ptr<CPDIDObject> obj) {
    obj->SetPDDocument(&doc);
    // The ID is taken before the push, so the first object gets 1 and there is no object 0.
    obj->SetObjectID(out.size() + 1);
    out.push_back(std::move(obj));
  };
  auto pen = std::make_unique<CPDPen>();
  pen->SetPDPenStru(tagPDPen{7, 20, {1, 2, 3}, 0x12, 3});
  auto* dashes = static_cast<int32_t*>(Alloc<int32_t>(3));
  dashes[0] = 300;
  dashes[1] = -100;
  dashes[2] = 40;
  // The size is in bytes: three int32_t values make 12.
  pen->SetPDPenExtraData(dashes, 12);
  add(std::move(pen));
  auto brush = std::make_unique<CPDBrush>();
  brush->SetPDBrushStru(tagPDBrush{5, {9, 9, 9}, 0, 3});
  add(std::move(brush));
  auto bitmap = std::make_unique<CPDBitmap>();
  bitmap->SetPDBitmapStru(tagPDBitmap{4, 2, 4, 0, 0, 4});
  bitmap->SetPDBitmapExtraData(static_cast<unsigned char*>(PDAllocMem0(48)), 48,
                               static_cast<unsigned char*>(PDAllocMem0(4)), 4);
  add(std::move(bitmap));
  auto region = std::make_unique<CPDRegion>();
  region->SetPDRegionStru(tagPDRegion{2});
  auto* rects = static_cast<tagPDRect*>(Alloc<tagPDRect>(2));
  rects[0] = tagPDRect{0, 0, 10, 10};
  rects[1] = tagPDRect{-5, 20, 300, 400};
  // The record counts two rectangles, but the extra data is measured in bytes.
  region->SetPDRegionExtraData(rects, 2 * sizeof(tagPDRect));
  add(std::move(region));
  // A short path and a longer one, with different mode values, give two objects of the same class
  // with the IDs 5 and 6.
  add(SamplePath(doc, 5, 0x36));
  add(SamplePath(doc, 40, 0x10));
  auto pattern = std::make_unique<CPDPattern>();
  pattern->SetPDPatternStru(tagPattern{1, 2, -3, 4, {255, 0, 0}, {1, 1, 1}, 0xF0, 0xFE0000FF});
  add(std::move(pattern));
  auto blt = std::make_unique<CPDBitmapBlt>();
  blt->SetPDBitmapBltStru(tagBitmapBlt{1, 2, 3, 4, 0, 0, 4, 2, {}, {}, 0xF0, 3, 2});
  add(std::move(blt));
  auto draw = std::make_unique<CPDRegionDraw>();
  draw->SetPDRegionDrawStru(tagRegionDraw{0, 1, 1, {}, {}, 13, 2, 4});
  add(std::move(draw));
  auto clip = std::make_unique<CPDClip>();
  clip->SetPDClipStru(tagPDClip{1, 4});
  add(std::move(clip));
  auto alpha = std::make_unique<CPDAlphaBlend>();
  alpha->SetPDAlphaBltStru(tagAlphaBlt{0, 0, 4, 2, 0, 0, 4, 2, {}, {}, 0x00FF0000, 3, 2});
  add(std::move(alpha));
  auto sound = std::make_unique<CPDSound>();
  sound->SetValues(1, 7);
  sound->SetData(static_cast<unsigned char*>(PDAllocMem0(3)), 3);
  add(std::move(sound));
  // The video and the null object keep what their constructors set, apart from the document and
  // the ID.
  add(std::make_unique<CPDVideo>());
  add(std::make_unique<CPDNullObject>());
  return out;
}

}  // namespace pdobjfuzz
