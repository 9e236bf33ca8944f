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

uint64_t SavedBytes() {
  uint64_t sum = 0;
  for (int i = 0; i < gsspSize; ++i) sum += DataSize(gssp[i].savedWorld);
  return sum;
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
    if (!gssp[i].savedWorld) continue;
    Trace(2, "SharePlayBackX_Close, DisposeGWorld(" + Ptr(gssp[i].savedWorld) + ")");
    DisposeGWorld(gssp[i].savedWorld);
    gssp[i].savedWorld = nullptr;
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
        DisposeGWorld(gssp[0].savedWorld);
        RemoveSaved(0);
      }
      GrafPtr old = GetPort();
      if (!old || !old->bits) return 0;
      const PixMap from = PortPixMap(old);
      const Rect local{0, 0, int16_t(h), int16_t(w)};
      Trace(2, "DTSA_DESKtopSave, NewGWorld(pixelSize=" + std::to_string(from.pixelSize) + ", rect=(" +
                   RectText(local) + ")");
      GWorldPtr world = nullptr;
      NewWorldOnce(&world, from.pixelSize, local, from.pmTable);
      if (!world) return 0;
      SetPort(GWorldPort(world));
      StdBits(from, rect, local, srcCopy, nullptr);
      gssp[gsspSize++] = DesktopSaveEntry{saveID, rect, world};
      return 0;
    }
    case 1: {
      Trace(2, "TS_DTSA_DesktopRestore, gsspSize=" + size);
      for (int i = 0; i < gsspSize; ++i) {
        DesktopSaveEntry& e = gssp[i];
        if (e.saveID != saveID || !e.savedWorld || !SameRect(e.savedRect, rect)) continue;
        const Rect whole{0, 0, int16_t(e.savedWorld->bits.height()), int16_t(e.savedWorld->bits.width())};
        ShadowMemoryBlt(e.savedRect, srcCopy, whole, kWhiteColor, kBlackColor, GetGWorldPixMap(e.savedWorld),
                        nullptr);
        Trace(2, "TS_DTSA_DesktopRestore, DisposeGWorld(" + Ptr(e.savedWorld) + ")");
        DisposeGWorld(e.savedWorld);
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
        if (e.saveID != saveID || !e.savedWorld || !SameRect(e.savedRect, rect)) continue;
        Trace(2, "TS_DTSA_DesktopFree or TS_DTSA_DesktopFreeID, DisposeGWorld(" + Ptr(e.savedWorld) + ")");
        DisposeGWorld(e.savedWorld);
        RemoveSaved(i);
      }
      return 0;
    case 3:
      Trace(2, "TS_DTSA_DesktopRestoreTo, gsspSize=" + size);
      for (int i = 0; i < gsspSize; ++i) {
        DesktopSaveEntry& e = gssp[i];
        if (e.saveID != saveID || !e.savedWorld) continue;
        ShadowMemoryBlt(rect, srcCopy, rcRestoreFrom, kWhiteColor, kBlackColor, GetGWorldPixMap(e.savedWorld),
                        nullptr);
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
  EraseRect(bounds);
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
