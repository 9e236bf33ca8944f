#include "appshare/playback/as_shadow_session.h"

#include <string>

#include "appshare/playback/as_playback_owner.h"
#include "appshare/tshapi/ts_option_layer.h"
#include "appshare/tshapi/ts_receive.h"
#include "appshare/util/as_trace.h"

int TSShadow_Join(tagTsAsce*, uint32_t, uint8_t, uint8_t, const uint8_t*, uint16_t, const uint8_t*) { return 0; }

int TSShadow_UpdateLocalInfo(tagTsAsce* context, uint32_t, const TSLocalInfo* info) {
  ISharePlayBackOwner* owner = TShOwnerOf(context);
  if (owner != nullptr && info != nullptr) owner->OnUpdateLocalInfo(info->desktopWidth, info->desktopHeight);
  return 0;
}

int TSShadow_PointerMove(tagTsAsce* context, uint32_t, TSPoint16 position) {
  if (ISharePlayBackOwner* owner = TShOwnerOf(context)) owner->OnPointerMove(position);
  return 0;
}

int TSShadow_ChangeToSystemPointer(tagTsAsce*, uint32_t) { return 0; }

int TSShadow_ChangeToMonoPointer(tagTsAsce* context, uint32_t, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                                 const uint8_t* andMask, const uint8_t* xorMask) {
  if (ISharePlayBackOwner* owner = TShOwnerOf(context))
    owner->ChangeToMonoPointer(hotSpot, width, height, andMask, xorMask);
  return 0;
}

int TSShadow_ChangeToColorPointer(tagTsAsce* context, uint32_t, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                                  uint16_t bits, const uint8_t* mask, const uint8_t* colour) {
  if (ISharePlayBackOwner* owner = TShOwnerOf(context))
    owner->ChangeToColorPointer(hotSpot, width, height, bits, mask, colour);
  return 0;
}

int TSShadow_ShadowMouseEvent(tagTsAsce* context, uint32_t, uint32_t, uint8_t, int16_t x, int16_t y) {
  TSPoint16 position;
  position.x = x;
  position.y = y;
  if (ISharePlayBackOwner* owner = TShOwnerOf(context)) owner->OnPointerMove(position);
  return 0;
}

int TSShadow_ClearCache(tagTsAsce* context, uint32_t, uint8_t action) {
  const std::string line = "[" + std::string(__FILE_NAME__) + ":" + std::to_string(__LINE__) +
                           "] TSShadow_ClearCache" + std::to_string(action) + "\n";
  AsTraceRaw(2, "Mac", line.c_str());
  if (TShOwnerOf(context) != nullptr && (action == 0 || action == 8)) TShareClearLocalCache(context);
  return 0;
}

int TSShadow_RequestCachePdu(tagTsAsce* context, uint32_t, uint32_t cachePduId, uint16_t cacheIndex) {
  if (ISharePlayBackOwner* owner = TShOwnerOf(context)) owner->OnRequestCachePdu(cachePduId, cacheIndex);
  return 0;
}

void TShInstallSessionCallbacks(tagTShareRegistration* r) {
  r->slot[kTShJoinSlot] = TShAsCallback(TSShadow_Join);
  r->slot[kTShLocalInfoSlot] = TShAsCallback(TSShadow_UpdateLocalInfo);
  r->slot[kTShPointerMoveSlot] = TShAsCallback(TSShadow_PointerMove);
  r->slot[kTShSystemPointerSlot] = TShAsCallback(TSShadow_ChangeToSystemPointer);
  r->slot[kTShMonoPointerSlot] = TShAsCallback(TSShadow_ChangeToMonoPointer);
  r->slot[kTShColorPointerSlot] = TShAsCallback(TSShadow_ChangeToColorPointer);
  r->slot[kTShPointingDeviceSlot] = TShAsCallback(TSShadow_ShadowMouseEvent);
  r->slot[kTShClearCacheSlot] = TShAsCallback(TSShadow_ClearCache);
  r->slot[kTShRequestCacheSlot] = TShAsCallback(TSShadow_RequestCachePdu);
}
