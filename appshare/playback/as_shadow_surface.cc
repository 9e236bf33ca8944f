#include "appshare/playback/as_shadow_surface.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "appshare/playback/as_shadow_draw.h"
#include "appshare/util/as_trace.h"

// The base library's gzip member pair (its header's drawing types clash
// with this layer's).
extern "C" {
int GZIP_Compress(const unsigned char* src, unsigned char* dest, unsigned long srcLen, unsigned long* destLen);
int GZIP_Decompress(const unsigned char* src, unsigned char* dest, unsigned long srcLen, unsigned long* destLen);
}

DesktopSaveEntry gssp[kMaxSavedAreas];
int32_t gsspSize = 0;
Rect rcRestoreFrom;
IE5MemDC gMemDC[kMaxMemorySurfaces];
int32_t gMemDCSize = 0;

namespace {

// The gzip member's own bytes around the deflate stream.
constexpr uLong kGzipFrameBytes = 14;

void Trace(int level, const std::string& text) { AsTraceRaw(level, "Mac", text.c_str()); }

std::string Ptr(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

std::string RectText(const Rect& r) {
  return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom);
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SideOk(int side) { return side > 0 && side <= kMaxSurfaceSide; }

int16_t NewWorldOnce(GWorldPtr* world, int16_t pixelSize, const Rect& bounds, CTabHandle table) {
  int16_t err = NewGWorld(world, pixelSize, bounds, table, nullptr, kKeepLocal);
  if (err == -152 || err == -151 || err == kMemFullErr) err = NewGWorld(world, pixelSize, bounds, table, nullptr, kUseTempMem);
  return err;
}

// The bytes a surface's pixels take, every row at its true stride.
uint64_t DataSize(GWorldPtr world) {
  return world ? uint64_t(world->bits.width()) * uint64_t(world->bits.height()) * 4 : 0;
}

uint64_t g_savedAreaBytes = kMaxSavedAreaBytes;

// The budget counts each saved area at its whole size, held or not, so the
// areas it keeps do not depend on where they lay.
uint64_t SavedBytes() {
  uint64_t sum = 0;
  for (int i = 0; i < gsspSize; ++i) sum += uint64_t(gssp[i].width) * uint64_t(gssp[i].height) * 4;
  return sum;
}

void DisposeSaved(DesktopSaveEntry& e) {
  if (e.savedWorld) DisposeGWorld(e.savedWorld);
  e.savedWorld = nullptr;
  e.width = e.height = 0;
}

// The columns [first, end) of a source span of `from` pixels at fromStart
// that a copy to `to` pixels at toStart reads for the destination columns
// [0, limit), the copy taking each destination pixel from the source pixel
// under its centre.
void SourceSpan(int64_t toStart, int64_t to, int64_t fromStart, int64_t from, int64_t limit, int64_t& first,
                int64_t& end) {
  const int64_t a = std::max<int64_t>(toStart, 0), b = std::min<int64_t>(toStart + to, limit);
  first = end = 0;
  if (to <= 0 || from <= 0 || a >= b) return;
  first = fromStart + (2 * (a - toStart) + 1) * from / (2 * to);
  end = fromStart + (2 * (b - 1 - toStart) + 1) * from / (2 * to) + 1;
}

// Copies `source` of a saved area to `destination` of the current port as
// the area's whole world would be: the pixels that copy reads are put
// together from the held piece and white, the rest of the area is never
// made.
void BlitSaved(const DesktopSaveEntry& e, const Rect& destination, const Rect& source) {
  const GrafPtr port = GetPort();
  int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (port && port->bits) {
    SourceSpan(int64_t(destination.left) - port->originH, destination.right - destination.left, source.left,
               source.right - source.left, port->bits->width(), x0, x1);
    SourceSpan(int64_t(destination.top) - port->originV, destination.bottom - destination.top, source.top,
               source.bottom - source.top, port->bits->height(), y0, y1);
  }
  x0 = std::max<int64_t>(x0, 0), y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, e.width), y1 = std::min<int64_t>(y1, e.height);
  // An area wider than a copy may read gives nothing, as its world would.
  platform::gfx::raster::Bitmap32 none;
  PixMap pm = NewPixMapDefaults();
  pm.bounds = Rect{0, 0, int16_t(e.height), int16_t(e.width)};
  pm.pmExt = &none;
  GWorldPtr part = nullptr;
  if (x0 < x1 && y0 < y1 && e.width <= kMaxPixMapRight) {
    const Rect bounds{0, 0, int16_t(y1 - y0), int16_t(x1 - x0)};
    NewWorldOnce(&part, 32, bounds, nullptr);
    if (!part) return;
    if (e.savedWorld) {
      const platform::gfx::raster::Bitmap32& held = e.savedWorld->bits;
      const int64_t cx0 = std::max<int64_t>(x0, e.pieceX), cx1 = std::min<int64_t>(x1, e.pieceX + held.width());
      const int64_t cy0 = std::max<int64_t>(y0, e.pieceY), cy1 = std::min<int64_t>(y1, e.pieceY + held.height());
      for (int64_t y = cy0; y < cy1 && cx0 < cx1; ++y)
        std::copy(held.Row(int(y - e.pieceY)) + (cx0 - e.pieceX), held.Row(int(y - e.pieceY)) + (cx1 - e.pieceX),
                  part->bits.Row(int(y - y0)) + (cx0 - x0));
    }
    pm = *GetGWorldPixMap(part)[0];
    pm.bounds = Rect{int16_t(y0), int16_t(x0), int16_t(y1), int16_t(x1)};
  }
  PixMap* pmPtr = &pm;
  ShadowMemoryBlt(destination, srcCopy, source, kWhiteColor, kBlackColor, &pmPtr, nullptr);
  if (part) DisposeGWorld(part);
}

void RemoveSaved(int index) {
  for (int i = index; i + 1 < gsspSize; ++i) gssp[i] = gssp[i + 1];
  --gsspSize;
  gssp[gsspSize] = DesktopSaveEntry{};
}

void DisposeRecord(IE5MemDC& r) {
  if (r.world) DisposeGWorld(r.world);
  std::free(r.compressedBits);
  r.world = nullptr;
  r.compressedBits = nullptr;
  r.compressedSize = 0;
}

void RemoveRecord(int index) {
  DisposeRecord(gMemDC[index]);
  for (int i = index; i + 1 < gMemDCSize; ++i) gMemDC[i] = gMemDC[i + 1];
  --gMemDCSize;
  gMemDC[gMemDCSize] = IE5MemDC{};
}

void Erase(GWorldPtr world) {
  for (int y = 0; y < world->bits.height(); ++y)
    std::fill(world->bits.Row(y), world->bits.Row(y) + world->bits.width(), 0xFFFFFFFFu);
}

}  // namespace

