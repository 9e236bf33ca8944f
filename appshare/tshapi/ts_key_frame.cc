/*
 * Keeps g_GlobalCtrl.keyFrameList in step with what the receivers should still be showing: entries
 * are filed as PDUs are sent, looked up by grid position, and dropped or blanked when the shared
 * region changes. The array does not own its entries, so the block is freed here whenever one is
 * removed. A screen block's key packs its one-based row and column into a decimal number.
 */
#include "appshare/tshapi/ts_key_frame.h"

#include <algorithm>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/util/as_trace.h"

namespace {

CTShareArray& List() { return g_GlobalCtrl.keyFrameList; }
TShKeyFrameEntry* At(int32_t i) { return static_cast<TShKeyFrameEntry*>(List().items[i]); }
// The block must be freed first, since RemoveAt takes its pointer out of the list. i has to be a
// valid index.
void DeleteAt(int32_t i) {
  TShFreeMem(List().items[i]);
  List().RemoveAt(i);
}

}  // namespace

uint32_t TShPGetUniqueGlobalPduID() {
  ++s_dwUniqueGlobalID;
  // 0 must stay unused, because TShPCheckSendKeyFramePdu deletes entries whose pduId is 0.
  if (s_dwUniqueGlobalID == 0 || s_dwUniqueGlobalID == 0xFFFFFFFFu) s_dwUniqueGlobalID = 1;
  return s_dwUniqueGlobalID;
}

// Old entries go before the new one is allocated, so when memory fails the key is left with no
// entry, the result is null and g_bKeyFrameUpdated is not raised here.
TShKeyFrameEntry* TShPSet2KeyFrame(tagTsAsce*, uint32_t pduId, uint16_t kind, uint16_t key, uint32_t cachedPduId,
                                   uint16_t cacheIndex) {
  if (kind != kTShKeyFrameScreenRect)
    for (int32_t i = List().count - 1; i >= 0; --i)
      if (At(i)->kind == kind && At(i)->key == key) DeleteAt(i);
  auto* e = static_cast<TShKeyFrameEntry*>(TShAllocMem(sizeof(TShKeyFrameEntry)));
  if (e == nullptr) return nullptr;
  *e = TShKeyFrameEntry{pduId, kind, key, cachedPduId, cacheIndex, 0, 0, 0, 0, 0};
  if (!List().Add(e)) {
    TShFreeMem(e);
    return nullptr;
  }
  g_bKeyFrameUpdated = 1;
  return e;
}

int TShPIsEXISTinKEYFRAME(tagTsAsce*, uint16_t key, uint32_t cachedPduId, uint16_t cacheIndex) {
  // The first entry with this key decides; later ones are not looked at.
  for (int32_t i = 0; i < List().count; ++i)
    if (At(i)->key == key) return At(i)->cachedPduId == cachedPduId && At(i)->cacheIndex == cacheIndex ? 1 : 0;
  return 0;
}

uint16_t TShPSnap2ScreenGridPos(int32_t monitor, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight) {
  if (blockWidth <= 0 || blockHeight <= 0) return 0;
  // With 64 x 64 blocks on monitor 0, the point (130, 70) gives 100 + 2 + 101 = 203: row 2, column
  // 3. Two digits hold the column, so x / blockWidth must stay below 99.
  return uint16_t(int64_t(monitor) * 10000 + int64_t(y / blockHeight) * 100 + x / blockWidth + 101);
}

// Undoes the packing for monitor 0: 203 with 64 x 64 blocks gives left 128, top 64, right 192,
// bottom 128.
TSRect16* GetBlockRectFromScreenGridPos(TSRect16* out, uint16_t position, int16_t blockWidth, int16_t blockHeight) {
  if (out == nullptr) return nullptr;
  const int16_t p = int16_t(position);
  const int32_t c = p % 100, r = p / 100;
  out->left = int16_t(blockWidth * (c - 1));
  out->top = int16_t(blockHeight * (r - 1));
  out->right = int16_t(blockWidth * c);
  out->bottom = int16_t(blockHeight * r);
  return out;
}

int TSRectInRegion(int32_t count, const TSRect16* rectangles, const TSRect16* rectangle) {
  if (count <= 0 || rectangles == nullptr || rectangle == nullptr) return 0;
  for (int32_t i = 0; i < count; ++i) {
    const TSRect16& r = rectangles[i];
    // Strict comparison: rectangles that only share an edge do not overlap, and an empty one
    // overlaps nothing.
    if (std::max(r.left, rectangle->left) < std::min(r.right, rectangle->right) &&
        std::max(r.top, rectangle->top) < std::min(r.bottom, rectangle->bottom))
      return 1;
  }
  return 0;
}

int TShReorganizeKeyFrameList(tagTsAsce*, int32_t count, const TSRect16* rectangles, int16_t blockWidth,
                              int16_t blockHeight) {
  // Runs from the end so that a removal does not shift entries still to be visited. Keys below 101
  // are not grid positions, so those entries stay unless they are patterns.
  for (int32_t i = List().count - 1; i >= 0; --i) {
    TShKeyFrameEntry* e = At(i);
    if (e->kind == kTShKeyFramePattern || e->kind == kTShKeyFramePattern2) {
      DeleteAt(i);
    } else if (e->key >= 101) {
      TSRect16 block;
      GetBlockRectFromScreenGridPos(&block, e->key, blockWidth, blockHeight);
      if (count <= 0 || rectangles == nullptr || !TSRectInRegion(count, rectangles, &block))
        DeleteAt(i);
      else
        e->cachedPduId = 0;  // the block must be sent again
    }
  }
  AsTrace(4, " HandleNTFastBlt to do KeyFrame list because region changed, listcount=%d !", int(List().count));
  return 0;
}

void TShPClearKeyframeAll(tagTsAsce*) {
  // Release frees only the pointer storage, so the entries must go first.
  for (int32_t i = 0; i < List().count; ++i) TShFreeMem(List().items[i]);
  List().Release();
  AsTrace(1, "TShPClearKeyframeAll SUCCESSFUL!!!");
}

void TShPResetKeyframeAll(tagTsAsce*) {}
