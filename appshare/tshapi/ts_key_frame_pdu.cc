/*
 * Sends the receivers the ids of the PDUs that still make up the screen. When the check is due,
 * the list is pruned, its ids are gathered, sorted and made unique, and two packets go out: a
 * key-frame record, then a special-option record followed by the ids. TShPSet2KeyFrame raises
 * g_bKeyFrameUpdated, and reaching the end of a send clears it.
 */
#include "appshare/tshapi/ts_key_frame_pdu.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_key_frame.h"
#include "appshare/tshapi/ts_mem_archive.h"
#include "appshare/tshapi/ts_send_packets.h"
#include "appshare/tshapi/ts_session_records.h"
#include "appshare/tshapi/ts_share_cache.h"
#include "appshare/util/as_cache.h"
#include "documentshare/include/hmf/kq/kq_util.h"

namespace {

uint32_t (*g_keyFrameClock)() = nullptr;
uint32_t Now() { return g_keyFrameClock ? g_keyFrameClock() : GetTickCount(); }

CTShareArray& List() { return g_GlobalCtrl.keyFrameList; }
TShKeyFrameEntry* At(int32_t i) { return static_cast<TShKeyFrameEntry*>(List().items[i]); }
void DeleteAt(int32_t i) {
  TShFreeMem(List().items[i]);
  List().RemoveAt(i);
}

// One packet of buffer 4: the record, then `words` u16 values and `ids`.
template <class R>
void WriteEx(tagTsAsce* context, const R& record, const std::vector<uint16_t>& words,
             const std::vector<uint32_t>& ids) {
  const int refused = TShBeginSendDataEx(context, R::kType);
  if (!refused) {
    // The record is built directly in the free part of the send buffer, then TShSendDataEx is
    // given that same address and the length written.
    TSMemArchive archive(TShGetFreeSendBufferEx(context), TShGetFreeSendBufferSizeEx(context));
    record.SerializeTo(archive);
    TShSendDataEx(context, TShGetFreeSendBufferEx(context), archive.GetPosition());
    for (uint16_t w : words) TShSendDataInt16Ex(context, w);
    for (uint32_t id : ids) TShSendDataInt32Ex(context, id);
  }
  // Runs even when the begin call refused, so each begin is paired with an end.
  TShEndSendDataEx(context);
}

}  // namespace

void TShSetKeyFrameClockForTesting(uint32_t (*clock)()) { g_keyFrameClock = clock; }

int TShareKeyFrameTimer(tagTsAsce* context, int force) {
  TShPCheckSendKeyFramePdu(context, force);
  return 0;
}

int TShPCheckSendKeyFramePdu(tagTsAsce* context, int force) {
  const uint32_t now = Now();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512
  // ms.
  if (!force && (!g_bKeyFrameUpdated || now - g_GlobalCtrl.lastKeyFrameCheck < g_GlobalCtrl.keyFrameInterval))
    return 0;
  // Stored before the room check below, so a list that does not fit waits a full interval before
  // the next unforced try.
  g_GlobalCtrl.lastKeyFrameCheck = now;
  // Of each run of screen-rectangle markers only the last survives.
  for (int32_t i = List().count - 2; i >= 0; --i)
    if (At(i)->kind == kTShKeyFrameScreenRect && At(i + 1)->kind == kTShKeyFrameScreenRect) At(i)->pduId = 0;
  for (int32_t i = List().count - 1; i >= 0; --i)
    if (At(i)->pduId == 0) DeleteAt(i);
  // An upper bound, two ids per entry before duplicates go. 10 entries need 20 * 4 + 32 = 112 free
  // bytes.
  const uint16_t n = uint16_t(2 * List().count);
  if (n == 0 || TShGetFreeSendBufferSizeEx(context) < uint32_t(n) * 4 + 32) return 0;
  std::vector<uint32_t> ids;
  ids.reserve(n);
  for (int32_t i = 0; i < List().count; ++i) {
    const TShKeyFrameEntry* e = At(i);
    ids.push_back(e->pduId);
    ids.push_back(e->cachedPduId);
    // Bitmaps still on screen are the last to be evicted.
    if (e->cachedPduId != 0 && e->cachedPduId != e->pduId)
      CacheSetItemTime(&context->localASCEInfo.caches[kTShNewBitmapCache], e->cacheIndex);
  }
  // Descending order puts equal ids side by side and zeros last: 7, 0, 9, 7 ends as 9, 7.
  std::sort(ids.begin(), ids.end(), std::greater<>());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (!ids.empty() && ids.back() == 0) ids.pop_back();
  TSKeyFrameOrder keyFrame;
  keyFrame.asceId = context->localASCEInfo.asceId;
  WriteEx(context, keyFrame, {}, {});
  TSNewSpecialOptionOrder option;
  option.asceId = context->localASCEInfo.asceId;
  option.pduId = TShPGetUniqueGlobalPduID();
  option.option = kTShKeyFramePdu;
  // The count is taken after duplicates and the zero are gone, so it matches the ids that follow.
  WriteEx(context, option, {0, uint16_t(ids.size())}, ids);
  g_bKeyFrameUpdated = 0;
  return 0;
}