CTSSaveMyGWorld::CTSSaveMyGWorld() : m_port(GetPort()), m_wasWorld(IsLiveWorldPort(m_port)) {}

CTSSaveMyGWorld::~CTSSaveMyGWorld() {
  if (m_wasWorld && !IsLiveWorldPort(m_port)) {
    SetPort(nullptr);
    return;
  }
  if (m_port) SetPort(m_port);
}

void SetSavedAreaBytesForTesting(uint64_t bytes) { g_savedAreaBytes = bytes; }

int SharePlayBackX_Init() {
  g_savedAreaBytes = kMaxSavedAreaBytes;
  gsspSize = 0;
  gMemDCSize = 0;
  rcRestoreFrom = Rect{};
  return 1;
}

int SharePlayBackX_Close() {
  for (int i = 0; i < gsspSize; ++i) {
    if (gssp[i].width == 0) continue;
    Trace(2, "SharePlayBackX_Close, DisposeGWorld(" + Ptr(gssp[i].savedWorld) + ")");
    DisposeSaved(gssp[i]);
  }
  gsspSize = 0;
  ShadowRemoveAllGWord();
  return 0;
}

int ShadowDesktopSave(int32_t action, uint32_t saveID, const Rect& rect) {
  const std::string size = std::to_string(gsspSize);
  switch (action) {
    case 0: {
      Trace(2, "TS_DTSA_DesktopSave, gsspSize=" + size);
      const int w = rect.right - rect.left, h = rect.bottom - rect.top;
      if (!SideOk(w) || !SideOk(h)) return 0;
      const uint64_t need = uint64_t(w) * uint64_t(h) * 4;
      while (gsspSize > 0 && (gsspSize >= kMaxSavedAreas || SavedBytes() + need > g_savedAreaBytes)) {
        Trace(2, "TS_DTSA_DesktopSave, DisposeGWorld(" + Ptr(gssp[0].savedWorld) + ")");
        DisposeSaved(gssp[0]);
        RemoveSaved(0);
      }
      GrafPtr old = GetPort();
      if (!old || !old->bits) return 0;
      const PixMap from = PortPixMap(old);
      const Rect local{0, 0, int16_t(h), int16_t(w)};
      Trace(2, "DTSA_DESKtopSave, NewGWorld(pixelSize=" + std::to_string(from.pixelSize) + ", rect=(" +
                   RectText(local) + ")");
      // Only the part on the port can hold its pixels; the rest stays white.
      const int x0 = std::max<int>(rect.left, 0), x1 = std::min<int>(rect.right, old->bits->width());
      const int y0 = std::max<int>(rect.top, 0), y1 = std::min<int>(rect.bottom, old->bits->height());
      DesktopSaveEntry entry{saveID, rect, nullptr, w, h, x0 - rect.left, y0 - rect.top};
      if (x0 < x1 && y0 < y1) {
        const Rect piece{0, 0, int16_t(y1 - y0), int16_t(x1 - x0)};
        NewWorldOnce(&entry.savedWorld, from.pixelSize, piece, from.pmTable);
        if (!entry.savedWorld) return 0;
        SetPort(GWorldPort(entry.savedWorld));
        StdBits(from, Rect{int16_t(y0), int16_t(x0), int16_t(y1), int16_t(x1)}, piece, srcCopy, nullptr);
      }
      gssp[gsspSize++] = entry;
      return 0;
    }
    case 1: {
      Trace(2, "TS_DTSA_DesktopRestore, gsspSize=" + size);
      for (int i = 0; i < gsspSize; ++i) {
        DesktopSaveEntry& e = gssp[i];
        if (e.saveID != saveID || e.width == 0 || !SameRect(e.savedRect, rect)) continue;
        BlitSaved(e, e.savedRect, Rect{0, 0, int16_t(e.height), int16_t(e.width)});
        Trace(2, "TS_DTSA_DesktopRestore, DisposeGWorld(" + Ptr(e.savedWorld) + ")");
        DisposeSaved(e);
        RemoveSaved(i);
        return 0;
      }
      return 0;
    }
    case 2:
    case 5:
      Trace(2, "TS_DTSA_DesktopFreeID||TS_DTSA_DesktopFree, gsspSize=" + size);
      for (int i = gsspSize - 1; i >= 0; --i) {
        DesktopSaveEntry& e = gssp[i];
        if (e.saveID != saveID || e.width == 0 || !SameRect(e.savedRect, rect)) continue;
        Trace(2, "TS_DTSA_DesktopFree or TS_DTSA_DesktopFreeID, DisposeGWorld(" + Ptr(e.savedWorld) + ")");
        DisposeSaved(e);
        RemoveSaved(i);
      }
      return 0;
    case 3:
      Trace(2, "TS_DTSA_DesktopRestoreTo, gsspSize=" + size);
      for (int i = 0; i < gsspSize; ++i) {
        DesktopSaveEntry& e = gssp[i];
        if (e.saveID != saveID || e.width == 0) continue;
        BlitSaved(e, rect, rcRestoreFrom);
        rcRestoreFrom = Rect{};
        return 0;
      }
      return 0;
    case 4:
      Trace(2, "TS_DTSA_DesktopRestoreFrom, gsspSize=" + size);
      rcRestoreFrom = rect;
      return 0;
    default: return 0;
  }
}

