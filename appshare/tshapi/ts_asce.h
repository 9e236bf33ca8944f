// The share context: what one user of the share engine keeps (callbacks,
// send buffers, the local and remote cache sets, its name), and the calls
// that set it up, clear it, tear it down, register and collect its send
// buffers and answer for its caches. An in-memory record only: the callback
// slots and buffer addresses are pointer-sized.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_share_cache.h"
#include "appshare/tshapi/ts_value_records.h"

struct tagTsAsce;

using TShareCallback = void (*)();
constexpr int kTShareCallbackSlots = 59;

// The renderer and event callbacks by slot; a null slot ignores its PDUs.
struct tagTShareRegistration {
  TShareCallback slot[kTShareCallbackSlots] = {};
};

// The typed forms of the slots the engine itself calls. Every callback
// takes the context and then the sender's ASCE id.
constexpr int kTShMonoPointerSlot = 9;
constexpr int kTShColorPointerSlot = 10;
using TShMonoPointerProc = int (*)(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                   uint16_t height, const uint8_t* andMask, const uint8_t* xorMask);
using TShColorPointerProc = int (*)(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                    uint16_t height, uint16_t bitsPerPixel, const uint8_t* andMask,
                                    const uint8_t* image);

template <class Proc>
TShareCallback TShAsCallback(Proc proc) {
  return reinterpret_cast<TShareCallback>(proc);
}
template <class Proc>
Proc TShCallbackAt(const tagTShareRegistration& registration, int slot) {
  return reinterpret_cast<Proc>(registration.slot[slot]);
}

// Buffers 1 to 3.
struct TShSendBuffer {
  uint8_t* address = nullptr;
  uint32_t capacity = 0;
  uint32_t used = 0;
  uint8_t* openPacket = nullptr;  // the packet being written, null when none
};
// Buffer 4 also keeps a second counter, cleared with the used count.
struct TShSendBufferEx {
  uint8_t* address = nullptr;
  uint32_t capacity = 0;
  uint32_t used = 0;
  uint32_t secondCount = 0;
  uint8_t* openPacket = nullptr;
};

constexpr int kTShEndpointNameSize = 66;  // 65 characters and the terminator

struct tagTsAsce {
  tagTShareRegistration registration;
  TSLocalInfo localInfo;
  TShSendBuffer sendBuffer1, sendBuffer2, sendBuffer3;
  tagTShASCEInfo localASCEInfo;
  tagTShASCEInfo remoteASCEInfo;
  uint8_t inSend1 = 0, inSend2 = 0, inSend3 = 0;
  void* owner = nullptr;
  uint32_t sendStamp = 0;
  uint8_t optionFlags = 0;
  char endpointName[kTShEndpointNameSize] = {};
  uint8_t sendCompression = 0;
  TShSendBufferEx sendBuffer4;
  uint8_t inSend4 = 0;
};

constexpr uint32_t kTShIdleSendStamp = 0xFFFFFFFE;

// All return 0.
int TShareInitialize(tagTsAsce* context, const tagTShareRegistration* registration, uint8_t* buffer1,
                     uint32_t capacity1, uint8_t* buffer2, uint32_t capacity2, uint8_t* buffer3, uint32_t capacity3,
                     uint8_t* buffer4, uint32_t capacity4, uint32_t ownAsceId, uint8_t optionFlags, const char* name);
int TShareFinalize(tagTsAsce* context);
int TShareClearLocalCache(tagTsAsce* context);

uint32_t TSAPI_GetShareID(const tagTsAsce* context);
// The remote cache set once a remote ASCE id is known, else null; there is
// one remote sender, so the id is not compared.
inline tagTShASCEInfo* TShGetRemoteASCEInfo(tagTsAsce* context, uint32_t) {
  return context->remoteASCEInfo.asceId != 0 ? &context->remoteASCEInfo : nullptr;
}

// Send buffers: 0 done, 1 refused (a packet is open in that buffer; the
// getters then report null and 0).
int TShareSetCommBuffer(tagTsAsce* context, uint8_t* address, uint32_t capacity);
int TShareSetCommBufferP0(tagTsAsce* context, uint8_t* address, uint32_t capacity);
int TShareSetCommBufferP1(tagTsAsce* context, uint8_t* address, uint32_t capacity);
int TShareGetCommBuffer(tagTsAsce* context, uint8_t** address, uint32_t* used);
int TShareGetCommBufferP0(tagTsAsce* context, uint8_t** address, uint32_t* used);
int TShareGetCommBufferP1(tagTsAsce* context, uint8_t** address, uint32_t* used);
int TShareGetBufferData(tagTsAsce* context, uint8_t** address, uint32_t* used);
int TShareGetBufferDataP0(tagTsAsce* context, uint8_t** address, uint32_t* used);
int TShareGetBufferDataP1(tagTsAsce* context, uint8_t** address, uint32_t* used);
int TShareClearBuffer(tagTsAsce* context, uint32_t unused);
int TShareClearBufferP0(tagTsAsce* context, uint32_t unused);
int TShareClearBufferP1(tagTsAsce* context, uint32_t unused);
int TShareGetCommBufferEx(tagTsAsce* context, uint8_t** address, uint32_t* used, uint32_t* secondCount);
int TShareGetBufferDataEx(tagTsAsce* context, uint8_t** address, uint32_t* used);
int TShareClearBufferEx(tagTsAsce* context, uint32_t unused);

// 1 when the slot of the remote new-bitmap cache carries that PDU id.
int TShareCheckCacheExist(tagTsAsce* context, uint32_t cachePduId, uint16_t index);
// Writes one new-bitmap packet (header, record, stored data) for the local
// new-bitmap entry at index; its length, or 0 without an entry or when out
// has less room than the stored data and 64 bytes.
uint32_t TShareGetCachePduData(tagTsAsce* context, uint32_t cachePduId, uint16_t index, uint8_t* out,
                               uint32_t outCapacity);
