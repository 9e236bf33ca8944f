// The send side's packet layer: begin, append and end one packet in each of
// the four send buffers of a share context, and the standalone builders
// that write one packet into the caller's memory. Buffers 1 to 3 put the
// context's send stamp before each packet; buffer 4 does not. Results: 0
// done, 1 refused (with an assertion line); a refusal never overruns.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_mem_archive.h"
#include "appshare/tshapi/ts_value_records.h"

int TShBeginSendData(tagTsAsce* context, uint8_t type);
uint8_t* TShGetFreeSendBuffer(tagTsAsce* context);
uint32_t TShGetFreeSendBufferSize(tagTsAsce* context);
int TShSendData(tagTsAsce* context, const void* data, uint32_t length);
int TShEndSendData(tagTsAsce* context);

int TShBeginSendDataP0(tagTsAsce* context, uint8_t type);
uint8_t* TShGetFreeSendBufferP0(tagTsAsce* context);
uint32_t TShGetFreeSendBufferSizeP0(tagTsAsce* context);
int TShSendDataP0(tagTsAsce* context, const void* data, uint32_t length);
int TShEndSendDataP0(tagTsAsce* context);

int TShBeginSendDataP1(tagTsAsce* context, uint8_t type);
uint8_t* TShGetFreeSendBufferP1(tagTsAsce* context);
uint32_t TShGetFreeSendBufferSizeP1(tagTsAsce* context);
int TShSendDataP1(tagTsAsce* context, const void* data, uint32_t length);
int TShEndSendDataP1(tagTsAsce* context);

int TShBeginSendDataEx(tagTsAsce* context, uint8_t type);
// Buffer 4 answers whether or not a packet is open.
uint8_t* TShGetFreeSendBufferEx(tagTsAsce* context);
uint32_t TShGetFreeSendBufferSizeEx(tagTsAsce* context);
int TShSendDataEx(tagTsAsce* context, const void* data, uint32_t length);
int TShSendDataInt16Ex(tagTsAsce* context, uint16_t value);
int TShSendDataInt32Ex(tagTsAsce* context, uint32_t value);
int TShEndSendDataEx(tagTsAsce* context);

int TShEndSendDiscardableData(uint8_t type);

// One buffer's packet operations, so a writer can be handed any of the four.
struct TShSendBufferOps {
  int (*begin)(tagTsAsce*, uint8_t);
  uint8_t* (*freeAt)(tagTsAsce*);
  uint32_t (*freeSize)(tagTsAsce*);
  int (*send)(tagTsAsce*, const void*, uint32_t);
  int (*end)(tagTsAsce*);
};
extern const TShSendBufferOps kTShSendBuffer1, kTShSendBuffer2, kTShSendBuffer3, kTShSendBuffer4;

// A variable part that follows a record.
struct TShSendPart {
  const void* data = nullptr;
  uint64_t length = 0;
};

// The wire bytes of count fixed records, one after the other (points,
// rectangles, monitors as a record's variable part).
template <class R>
std::vector<uint8_t> TShRecordBytes(const R* items, size_t count) {
  std::vector<uint8_t> bytes(items ? count * R::kSize : 0);
  for (size_t i = 0; items && i < count; ++i)
    items[i].WriteTo(std::span<uint8_t, R::kSize>(bytes.data() + R::kSize * i, R::kSize));
  return bytes;
}

// One record and its variable parts as one packet of the buffer. A refused
// begin writes nothing; a fixed part that does not fit is left out, and the
// parts go only after a whole fixed part. True when all of it went in.
template <class R>
bool TShSendRecord(const TShSendBufferOps& b, tagTsAsce* context, const R& r,
                   std::initializer_list<TShSendPart> parts = {}) {
  bool whole = false;
  if (b.begin(context, R::kType) == 0) {
    TSMemArchive archive(b.freeAt(context), b.freeSize(context));
    whole = r.SerializeTo(archive) == R::kSize && b.send(context, b.freeAt(context), R::kSize) == 0;
    for (const TShSendPart& p : parts) {
      if (!whole || p.length == 0) continue;
      whole = p.data != nullptr && p.length <= 0xFFFFFFFFu && b.send(context, p.data, uint32_t(p.length)) == 0;
    }
  }
  b.end(context);
  return whole;
}

// A special option (type 199) in buffer 4 under pduId, followed by the tail
// bytes; *tailAt is where the tail landed (null when it did not). Returns pduId.
uint32_t TShSendSpecialOptionEx(tagTsAsce* context, uint32_t pduId, uint16_t option, const uint8_t* tail,
                                uint32_t tailLength, uint8_t** tailAt);
// How the newer operations end: their special option under a new unique id,
// u16 0, and a key-frame entry of that kind with key 0. Returns the id.
uint32_t TShEndWithKeyFrame(tagTsAsce* context, uint16_t kind);

// Standalone builders: one packet (header and record) at out, which must
// hold the returned size; the size is also stored in *size.
uint32_t TSAPI_CreateUserJoinPDU(uint32_t asceId, uint8_t flags, uint8_t nameLength, const char* name, uint8_t* out,
                                 uint32_t* size);