int ShadowIE5MemoryDC(uint16_t applicationId, uint16_t bitmapId, int32_t action, int32_t width, int32_t height,
                      uint8_t bitsPerPixel) {
  if (applicationId == 0 || bitmapId == 0) return 0;
  switch (action) {
    case 0: ShadowRemoveGWordByBID(applicationId, bitmapId); return 0;
    case 2: ShadowRemoveGWordByTaskID(applicationId); return 0;
    case 3: ShadowRemoveAllGWord(); return 0;
    case 1: break;
    default: return 0;
  }
  if (!SideOk(width) || !SideOk(height)) return 0;
  CTSSaveMyGWorld saved;
  const Rect bounds{0, 0, int16_t(height), int16_t(width)};
  SwapAllDCToFile();
  const int16_t pixelSize = bitsPerPixel > 8 ? 0 : bitsPerPixel;
  Trace(2, "Create_IE5MEMDC NewGWorld(pixelSize=" + std::to_string(pixelSize) + ", rect=(" + RectText(bounds) + ")");
  GWorldPtr world = nullptr;
  NewWorldOnce(&world, pixelSize, bounds, nullptr);
  if (!world) return 0;
  SetPort(GWorldPort(world));
  RGBForeColor(kBlackColor);
  RGBBackColor(kWhiteColor);
  // A new world is white already, as the erase to the back colour would
  // make it.
  ShadowAddGWordByBID(applicationId, bitmapId, world);
  return 0;
}

