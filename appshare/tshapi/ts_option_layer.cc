#include "appshare/tshapi/ts_option_layer.h"

#include <cstring>

#include "appshare/tshapi/ts_byte_order.h"
#include "appshare/tshapi/ts_receive.h"
#include "appshare/util/as_trace.h"

namespace {

constexpr uint16_t kGroup = 5;
constexpr uint16_t kCacheBack = 4;

CTShareArray& Pending() { return g_GlobalCtrl.m_PendingPduList; }

CTSharePendingPduList* EntryAt(int32_t i) { return static_cast<CTSharePendingPduList*>(Pending().items[i]); }

uint32_t U32(const uint8_t* p) {
  uint32_t v;
  TSReadDWORD(p, &v);
  return v;
}
uint16_t U16(const uint8_t* p) {
  uint16_t v;
  TSReadWORD(p, &v);
  return v;
}

void Play(tagTsAsce* context, const uint8_t* run, int size, uint32_t pduId) {
  TShRcvConnectDataCallBackX(context, run, size, pduId);
}

// Marks the end of a group and plays out what is ready.
int GroupEnd(tagTsAsce* context, uint16_t type) {
  g_GlobalCtrl.receiveOutOfOrder = 0;
  if (Pending().count == 0) {
    AsTrace(1, "m_dwFirePduID=0 ,but m_PendingPduList.GetCount()=0, nothing is shown ,pdutype=%d,pduid", type);
    return 0;
  }
  if (!Pending().Add(new CTSharePendingPduList)) return 0;
  CheckShowOutGroup(context);
  UpdateShowGroupCounter(&g_GlobalCtrl, 0, Pending().count - 1, 1);
  return 0;
}

}  // namespace

int TShRcvConnectDataCallBackX(tagTsAsce* context, const uint8_t* run, int size, uint32_t pduId) {
  uint8_t badType = 0;
  const bool whole = TShWalkPackets(
      run, size,
      [&](uint8_t type, const uint8_t* pdu, uint32_t length) {
        TShReceiveDataCallBack(context, type, pdu, int(length), pduId);
        return true;
      },
      &badType);
  if (!whole) AsTrace(8, "Invalid package is receieved. packet#=%d", badType);
  return 0;
}

int CheckRequestCacheExist(tagTsAsce* context, CTShareGlobalControl* control, uint32_t cachePduId,
                           uint16_t cacheIndex) {
  // Asked for already by a held PDU (any of its pairs).
  CTShareArray& list = control->m_PendingPduList;
  for (int32_t i = 0; i < list.count; ++i) {
    const auto* entry = static_cast<const CTSharePendingPduList*>(list.items[i]);
    if (entry == nullptr) continue;
    for (const auto& d : entry->dependencies) {
      if (d.cachePduId == cachePduId) return 1;
    }
  }
  if (TShareCheckCacheExist(context, cachePduId, cacheIndex)) return 1;
  AsTrace(1, " -->Request the cache from CB: CPDUID=%d, CIDX=%d", int(cachePduId), int(cacheIndex));
  if (auto request = TShCallbackAt<TShRequestCacheProc>(context->registration, kTShRequestCacheSlot)) {
    request(context, context->remoteASCEInfo.asceId, cachePduId, cacheIndex);
  }
  return 0;
}

int UpdateWaitingCacheRequesting(tagTsAsce*, CTShareGlobalControl* control, uint32_t cachePduId, uint32_t) {
  int first = -1;
  CTShareArray& list = control->m_PendingPduList;
  for (int32_t i = 0; i < list.count; ++i) {
    auto* entry = static_cast<CTSharePendingPduList*>(list.items[i]);
    if (entry == nullptr || entry->waiting <= 0) continue;
    // A delivery serves every pair of the entry that names it.
    bool served = false;
    for (auto& d : entry->dependencies) {
      if (!d.waiting || d.cachePduId != cachePduId) continue;
      d.waiting = false;
      --entry->waiting;
      served = true;
    }
    if (served && first < 0) first = i;
  }
  return first;
}

void UpdateShowGroupCounter(CTShareGlobalControl* control, int first, int last, int increment) {
  CTShareArray& list = control->m_PendingPduList;
  if (first < 0 || last >= list.count || increment <= 0 || first > last) return;
  for (int i = first; i <= last; ++i) {
    auto* entry = static_cast<CTSharePendingPduList*>(list.items[i]);
    if (entry != nullptr && entry->waiting > 0) entry->showCounter += uint32_t(increment);
  }
}