uint32_t TSAPI_CreateClearCachePDU(uint32_t asceId, uint8_t action, uint8_t* out, uint32_t* size);
uint32_t TSAPI_CreateUpdateLocalPDU(uint32_t asceId, int16_t width, int16_t height, uint8_t* out, uint32_t* size);
uint32_t TSAPI_CreateCapibilityNegotiatePDU(uint32_t asceId, uint16_t length, const uint8_t* data, uint8_t* out,
                                            uint32_t* size);

// The pointer position in buffer 1 (type 20).
int TSAPI_PointerMove(tagTsAsce* context, uint32_t asceId, int16_t x, int16_t y);
// The same in buffer 4, followed by its special option (a new unique id,
// option 13) and a pointer-position key-frame entry.
int TSAPI_NewPointerMove(tagTsAsce* context, uint32_t asceId, int16_t x, int16_t y);
// 0x20: the new-bitmap caches emptied and the global control reset; 0x40:
// the global control reset; nothing sent. Otherwise the clear-cache PDU in
// buffer 1, and for action 0 both cache sets and the key-frame list emptied.
int TSAPI_ClearCache(tagTsAsce* context, uint8_t action);
// Commands 6 and 10, and 7 with argument 5 or 8, in buffer 1; the rest in buffer 2.
int TSAPI_ControlCommand(tagTsAsce* context, uint8_t command, uint8_t argument, uint32_t value);
// Console text (type 143): the text up to its terminator, at most 4000
// bytes, the rest of the record's text field zero.
int TSAPI_OutputToConsole(tagTsAsce* context, uint32_t asceId, uint16_t consoleId, int8_t value1, int8_t value2,
                          int8_t value3, int8_t value4, const char* text);

// The desktop size (type 2), kept in the context; in buffer 1 it also sizes
// the global control's screen map, in buffer 4 it is followed by its
// special option and a desktop key-frame entry.
int TSAPI_UpdateLocalInfo(tagTsAsce* context, uint32_t asceId, int16_t width, int16_t height);
int TSAPI_NewUpdateLocalInfo(tagTsAsce* context, uint32_t asceId, int16_t width, int16_t height);
// The desktop and its monitors (type 3): the record, then the monitors it
// announces (1 to 16, none for another count) when an array is given; in
// buffer 4 followed by its special option and key-frame entry.
int TSAPI_UpdateLocalInfoEx(tagTsAsce* context, uint32_t asceId, const TSLocalInfoEx& info,
                            const TSMonitorInfo* monitors);
int TSAPI_NewUpdateLocalInfoEx(tagTsAsce* context, uint32_t asceId, const TSLocalInfoEx& info,
                               const TSMonitorInfo* monitors);
// An application hosted (with its name) or no longer hosted (type 5, buffer 3).
int TSAPI_HostApplication(tagTsAsce* context, uint16_t applicationId, uint8_t nameLength, const char* name);
int TSAPI_UnhostApplication(tagTsAsce* context, uint16_t applicationId);
// Sends nothing.
int TSAPI_SendUpdatedBitmap(tagTsAsce* context, uint16_t width, uint16_t height, uint8_t bitsPerPixel,
                            const uint8_t* bits);

// The system pointer (type 25): in buffer 1 only when another pointer was
// shown; in buffer 4 always, with a pointer-shape key-frame entry.
int TSAPI_ChangeToSystemPointer(tagTsAsce* context, uint32_t asceId);
int TSAPI_NewChangeToSystemPointer(tagTsAsce* context, uint32_t asceId);

// Session and input packets, each in its buffer: the join reply (2), the
// window (1), capabilities (3), the three input events (1) and input
// control (2).
int TSAPI_AsceJoin(tagTsAsce* context, uint8_t flags, uint8_t nameLength, const char* name, uint16_t dataLength,
                   const uint8_t* data);
int TSAPI_UpdateWindow(tagTsAsce* context, uint32_t asceId, uint16_t applicationId, uint32_t windowId,
                       uint8_t windowFlags, TSRect16 windowRect);
int TSAPI_CapibilityNegotiate(tagTsAsce* context, uint16_t length, const uint8_t* data);
int TSAPI_PointDeviceEvent(tagTsAsce* context, uint32_t asceId, uint8_t event, int16_t x, int16_t y);
int TSAPI_CodePointEvent(tagTsAsce* context, uint32_t asceId, uint8_t event, uint16_t codePoint);
int TSAPI_VirtualKeyEvent(tagTsAsce* context, uint32_t asceId, uint8_t event, uint16_t key1, uint16_t key2);
int TSAPI_InputControl(tagTsAsce* context, uint8_t action);

// The console packets of buffer 1 (types 140, 141, 142 and 144) and binary
// data with its bytes (type 154).
int TSAPI_CreateConsole(tagTsAsce* context, uint32_t asceId, uint16_t consoleId);
int TSAPI_CloseConsole(tagTsAsce* context, uint32_t asceId, uint16_t consoleId);
int TSAPI_RemoteCloseConsole(tagTsAsce* context, uint32_t asceId, uint16_t consoleId);
int TSAPI_SetConsoleCursor(tagTsAsce* context, uint32_t asceId, uint16_t consoleId, int8_t value1, int8_t value2,
                           int8_t value3, int8_t value4);
int TSAPI_TransferBinaryData(tagTsAsce* context, uint32_t asceId, uint16_t value1, uint32_t value2, uint32_t value3,
                             uint32_t value4, uint32_t dataLength, const uint8_t* data, uint16_t value5);