int ShadowAddGWordByBID(uint16_t applicationId, uint16_t bitmapId, GWorldPtr world) {
  Trace(2, "ShadowAddGWordByBID(wAppID=" + std::to_string(applicationId) + ",wBitmapID=" + std::to_string(bitmapId) +
               "). gMemDCSize=" + std::to_string(gMemDCSize));
  if (gMemDCSize >= kMaxMemorySurfaces) RemoveRecord(0);
  for (int i = 0; i < gMemDCSize; ++i) {
    if (gMemDC[i].wAppID == applicationId && gMemDC[i].wBitmapID == bitmapId) {
      RemoveRecord(i);
      break;
    }
  }
  IE5MemDC& r = gMemDC[gMemDCSize++];
  r = IE5MemDC{};
  r.wAppID = applicationId;
  r.wBitmapID = bitmapId;
  r.world = world;
  r.inMemory = 1;
  r.pixelSize = 32;
  r.bounds = world ? Rect{0, 0, int16_t(world->bits.height()), int16_t(world->bits.width())} : Rect{};
  for (int i = 0; i + 1 < gMemDCSize; ++i)
    if (gMemDC[i].inMemory) SwapDCToFile(&gMemDC[i]);
  return 1;
}

GWorldPtr ShadowGetGWordByBID(uint16_t applicationId, uint16_t bitmapId) {
  GWorldPtr found = nullptr;
  for (int i = 0; i < gMemDCSize; ++i) {
    IE5MemDC& r = gMemDC[i];
    if (r.wAppID != applicationId || r.wBitmapID != bitmapId) continue;
    if (r.inMemory) {
      found = r.world;
      continue;
    }
    for (int j = 0; j < gMemDCSize; ++j) {
      if (gMemDC[j].inMemory) {
        SwapDCToFile(&gMemDC[j]);
        break;
      }
    }
    return SwapDCFromFile(&r) ? r.world : nullptr;
  }
  return found;
}

int ShadowIE5BitBlt(uint16_t applicationId, uint16_t bitmapId, const Rect& destination, const Rect& source,
                    int16_t mode, const RGBColor& back, const RGBColor& fore, const ShRegion* clip) {
  GWorldPtr world = ShadowGetGWordByBID(applicationId, bitmapId);
  if (!world) return 0;
  return ShadowMemoryBlt(destination, mode, source, back, fore, GetGWorldPixMap(world), clip);
}

