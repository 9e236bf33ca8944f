// The send side's key-frame list: one entry per PDU already sent that still
// describes the current screen (pointer shape and position, desktop size,
// pattern, each screen block of the grid). Entries are share-allocator
// blocks owned by g_GlobalCtrl's keyFrameList; ts_key_frame_pdu.h sends the
// PDU that lists their ids.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_value_records.h"

#pragma pack(push, 1)
struct TShKeyFrameEntry {
  uint32_t pduId;
  uint16_t kind;
  uint16_t key;
  uint32_t cachedPduId;
  uint16_t cacheIndex;
  int16_t left, top, right, bottom;
  uint16_t unused;
};
#pragma pack(pop)
static_assert(sizeof(TShKeyFrameEntry) == 24);

// Key-frame kinds: the option codes of the special-option record.
constexpr uint16_t kTShKeyFrameScreenBlock = 0, kTShKeyFramePdu = 2, kTShKeyFrameScreenRect = 5;
constexpr uint16_t kTShKeyFramePattern = 9, kTShKeyFramePattern2 = 10, kTShKeyFramePointerShape = 12;
constexpr uint16_t kTShKeyFramePointerMove = 13, kTShKeyFrameLocalInfo = 14, kTShKeyFrameLocalInfoEx = 15;

// Never 0 or 0xFFFFFFFF; after 0xFFFFFFFE the count starts again at 1.
uint32_t TShPGetUniqueGlobalPduID();
// Replaces entries of the same kind and key (markers of kind 5 are kept).
TShKeyFrameEntry* TShPSet2KeyFrame(tagTsAsce* context, uint32_t pduId, uint16_t kind, uint16_t key,
                                   uint32_t cachedPduId, uint16_t cacheIndex);
int TShPIsEXISTinKEYFRAME(tagTsAsce* context, uint16_t key, uint32_t cachedPduId, uint16_t cacheIndex);
int TShReorganizeKeyFrameList(tagTsAsce* context, int32_t rectangleCount, const TSRect16* rectangles,
                              int16_t blockWidth, int16_t blockHeight);
void TShPClearKeyframeAll(tagTsAsce* context);
void TShPResetKeyframeAll(tagTsAsce* context);
uint16_t TShPSnap2ScreenGridPos(int32_t monitor, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight);
TSRect16* GetBlockRectFromScreenGridPos(TSRect16* out, uint16_t position, int16_t blockWidth, int16_t blockHeight);
int TSRectInRegion(int32_t count, const TSRect16* rectangles, const TSRect16* rectangle);
