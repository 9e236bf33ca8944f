/*
 * Sets up and tears down a share context and gives its callers access to four send buffers and two
 * cache sets. TShareInitialize has to run first, since the other calls rely on the buffers, flags
 * and caches it puts in place. Setting, getting and clearing a buffer all test that buffer's
 * in-send flag, so its memory is not swapped, handed out or reset while a packet is open. The last
 * two functions work on the new-bitmap caches: one checks the remote set for an id, the other
 * builds a packet from the local set.
 */
#include "appshare/tshapi/ts_asce.h"

#include <cstring>

#include "appshare/tshapi/ts_byte_order.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_mem_archive.h"
#include "appshare/util/as_trace.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

// A template because buffer 4 has a type of its own. Assigning a fresh value first clears the used
// count, the open packet and buffer 4's second counter, so nothing still refers to the old memory.
template <class Buffer>
void Install(Buffer& buffer, uint8_t* address, uint32_t capacity) {
  buffer = Buffer{};
  buffer.address = address;
  buffer.capacity = capacity;
}

int Set(uint8_t inSend, TShSendBuffer& buffer, uint8_t* address, uint32_t capacity) {
  if (inSend) return 1;
  Install(buffer, address, capacity);
  return 0;
}

// Either out pointer may be null. A refusal still writes null and 0, so a caller that ignores the
// result finds no stale address.
template <class Buffer>
int Get(uint8_t inSend, const Buffer& buffer, uint8_t** address, uint32_t* used) {
  if (inSend) {
    if (address) *address = nullptr;
    if (used) *used = 0;
    return 1;
  }
  if (address) *address = buffer.address;
  if (used) *used = buffer.used;
  return 0;
}

int Clear(uint8_t inSend, TShSendBuffer& buffer) {
  if (inSend) return 1;
  buffer.used = 0;
  return 0;
}

}  // namespace

int TShareInitialize(tagTsAsce* context, const tagTShareRegistration* registration, uint8_t* buffer1,
                     uint32_t capacity1, uint8_t* buffer2, uint32_t capacity2, uint8_t* buffer3, uint32_t capacity3,
                     uint8_t* buffer4, uint32_t capacity4, uint32_t ownAsceId, uint8_t optionFlags, const char* name) {
  AsTrace(1, "TShareInitialize___Begin!!!___");
  TSTestLittleEndian();
  context->registration = registration ? *registration : tagTShareRegistration{};
  context->endpointName[0] = 0;
  if (name != nullptr) {
    // The length is cut to 65 so that the terminator fits in the 66 bytes: a name of 70 characters
    // keeps its first 65.
    strncpy_s(context->endpointName, sizeof context->endpointName, name,
              strnlen_s(name, sizeof context->endpointName - 1));
  }
  context->optionFlags = optionFlags;
  context->sendStamp = kTShIdleSendStamp;
  Install(context->sendBuffer1, buffer1, capacity1);
  Install(context->sendBuffer2, buffer2, capacity2);
  Install(context->sendBuffer3, buffer3, capacity3);
  Install(context->sendBuffer4, buffer4, capacity4);
  // The id goes in before the set is initialised, so TShInitASCEInfo has to leave asceId alone for
  // TSAPI_GetShareID to report it.
  context->localASCEInfo.asceId = ownAsceId;
  TShInitASCEInfo(&context->localASCEInfo);
  context->remoteASCEInfo = tagTShASCEInfo{};
  TShInitASCEInfo(&context->remoteASCEInfo);
  context->inSend1 = context->inSend2 = context->inSend3 = context->inSend4 = 0;
  context->sendCompression = 0;
  CacheClearAll(&context->localASCEInfo.caches[kTShNewBitmapCache]);
  CacheClearAll(&context->remoteASCEInfo.caches[kTShNewBitmapCache]);
  // g_GlobalCtrl lives outside the context, so setting up or finalising one context reinitialises
  // it for the others too.
  g_GlobalCtrl.Initialize();
  AsTrace(1, "TShareInitialize___End!!!___");
  return 0;
}

int TShareFinalize(tagTsAsce* context) {
  AsTrace(1, "TShareFinalize___Begin!!!___");
  // Entries are released before the remote set is overwritten; the other way round their pointers
  // would be lost.
  TShFinalASCEInfo(&context->localASCEInfo);
  TShFinalASCEInfo(&context->remoteASCEInfo);
  context->remoteASCEInfo = tagTShASCEInfo{};
  g_GlobalCtrl.Initialize();
  // The memory came from the caller, so the addresses are dropped and not freed.
  context->sendBuffer1 = context->sendBuffer2 = context->sendBuffer3 = TShSendBuffer{};
  context->sendBuffer4 = TShSendBufferEx{};
  AsTrace(1, "TShareFinalize___End!!!___");
  return 0;
}

// Empties the remote set as well as the local one. The ids remain, so TShGetRemoteASCEInfo still
// finds a remote set that was known before.
int TShareClearLocalCache(tagTsAsce* context) {
  TShReInitASCEInfo(&context->remoteASCEInfo);
  TShReInitASCEInfo(&context->localASCEInfo);
  return 0;
}