int ShadowRemoveGWordByBID(uint16_t applicationId, uint16_t bitmapId) {
  for (int i = 0; i < gMemDCSize; ++i) {
    if (gMemDC[i].wAppID == applicationId && gMemDC[i].wBitmapID == bitmapId) {
      RemoveRecord(i);
      return 1;
    }
  }
  return 1;
}

int ShadowRemoveGWordByTaskID(uint16_t applicationId) {
  Trace(2, "ShadowRemoveGWordByTaskID(wAppID=" + std::to_string(applicationId) + ")");
  for (int i = gMemDCSize - 1; i >= 0; --i) {
    if (gMemDC[i].wAppID != applicationId) continue;
    Trace(2, "ShadowRemoveGWordByTaskID, DisposeGWorld(" + Ptr(gMemDC[i].world) + ")");
    RemoveRecord(i);
  }
  return 1;
}

int ShadowRemoveAllGWord() {
  for (int i = 0; i < gMemDCSize; ++i) {
    DisposeRecord(gMemDC[i]);
    gMemDC[i] = IE5MemDC{};
  }
  gMemDCSize = 0;
  return 1;
}

int SwapAllDCToFile() {
  for (int i = 0; i < gMemDCSize; ++i)
    if (gMemDC[i].inMemory) SwapDCToFile(&gMemDC[i]);
  return 1;
}

int SwapDCToFile(IE5MemDC* record) {
  if (!record || !record->inMemory || !record->world) return 1;
  Trace(2, "SwapDCToFile(wAppID=" + std::to_string(record->wAppID) + ", wBitmapID=" +
               std::to_string(record->wBitmapID) + ")");
  uint8_t* base = GetPixBaseAddr(GetGWorldPixMap(record->world));
  const uint64_t size = DataSize(record->world);
  const uint16_t rowBytes = record->world->pixMap.rowBytes & 0x3FFF;
  Trace(2, "baseAddr=" + Ptr(base) + ", bitsDataSize=" + std::to_string(size) + ", rowBytes=" +
               std::to_string(rowBytes) + "bottom=" + std::to_string(record->bounds.bottom));
  // Room for the whole deflate stream and the gzip frame, whatever the
  // surface holds.
  unsigned long capacity = compressBound(uLong(size)) + kGzipFrameBytes;
  auto* block = static_cast<uint8_t*>(std::malloc(capacity));
  if (!block) return 1;
  if (GZIP_Compress(base, block, (unsigned long)size, &capacity) != 0) {
    std::free(block);
    return 1;  // stays in memory: nothing may be lost
  }
  Trace(2, "compressed bits size = " + std::to_string(capacity));
  if (auto* shrunk = static_cast<uint8_t*>(std::realloc(block, capacity))) block = shrunk;
  std::free(record->compressedBits);
  record->compressedBits = block;
  record->compressedSize = uint32_t(capacity);
  DisposeGWorld(record->world);
  record->world = nullptr;
  record->inMemory = 0;
  return 1;
}

int SwapDCFromFile(IE5MemDC* record) {
  if (!record) return 0;
  if (record->inMemory) return record->world ? 1 : 0;
  Trace(2, "SwapDCFromFile(wAppID=" + std::to_string(record->wAppID) + ", wBitmapID=" +
               std::to_string(record->wBitmapID) + ")");
  GWorldPtr world = nullptr;
  NewWorldOnce(&world, int16_t(record->pixelSize), record->bounds, nullptr);
  if (!world) return 0;
  const uint64_t size = DataSize(world);
  unsigned long inflated = (unsigned long)size;
  const bool ok = record->compressedBits &&
                  GZIP_Decompress(record->compressedBits, GetPixBaseAddr(GetGWorldPixMap(world)),
                                  record->compressedSize, &inflated) == 0 &&
                  inflated == size;
  // Partial pixels would show whatever the rest held.
  if (!ok) Erase(world);
  std::free(record->compressedBits);
  record->compressedBits = nullptr;
  record->compressedSize = 0;
  record->world = world;
  record->inMemory = 1;
  return 1;
}
