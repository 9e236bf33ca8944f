#include "appshare/tshapi/ts_send_packets.h"

#include <cstring>
#include <memory>
#include <vector>

#include "appshare/tshapi/ts_annotation_records.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_key_frame.h"
#include "appshare/tshapi/ts_mem_archive.h"
#include "appshare/tshapi/ts_session_records.h"
#include "appshare/tshapi/ts_share_cache.h"
#include "appshare/util/as_cache.h"
#include "appshare/util/as_trace.h"

namespace {

constexpr uint32_t kHeader = 5;  // type and length

template <class Buffer>
uint32_t Free(const Buffer& b) {
  return b.address && b.capacity > b.used ? b.capacity - b.used : 0;
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Buffers 1 to 3: the stamp, the type and a reserved length.
int BeginGeneric(tagTsAsce* context, uint8_t& open, TShSendBuffer& b, uint8_t type) {
  if (open || Free(b) < 10) {
    AsAssertLine(__FILE__, __LINE__);
    return 1;
  }
  uint8_t* p = b.address + b.used;
  PutLe32(p, context->sendStamp);
  b.openPacket = p + 4;
  b.openPacket[0] = type;
  b.used += 4 + kHeader;
  open = 1;
  context->sendStamp = kTShIdleSendStamp;
  return 0;
}

template <class Buffer>
uint8_t* FreeAddress(uint8_t open, Buffer& b) {
  return open && b.address ? b.address + b.used : nullptr;
}

template <class Buffer>
int Append(uint8_t open, Buffer& b, const void* data, uint32_t length) {
  if (!open || length > Free(b)) {
    AsAssertLine(__FILE__, __LINE__);
    return 1;
  }
  uint8_t* at = b.address + b.used;
  if (data != at && length) std::memmove(at, data, length);
  b.used += length;
  return 0;
}

template <class Buffer>
int End(uint8_t& open, Buffer& b) {
  if (!open) return 0;
  PutLe32(b.openPacket + 1, uint32_t(b.address + b.used - b.openPacket));
  b.openPacket = nullptr;
  open = 0;
  return 0;
}

}  // namespace

int TShBeginSendData(tagTsAsce* c, uint8_t type) { return BeginGeneric(c, c->inSend1, c->sendBuffer1, type); }
uint8_t* TShGetFreeSendBuffer(tagTsAsce* c) { return FreeAddress(c->inSend1, c->sendBuffer1); }
uint32_t TShGetFreeSendBufferSize(tagTsAsce* c) { return c->inSend1 ? Free(c->sendBuffer1) : 0; }
int TShSendData(tagTsAsce* c, const void* d, uint32_t n) { return Append(c->inSend1, c->sendBuffer1, d, n); }
int TShEndSendData(tagTsAsce* c) { return End(c->inSend1, c->sendBuffer1); }

int TShBeginSendDataP0(tagTsAsce* c, uint8_t type) { return BeginGeneric(c, c->inSend2, c->sendBuffer2, type); }
uint8_t* TShGetFreeSendBufferP0(tagTsAsce* c) { return FreeAddress(c->inSend2, c->sendBuffer2); }
uint32_t TShGetFreeSendBufferSizeP0(tagTsAsce* c) { return c->inSend2 ? Free(c->sendBuffer2) : 0; }
int TShSendDataP0(tagTsAsce* c, const void* d, uint32_t n) { return Append(c->inSend2, c->sendBuffer2, d, n); }
int TShEndSendDataP0(tagTsAsce* c) { return End(c->inSend2, c->sendBuffer2); }

int TShBeginSendDataP1(tagTsAsce* c, uint8_t type) { return BeginGeneric(c, c->inSend3, c->sendBuffer3, type); }
uint8_t* TShGetFreeSendBufferP1(tagTsAsce* c) { return FreeAddress(c->inSend3, c->sendBuffer3); }
uint32_t TShGetFreeSendBufferSizeP1(tagTsAsce* c) { return c->inSend3 ? Free(c->sendBuffer3) : 0; }
int TShSendDataP1(tagTsAsce* c, const void* d, uint32_t n) { return Append(c->inSend3, c->sendBuffer3, d, n); }
int TShEndSendDataP1(tagTsAsce* c) { return End(c->inSend3, c->sendBuffer3); }

int TShBeginSendDataEx(tagTsAsce* c, uint8_t type) {
  TShSendBufferEx& b = c->sendBuffer4;
  if (c->inSend4 || Free(b) < 6) {
    AsAssertLine(__FILE__, __LINE__);
    return 1;
  }
  b.openPacket = b.address + b.used;
  b.openPacket[0] = type;
  b.used += kHeader;
  c->inSend4 = 1;
  return 0;
}
uint8_t* TShGetFreeSendBufferEx(tagTsAsce* c) {
  return c->sendBuffer4.address ? c->sendBuffer4.address + c->sendBuffer4.used : nullptr;
}
uint32_t TShGetFreeSendBufferSizeEx(tagTsAsce* c) { return Free(c->sendBuffer4); }
int TShSendDataEx(tagTsAsce* c, const void* d, uint32_t n) { return Append(c->inSend4, c->sendBuffer4, d, n); }
int TShSendDataInt16Ex(tagTsAsce* c, uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  return Append(c->inSend4, c->sendBuffer4, b, 2);
}
int TShSendDataInt32Ex(tagTsAsce* c, uint32_t v) {
  uint8_t b[4];
  PutLe32(b, v);
  return Append(c->inSend4, c->sendBuffer4, b, 4);
}
int TShEndSendDataEx(tagTsAsce* c) { return End(c->inSend4, c->sendBuffer4); }

int TShEndSendDiscardableData(uint8_t) { return 0; }

const TShSendBufferOps kTShSendBuffer1{TShBeginSendData, TShGetFreeSendBuffer, TShGetFreeSendBufferSize, TShSendData,
                                       TShEndSendData};
const TShSendBufferOps kTShSendBuffer2{TShBeginSendDataP0, TShGetFreeSendBufferP0, TShGetFreeSendBufferSizeP0,
                                       TShSendDataP0, TShEndSendDataP0};
const TShSendBufferOps kTShSendBuffer3{TShBeginSendDataP1, TShGetFreeSendBufferP1, TShGetFreeSendBufferSizeP1,
                                       TShSendDataP1, TShEndSendDataP1};
const TShSendBufferOps kTShSendBuffer4{TShBeginSendDataEx, TShGetFreeSendBufferEx, TShGetFreeSendBufferSizeEx,
                                       TShSendDataEx, TShEndSendDataEx};

namespace {

template <class R>
uint32_t Standalone(const R& record, const void* tail, uint32_t tailLength, uint8_t* out, uint32_t* size) {
  const uint32_t total = kHeader + R::kSize + tailLength;
  if (out) {
    TSMemArchive archive(out, total);
    TSDataPacket header;
    header.type = R::kType;
    header.length = total;
    header.SerializeTo(archive);
    record.SerializeTo(archive);
    if (tailLength) std::memcpy(out + kHeader + R::kSize, tail, tailLength);
  }
  if (size) *size = total;
  return total;
}

}  // namespace

uint32_t TSAPI_CreateUserJoinPDU(uint32_t asceId, uint8_t flags, uint8_t nameLength, const char* name, uint8_t* out,
                                 uint32_t* size) {
  TSAscePDU r;
  r.asceId = asceId;
  r.flags = flags;
  r.nameLength = name ? nameLength : 0;
  r.dataLength = 0;
  return Standalone(r, name, r.nameLength, out, size);
}

uint32_t TSAPI_CreateClearCachePDU(uint32_t asceId, uint8_t action, uint8_t* out, uint32_t* size) {
  TSClearCachePDU r;
  r.asceId = asceId;
  r.action = action;
  return Standalone(r, nullptr, 0, out, size);
}

uint32_t TSAPI_CreateUpdateLocalPDU(uint32_t asceId, int16_t width, int16_t height, uint8_t* out, uint32_t* size) {
  TSUpdateLocalInfoPDU r;
  r.asceId = asceId;
  r.localInfo.desktopWidth = width;
  r.localInfo.desktopHeight = height;
  return Standalone(r, nullptr, 0, out, size);
}

uint32_t TSAPI_CreateCapibilityNegotiatePDU(uint32_t asceId, uint16_t length, const uint8_t* data, uint8_t* out,
                                            uint32_t* size) {
  TSCapibilityPDU r;
  r.asceId = asceId;
  r.dataLength = data ? length : 0;
  return Standalone(r, data, r.dataLength, out, size);
}

int TSAPI_PointerMove(tagTsAsce* context, uint32_t asceId, int16_t x, int16_t y) {
  TSPointerMovePDU r;
  r.asceId = asceId;
  r.x = x;
  r.y = y;
  TShSendRecord(kTShSendBuffer1, context, r);
  return 0;
}


uint32_t TShSendSpecialOptionEx(tagTsAsce* context, uint32_t pduId, uint16_t option, const uint8_t* tail,
                                uint32_t tailLength, uint8_t** tailAt) {
  if (tailAt) *tailAt = nullptr;
  TSNewSpecialOptionOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.pduId = pduId;
  r.option = option;
  // The tail lands right after the fixed part of the packet.
  uint8_t* const at = context->inSend4 ? nullptr : TShGetFreeSendBufferEx(context);
  if (TShSendRecord(kTShSendBuffer4, context, r, {{tail, tailLength}}) && at && tailLength && tailAt)
    *tailAt = at + 5 + TSNewSpecialOptionOrder::kSize;
  return pduId;
}

uint32_t TShEndWithKeyFrame(tagTsAsce* context, uint16_t kind) {
  const uint8_t zero[2] = {0, 0};
  const uint32_t pduId = TShSendSpecialOptionEx(context, TShPGetUniqueGlobalPduID(), kind, zero, 2, nullptr);
  TShPSet2KeyFrame(context, pduId, kind, 0, 0, 0);
  return pduId;
}


int TSAPI_NewPointerMove(tagTsAsce* context, uint32_t asceId, int16_t x, int16_t y) {
  TSPointerMovePDU r;
  r.asceId = asceId;
  r.x = x;
  r.y = y;
  TShSendRecord(kTShSendBuffer4, context, r);
  TShEndWithKeyFrame(context, kTShKeyFramePointerMove);
  return 0;
}

int TSAPI_ClearCache(tagTsAsce* context, uint8_t action) {
  AsTrace(1, "TSAPI_ClearCache action=0x%02X", action);
  if (action & 0x20) {
    AsTrace(1, " ->TSAPI_ClearCache ONLY DO TS_CLEAR_UNIFIEDCACHE !!!");
    CacheClearAll(&context->localASCEInfo.caches[kTShNewBitmapCache]);
    CacheClearAll(&context->remoteASCEInfo.caches[kTShNewBitmapCache]);
    g_GlobalCtrl.Initialize();
    return 0;
  }
  if (action & 0x40) {
    g_GlobalCtrl.Initialize();
    return 0;
  }
  TSClearCachePDU r;
  r.asceId = context->localASCEInfo.asceId;
  r.action = action;
  TShSendRecord(kTShSendBuffer1, context, r);
  AsTrace(1, "-----------> TSAPI_ClearCache action=0x%08X <--------------------", unsigned(action));
  if (action == 0) {
    TShareClearLocalCache(context);
    TShPClearKeyframeAll(context);
    AsTrace(4, " key frame and local cache have been cleared, must refresh whole screen ! ");
  }
  return 0;
}

int TSAPI_ControlCommand(tagTsAsce* context, uint8_t command, uint8_t argument, uint32_t value) {
  TSControlCommandPDU r;
  r.asceId = context->localASCEInfo.asceId;
  r.command = command;
  r.argument = argument;
  r.value = value;
  const bool first = command == 6 || command == 10 || (command == 7 && (argument == 5 || argument == 8));
  TShSendRecord(first ? kTShSendBuffer1 : kTShSendBuffer2, context, r);
  return 0;
}

int TSAPI_OutputToConsole(tagTsAsce* context, uint32_t asceId, uint16_t consoleId, int8_t value1, int8_t value2,
                          int8_t value3, int8_t value4, const char* text) {
  auto r = std::make_unique<TSOutputToConsolePDU>();
  r->asceId = asceId;
  r->consoleId = consoleId;
  r->value1 = value1;
  r->value2 = value2;
  r->value3 = value3;
  r->value4 = value4;
  // A shorter text is not read past its end.
  if (text) std::memcpy(r->text.data(), text, strnlen(text, r->text.size()));
  TShSendRecord(kTShSendBuffer1, context, *r);
  return 0;
}

namespace {

TSUpdateLocalInfoPDU LocalInfo(tagTsAsce* context, uint32_t asceId, int16_t width, int16_t height) {
  TSUpdateLocalInfoPDU r;
  r.asceId = asceId;
  r.localInfo.desktopWidth = width;
  r.localInfo.desktopHeight = height;
  context->localInfo = r.localInfo;
  return r;
}

}  // namespace

int TSAPI_UpdateLocalInfo(tagTsAsce* context, uint32_t asceId, int16_t width, int16_t height) {
  TShSendRecord(kTShSendBuffer1, context, LocalInfo(context, asceId, width, height));
  g_GlobalCtrl.InitScreenSize(width, height);
  return 0;
}

int TSAPI_NewUpdateLocalInfo(tagTsAsce* context, uint32_t asceId, int16_t width, int16_t height) {
  TShSendRecord(kTShSendBuffer4, context, LocalInfo(context, asceId, width, height));
  TShEndWithKeyFrame(context, kTShKeyFrameLocalInfo);
  return 0;
}

namespace {

// The monitors the record announces, as they go on the wire.
std::vector<uint8_t> MonitorBytes(const TSUpdateLocalInfoExPDU& r, const TSMonitorInfo* monitors, const char* title,
                                  const char* line) {
  const TSLocalInfoEx& i = r.localInfo;
  AsTrace(1, title, int(i.monitorCount), int(i.screenRect.left), int(i.screenRect.top), int(i.screenRect.right),
          int(i.screenRect.bottom), int(i.imageRect.left), int(i.imageRect.top), int(i.imageRect.right),
          int(i.imageRect.bottom));
  for (uint32_t k = 0; monitors && k < r.MonitorCount(); ++k) {
    const TSMonitorInfo& m = monitors[k];
    AsTrace(1, line, int(m.monitorIndex), int(m.bitsPerPixel), int(m.monitorRect.left), int(m.monitorRect.top),
            int(m.monitorRect.right), int(m.monitorRect.bottom));
  }
  return TShRecordBytes(monitors, r.MonitorCount());
}

}  // namespace

int TSAPI_UpdateLocalInfoEx(tagTsAsce* context, uint32_t asceId, const TSLocalInfoEx& info,
                            const TSMonitorInfo* monitors) {
  TSUpdateLocalInfoExPDU r;
  r.asceId = asceId;
  r.localInfo = info;
  const std::vector<uint8_t> tail =
      MonitorBytes(r, monitors,
                   "TSAPI_NewUpdateLocalInfoEx Monitors count=[%d] screen={%d, %d, %d, %d}, image={%d, %d, %d, %d}",
                   "  monitor idx=%d :cbits(%d) {%d, %d, %d, %d}");
  TShSendRecord(kTShSendBuffer1, context, r, {{tail.data(), tail.size()}});
  return 0;
}

int TSAPI_NewUpdateLocalInfoEx(tagTsAsce* context, uint32_t asceId, const TSLocalInfoEx& info,
                               const TSMonitorInfo* monitors) {
  TSUpdateLocalInfoExPDU r;
  r.asceId = asceId;
  r.localInfo = info;
  const std::vector<uint8_t> tail = MonitorBytes(
      r, monitors,
      "TSAPI_NewUpdateLocalInfoEx Desktop Monitors count=%d screen={%d, %d, %d, %d}, image={%d, %d, %d, %d}",
      "   ==> idx=%d :clrbits(%d) {%d, %d, %d, %d}");
  TShSendRecord(kTShSendBuffer4, context, r, {{tail.data(), tail.size()}});
  TShEndWithKeyFrame(context, kTShKeyFrameLocalInfoEx);
  return 0;
}

int TSAPI_HostApplication(tagTsAsce* context, uint16_t applicationId, uint8_t nameLength, const char* name) {
  TSApplicationPDU r;
  r.asceId = context->localASCEInfo.asceId;
  r.action = 0;
  r.applicationId = applicationId;
  r.nameLength = name ? nameLength : 0;
  TShSendRecord(kTShSendBuffer3, context, r, {{name, r.nameLength}});
  return 0;
}

int TSAPI_UnhostApplication(tagTsAsce* context, uint16_t applicationId) {
  TSApplicationPDU r;
  r.asceId = context->localASCEInfo.asceId;
  r.action = 1;
  r.applicationId = applicationId;
  TShSendRecord(kTShSendBuffer3, context, r);
  return 0;
}

int TSAPI_SendUpdatedBitmap(tagTsAsce*, uint16_t, uint16_t, uint8_t, const uint8_t*) { return 0; }

int TSAPI_ChangeToSystemPointer(tagTsAsce* context, uint32_t asceId) {
  if (context->localASCEInfo.pointerKind == 1) return 0;
  TSSystemPointerPDU r;
  r.asceId = asceId;
  TShSendRecord(kTShSendBuffer1, context, r);
  context->localASCEInfo.pointerKind = 1;
  return 0;
}

int TSAPI_NewChangeToSystemPointer(tagTsAsce* context, uint32_t asceId) {
  TSSystemPointerPDU r;
  r.asceId = asceId;
  TShSendRecord(kTShSendBuffer4, context, r);
  TShEndWithKeyFrame(context, kTShKeyFramePointerShape);
  return 0;
}


int TSAPI_AsceJoin(tagTsAsce* context, uint8_t flags, uint8_t nameLength, const char* name, uint16_t dataLength,
                   const uint8_t* data) {
  TSAscePDU r;
  r.asceId = context->localASCEInfo.asceId;
  r.flags = flags;
  r.nameLength = name ? nameLength : 0;
  r.dataLength = data ? dataLength : 0;
  TShSendRecord(kTShSendBuffer2, context, r, {{name, r.nameLength}, {data, r.dataLength}});
  return 0;
}

int TSAPI_UpdateWindow(tagTsAsce* context, uint32_t asceId, uint16_t applicationId, uint32_t windowId,
                       uint8_t windowFlags, TSRect16 windowRect) {
  TSUpdateWindowPDU r;
  r.asceId = asceId;
  r.applicationId = applicationId;
  r.windowId = windowId;
  r.windowFlags = windowFlags;
  r.windowRect = windowRect;
  TShSendRecord(kTShSendBuffer1, context, r);
  return 0;
}

int TSAPI_CapibilityNegotiate(tagTsAsce* context, uint16_t length, const uint8_t* data) {
  TSCapibilityPDU r;
  r.asceId = context->localASCEInfo.asceId;
  r.dataLength = data ? length : 0;
  TShSendRecord(kTShSendBuffer3, context, r, {{data, r.dataLength}});
  return 0;
}

int TSAPI_PointDeviceEvent(tagTsAsce* context, uint32_t asceId, uint8_t event, int16_t x, int16_t y) {
  TSPointingDeviceEvent r;
  r.asceId = asceId;
  r.event = event;
  r.x = x;
  r.y = y;
  TShSendRecord(kTShSendBuffer1, context, r);
  return 0;
}

int TSAPI_CodePointEvent(tagTsAsce* context, uint32_t asceId, uint8_t event, uint16_t codePoint) {
  TSCodePointEvent r;
  r.asceId = asceId;
  r.event = event;
  r.codePoint = codePoint;
  TShSendRecord(kTShSendBuffer1, context, r);
  return 0;
}

int TSAPI_VirtualKeyEvent(tagTsAsce* context, uint32_t asceId, uint8_t event, uint16_t key1, uint16_t key2) {
  TSVirtualKeyEvent r;
  r.asceId = asceId;
  r.event = event;
  r.key1 = key1;
  r.key2 = key2;
  TShSendRecord(kTShSendBuffer1, context, r);
  return 0;
}

int TSAPI_InputControl(tagTsAsce* context, uint8_t action) {
  TSInputControlPDU r;
  r.asceId = context->localASCEInfo.asceId;
  r.action = action;
  TShSendRecord(kTShSendBuffer2, context, r);
  return 0;
}

namespace {

template <class R>
int ConsoleId(tagTsAsce* context, uint32_t asceId, uint16_t consoleId) {
  R r;
  r.asceId = asceId;
  r.consoleId = consoleId;
  TShSendRecord(kTShSendBuffer1, context, r);
  return 0;
}

}  // namespace

int TSAPI_CreateConsole(tagTsAsce* c, uint32_t asceId, uint16_t id) { return ConsoleId<TSCreateConsolePDU>(c, asceId, id); }
int TSAPI_CloseConsole(tagTsAsce* c, uint32_t asceId, uint16_t id) { return ConsoleId<TSCloseConsolePDU>(c, asceId, id); }
int TSAPI_RemoteCloseConsole(tagTsAsce* c, uint32_t asceId, uint16_t id) {
  return ConsoleId<TSRemoteCloseConsolePDU>(c, asceId, id);
}

int TSAPI_SetConsoleCursor(tagTsAsce* context, uint32_t asceId, uint16_t consoleId, int8_t value1, int8_t value2,
                           int8_t value3, int8_t value4) {
  TSSetConsoleCursorPDU r;
  r.asceId = asceId;
  r.consoleId = consoleId;
  r.value1 = value1;
  r.value2 = value2;
  r.value3 = value3;
  r.value4 = value4;
  TShSendRecord(kTShSendBuffer1, context, r);
  return 0;
}

int TSAPI_TransferBinaryData(tagTsAsce* context, uint32_t asceId, uint16_t value1, uint32_t value2, uint32_t value3,
                             uint32_t value4, uint32_t dataLength, const uint8_t* data, uint16_t value5) {
  TSBinaryDataPDU r;
  r.asceId = asceId;
  r.value1 = value1;
  r.value2 = value2;
  r.value3 = value3;
  r.value4 = value4;
  r.dataLength = data ? dataLength : 0;
  r.value5 = value5;
  TShSendRecord(kTShSendBuffer1, context, r, {{data, r.dataLength}});
  return 0;
}