uint32_t TSAPI_GetShareID(const tagTsAsce* context) { return context->localASCEInfo.asceId; }

// Each buffer goes with its own flag, so an open packet in one does not block calls on the others.
int TShareSetCommBuffer(tagTsAsce* c, uint8_t* a, uint32_t n) { return Set(c->inSend1, c->sendBuffer1, a, n); }
int TShareSetCommBufferP0(tagTsAsce* c, uint8_t* a, uint32_t n) { return Set(c->inSend2, c->sendBuffer2, a, n); }
int TShareSetCommBufferP1(tagTsAsce* c, uint8_t* a, uint32_t n) { return Set(c->inSend3, c->sendBuffer3, a, n); }
int TShareGetCommBuffer(tagTsAsce* c, uint8_t** a, uint32_t* u) { return Get(c->inSend1, c->sendBuffer1, a, u); }
int TShareGetCommBufferP0(tagTsAsce* c, uint8_t** a, uint32_t* u) { return Get(c->inSend2, c->sendBuffer2, a, u); }
int TShareGetCommBufferP1(tagTsAsce* c, uint8_t** a, uint32_t* u) { return Get(c->inSend3, c->sendBuffer3, a, u); }
int TShareGetBufferData(tagTsAsce* c, uint8_t** a, uint32_t* u) { return TShareGetCommBuffer(c, a, u); }
int TShareGetBufferDataP0(tagTsAsce* c, uint8_t** a, uint32_t* u) { return TShareGetCommBufferP0(c, a, u); }
int TShareGetBufferDataP1(tagTsAsce* c, uint8_t** a, uint32_t* u) { return TShareGetCommBufferP1(c, a, u); }
int TShareClearBuffer(tagTsAsce* c, uint32_t) { return Clear(c->inSend1, c->sendBuffer1); }
int TShareClearBufferP0(tagTsAsce* c, uint32_t) { return Clear(c->inSend2, c->sendBuffer2); }
int TShareClearBufferP1(tagTsAsce* c, uint32_t) { return Clear(c->inSend3, c->sendBuffer3); }

int TShareGetCommBufferEx(tagTsAsce* c, uint8_t** a, uint32_t* u, uint32_t* second) {
  const int result = Get(c->inSend4, c->sendBuffer4, a, u);
  // The second counter follows the same rule as the other outputs: 0 when the call is refused.
  if (second) *second = result == 0 ? c->sendBuffer4.secondCount : 0;
  return result;
}
int TShareGetBufferDataEx(tagTsAsce* c, uint8_t** a, uint32_t* u) { return Get(c->inSend4, c->sendBuffer4, a, u); }
int TShareClearBufferEx(tagTsAsce* c, uint32_t) {
  if (c->inSend4) return 1;
  c->sendBuffer4.used = 0;
  c->sendBuffer4.secondCount = 0;
  return 0;
}

int TShareCheckCacheExist(tagTsAsce* context, uint32_t cachePduId, uint16_t index) {
  // index can be as high as 65535, so its bound is tested before the slot is read. A slot out of
  // range and a slot with another id both end in the trace and 0.
  AsCache& cache = context->remoteASCEInfo.caches[kTShNewBitmapCache];
  // A slot the cache does not have carries no id at all.
  if (index < cache.entryCount && CacheGetItemPduId(&cache, index) == cachePduId) return 1;
  AsTrace(4, "______________CHECK CACHE FAILED CPDUID=%d, && CIDX=%d,________Request?_____", int(cachePduId),
          int(index));
  return 0;
}

uint32_t TShareGetCachePduData(tagTsAsce* context, uint32_t cachePduId, uint16_t index, uint8_t* out,
                               uint32_t outCapacity) {
  const TSBitmapCacheStruct* entry = TShGetNewBitmapCacheItem(&context->localASCEInfo, index);
  // The sum is made in 64 bits: in 32 bits a dataSize of 0xFFFFFFF0 plus 64 would wrap to 48 and
  // let a small buffer through. The 64 bytes are for the packet header and record that go ahead of
  // the data.
  if (entry == nullptr || out == nullptr || uint64_t(outCapacity) < uint64_t(entry->dataSize) + 64) return 0;
  TSNewCacheBitmapOrder record;
  record.asceId = context->localASCEInfo.asceId;
  record.cacheIndex = index;
  record.pduId = cachePduId;
  record.cacheId = 5;
  record.width = entry->width;
  record.height = entry->height;
  record.bitsPerPixel = entry->bitsPerPixel;
  record.dataSize = entry->dataSize;
  record.compression = entry->compression;
  TSDataPacket header;
  header.type = TSNewCacheBitmapOrder::kType;
  // The length counts the packet header itself, so the same number serves as the return value for
  // the whole packet.
  header.length = TSDataPacket::kSize + TSNewCacheBitmapOrder::kSize + entry->dataSize;
  TSMemArchive archive(out, outCapacity);
  header.SerializeTo(archive);
  record.SerializeTo(archive);
  archive.Append(entry->Data(), entry->dataSize, false);
  return header.length;
}
