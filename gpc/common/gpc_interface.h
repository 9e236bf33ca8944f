// What the plug-in hands its extension: the host function table and the
// stream messages. Both cross from one shared object into another, so
// their layouts are fixed (natural alignment, fields in this order).
#pragma once

#include <cstdint>

// The interface passes these two by pointer only, so their own layout is no part of the fixed
// binary contract.
class CGpcStream;
class CGpcSap;

// Host-function results.
enum : int32_t {
  // The failures below are positive numbers, so callers must compare with kGpcOk; a test for a
  // negative result would miss them.
  kGpcOk = 0,
  kGpcNoInstance = 20001,
  kGpcUnknownSap = 20002,
  kGpcPending = 20003,
  kGpcRequestRefused = 20004,
  kGpcNoSendBuffer = 20005,
  kGpcNullCookie = 20007,
  kGpcNullArgument = 20008,
  kGpcNoProvider = 20100,
};

enum GPCMessageType : int32_t {
  GPC_STREAM_READY = 1,
  GPC_STREAM_DATA = 2,
  GPC_STREAM_FILE = 3,
  GPC_STREAM_DESTROY = 4,
  GPC_STREAM_DELETE = 5,
  GPC_PENDING_RELEASE = 6,
  GPC_SAP_DETACH = 7,
};

// The most a GPC_STREAM_READY callback is offered.
inline constexpr int32_t kGpcReadyAll = 0x0FFFFFFF;

// With 8-byte pointers, type sits at 8, stream at 16, url at 24 and the union at 32, and the whole
// message takes 56 bytes. A new field before the union, or a larger arm in it, would break a
// receiver built with the old layout.
struct GPCMessage {
  void* userData;
  int32_t type;
  CGpcStream* stream;  // null for GPC_PENDING_RELEASE
  const char* url;     // null for GPC_PENDING_RELEASE
  // The type field tells which arm is filled, so check it before reading. The arms overlap:
  // ready.result shares its bytes with data.offset, not with data.result, which lies 16 bytes
  // further on with 8-byte pointers.
  union {
    struct {
      int32_t result;
    } ready;
    struct {
      int32_t offset;
      int32_t length;
      const void* data;
      int32_t result;
    } data;
    struct {
      const char* path;
    } file;
    struct {
      int32_t reason;
    } destroy;
    struct {
      int32_t reason;
    } deleted;
  };
};

using GpcStreamCallback = int32_t (*)(GPCMessage* message);
using GpcFileCallback = void (*)(void* cookie, void* user_data, int32_t kind, const void* data);

// Entries are found by position, so they must not be reordered or removed. The stream calls work
// on the CGpcSap that GpcRegisterStreamSap returns through its out parameter, while most others
// take the instance cookie directly.
struct tagGPCInterface {
  int32_t (*GpcGetVersion)(int32_t* major, int32_t* minor);
  int32_t (*GpcRegisterStreamSap)(GpcStreamCallback callback, void* user_data, void* cookie, CGpcSap** out);
  int32_t (*GpcUnregisterStreamSap)(CGpcSap* sap);
  int32_t (*GpcGetStream)(CGpcSap* sap, const char* url, int32_t as_file, CGpcStream** out);
  int32_t (*GpcPostStream)(CGpcSap* sap, const char* url, const void* data, uint32_t length, int32_t as_file,
                           CGpcStream** out);
  int32_t (*GpcAbortStream)(CGpcSap* sap, CGpcStream* stream);
  int32_t (*GpcGetParamCount)(void* cookie);
  int32_t (*GpcSetParam)(void* cookie, const char* name, const char* value);
  const char* (*GpcGetParam)(void* cookie, const char* name);
  int32_t (*GpcGetParamAt)(void* cookie, int32_t index, const char** name, const char** value);
  int32_t (*GpcChangeLocation)(void* cookie, const char* frame, const char* url);
  int32_t (*GpcGetFileAtUrl)(void* cookie, GpcFileCallback callback, void* user_data, const char* url);
  int32_t (*GpcUnpackFile)(void* cookie, const char* archive, const char* destination);
  int32_t (*GpcSetHook)(void* hook);
  void* (*GpcGetPluginNativeWindow)(void* cookie);
  void (*GpcStopDownload)(void* cookie);
  int32_t (*GpcGetPluginDir)(char* buffer, int32_t size);
  int32_t (*GpcShowMessage)(void* cookie, const char* text);
  void (*GpcOutputDebugString)(void* cookie, const char* text);
  // Room for growth: a new function can take the first of these slots, and the table keeps its
  // size and the offsets of the entries above.
  void* reserved[5];
};

// The extension's exports, bound by name.
using GpcInitInstanceFn = int32_t (*)(void* cookie, const tagGPCInterface* table, void** out_handle);
using GpcExitInstanceFn = int32_t (*)(void* cookie, void* handle);
using GpcHeartbeatFn = int32_t (*)(void* cookie, void* handle);
using GpcActionNotifyFn = void (*)(void* cookie, uint32_t action, uint32_t parameter, void* handle);
using GpcSetWindowFn = int32_t (*)(void* cookie, void* window, void* handle);
using GpcHandleEventFn = uint8_t (*)(void* cookie, void* event, uint8_t flag, void* handle);