int CheckShowOutGroup(tagTsAsce* context) {
  CTShareArray& list = Pending();
  while (list.count > 0) {
    // Find the end of the first complete group; stop at an entry still
    // waiting for data whose patience has not run out.
    bool complete = false;
    for (int32_t i = 0; i < list.count;) {
      CTSharePendingPduList* entry = EntryAt(i);
      if (entry == nullptr) {
        list.RemoveAt(i);
        continue;
      }
      if (entry->IsGroupEnd()) {
        complete = true;
        break;
      }
      if (entry->waiting > 0 && entry->showCounter <= kTShShowCounterLimit) {
        AsTrace(4,
                "___Show out pending ______[PDUID=%d] [CPDUID=%d, CIDX=%d] totalcount[%d] ShowCounter[%d]___________"
                "____ ",
                int(entry->pduId), int(entry->dependencyPduId), int(entry->dependencyIndex), int(list.count),
                int(entry->showCounter));
        return 0;
      }
      ++i;
    }
    if (!complete) return 0;
    bool played = false;
    uint32_t lastPlayed = 0;
    while (list.count > 0) {
      CTSharePendingPduList* entry = EntryAt(0);
      const bool marker = entry->IsGroupEnd();
      if (!marker) {
        if (entry->waiting > 0) {
          AsTrace(4, "_!!!__ CACHE BACK LOST __[PDUID=%d] <-: [CPDUID=%d, CIDX=%d] ShowCounter[%d]_______________ ",
                  int(entry->pduId), int(entry->dependencyPduId), int(entry->dependencyIndex),
                  int(entry->showCounter));
        }
        g_GlobalCtrl.showingEntry = entry;
        Play(context, entry->data, int(entry->dataSize), entry->pduId);
        g_GlobalCtrl.showingEntry = nullptr;
        played = true;
        lastPlayed = entry->pduId;
      }
      list.RemoveAt(0);
      delete entry;
      if (marker) break;
    }
    if (played) {
      AsTrace(1, "___Show out group _ to [PDUID=%d] pending count [%d]____________________ ", int(lastPlayed),
              int(list.count));
    }
  }
  return 1;
}

int TShRcvConnectDataCallBack(tagTsAsce* context, const uint8_t* run, int size, const uint8_t* option,
                              int optionLength) {
  CTShareGlobalControl& g = g_GlobalCtrl;
  if (option == nullptr || optionLength <= 5) {
    g.checkCachePduId = 0;
    Play(context, run, size, 0);
    return 0;
  }
  g.checkCachePduId = 1;
  const uint32_t pduId = U32(option);
  const uint16_t type = U16(option + 4);
  // A dependency count the record cannot hold refuses it whole.
  uint16_t dependencyCount = 0;
  if (type == 0 && optionLength >= 14) {
    dependencyCount = U16(option + 6);
    if (dependencyCount > uint64_t(optionLength - 8) / 6) {
      AsTrace(8, "option record PDUID=%d: %d dependencies do not fit %d bytes", int(pduId), dependencyCount,
              optionLength);
      return 0;
    }
  }

  if (type == kCacheBack) {
    if (run == nullptr || size <= 0) {
      AsTrace(8, "___NOT found TS_OPTIONPDUTYPE_CACHEBACK CPDUID=%d, ___", int(pduId));
    } else {
      Play(context, run, size, pduId);
    }
    const int k = UpdateWaitingCacheRequesting(context, &g, pduId, 0);
    AsTrace(4, "CacheBackPID=%d", int(pduId));
    UpdateShowGroupCounter(&g, 0, k - 1, 3);
    return CheckShowOutGroup(context);
  }

  if (!g.receiveOutOfOrder) {
    bool outOfOrder = false;
    if (type == kGroup) {
      if (g.m_dwFirePduID != 0) {
        g.receiveOutOfOrder = 1;
        outOfOrder = true;
      } else if (optionLength == 12) {
        g.m_dwFirePduID = U32(option + 8);
        g.receiveNextPduId = pduId + 1;
      } else {
        g.m_dwFirePduID = 0;
      }
    } else if (pduId == g.receiveNextPduId) {
      g.receiveNextPduId = pduId + 1;
    } else if (type == 0) {
      g.receiveOutOfOrder = 1;
      outOfOrder = true;
    }
    if (!outOfOrder && g.m_dwFirePduID == pduId) g.m_dwFirePduID = 0;
  }

  if (type == 6 || type == 7 || type == 8 || ((type == 9 || type == 10) && Pending().count == 0)) {
    Play(context, run, size, pduId);
    return 0;
  }
  if (type == 1) {
    Play(context, run, size, pduId);
    UpdateWaitingCacheRequesting(context, &g, pduId, 0);
    return 0;
  }
  if (type == 2) {
    g.m_dwFirePduID = 0;
    return GroupEnd(context, type);
  }
  if (type == kGroup) return g.m_dwFirePduID != 0 ? 0 : GroupEnd(context, type);
  if ((type == 12 || type == 13) && (g.m_dwFirePduID == 0 || g.m_dwFirePduID == 0xFFFFFFFF)) {
    g.receiveOutOfOrder = 0;
    Play(context, run, size, pduId);
    return 1;
  }

  auto* entry = new CTSharePendingPduList(run, size > 0 ? uint32_t(size) : 0, pduId, type);
  if (!Pending().Add(entry)) {
    delete entry;
    return 0;
  }
  AsTrace(1, "pdutype!=TS_OPTIONPDUTYPE_GROUP ,and the type is %d", type);
  if (type == 0) {
    if (optionLength < 14) return 0;
    for (uint16_t i = 0; i < dependencyCount; ++i) {
      const uint8_t* pair = option + 8 + 6 * size_t(i);
      const uint32_t cachePduId = U32(pair);
      const uint16_t cacheIndex = U16(pair + 4);
      bool waits = false;
      if (cachePduId != 0 && cachePduId != pduId && CheckRequestCacheExist(context, &g, cachePduId, cacheIndex) == 0) {
        ++entry->waiting;
        waits = true;
      }
      entry->dependencies.push_back({cachePduId, cacheIndex, waits});
      entry->dependencyPduId = cachePduId;
      entry->dependencyIndex = cacheIndex;
    }
  }
  if (g.m_dwFirePduID != 0) return 0;
  return GroupEnd(context, type);
}
