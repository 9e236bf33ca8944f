// The callbacks playback installs for the session records: desktop size,
// pointer shape and position, mouse events, cache clearing and cache
// requests. Each takes the share context and the sender's ASCE id first,
// returns 0 and does nothing without an owner controller.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_asce.h"

int TSShadow_Join(tagTsAsce* context, uint32_t asceId, uint8_t flags, uint8_t nameLength, const uint8_t* name,
                  uint16_t dataLength, const uint8_t* data);
int TSShadow_UpdateLocalInfo(tagTsAsce* context, uint32_t asceId, const TSLocalInfo* info);
int TSShadow_PointerMove(tagTsAsce* context, uint32_t asceId, TSPoint16 position);
int TSShadow_ChangeToSystemPointer(tagTsAsce* context, uint32_t asceId);
int TSShadow_ChangeToMonoPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                 uint16_t height, const uint8_t* andMask, const uint8_t* xorMask);
int TSShadow_ChangeToColorPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                  uint16_t height, uint16_t bits, const uint8_t* mask, const uint8_t* colour);
int TSShadow_ShadowMouseEvent(tagTsAsce* context, uint32_t asceId, uint32_t unused, uint8_t event, int16_t x,
                              int16_t y);
int TSShadow_ClearCache(tagTsAsce* context, uint32_t asceId, uint8_t action);
int TSShadow_RequestCachePdu(tagTsAsce* context, uint32_t asceId, uint32_t cachePduId, uint16_t cacheIndex);

// The session slots of the playback registration; the drawing slots stay
// as they are.
void TShInstallSessionCallbacks(tagTShareRegistration* registration);
