// Packets that come with an option record: the sender's PDU sequence and
// groups are followed, PDUs are played at once or held in the pending list
// of g_GlobalCtrl until their group has ended and the new-bitmap cache data
// they depend on has arrived, and missing data is asked for through the
// request slot. Held PDUs play out in arrival order.
//
// Option record: u32 PDU id, u16 option type, then for type 0 a u16 count
// of (u32 cache PDU id, u16 cache index) pairs, and for a 12-byte type 5
// the u32 PDU id that closes the group it opens.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_global_control.h"

constexpr int kTShRequestCacheSlot = 58;
using TShRequestCacheProc = int (*)(tagTsAsce*, uint32_t asceId, uint32_t cachePduId, uint16_t cacheIndex);

// A waiting entry is played without its data once its counter passes this.
constexpr uint32_t kTShShowCounterLimit = 50;

int TShRcvConnectDataCallBack(tagTsAsce* context, const uint8_t* run, int size, const uint8_t* option,
                              int optionLength);
// Plays every packet of a run with the PDU id; always 0.
int TShRcvConnectDataCallBackX(tagTsAsce* context, const uint8_t* run, int size, uint32_t pduId);
// 1 when the pending list is empty afterwards.
int CheckShowOutGroup(tagTsAsce* context);
// 1 when the dependency needs no request, 0 after one was issued.
int CheckRequestCacheExist(tagTsAsce* context, CTShareGlobalControl* control, uint32_t cachePduId,
                           uint16_t cacheIndex);
// Index of the first entry that was waiting for the id, -1 when none.
int UpdateWaitingCacheRequesting(tagTsAsce* context, CTShareGlobalControl* control, uint32_t cachePduId,
                                 uint32_t unused);
void UpdateShowGroupCounter(CTShareGlobalControl* control, int first, int last, int increment);
