// The conference engine's interface and the four callback interfaces it
// calls back through. Slot order is fixed: the engine (a live conference
// engine or, in playback, the recording adapter) and the module meet only
// through these tables. Every operation answers a signed 32-bit result, 0
// for success.
#pragma once

#include <cstdint>

// Left incomplete: the interfaces pass it by pointer, so nothing in this header depends on its
// layout.
struct ARMNodeRecord;

#pragma pack(push, 1)
// One member of an APE roster entry: its ids and its enrolment data, which
// the engine owns.
struct ARMApeMember {
  // Packed, so with 8-byte pointers the fields sit at 0, 4, 8 and 16 and a member takes 20 bytes.
  // In an array the second member's pointer is at 28, which is not 8-aligned; read it through the
  // struct, not through a plain pointer to the field.
  uint32_t m_dwNodeID;
  uint32_t m_dwUserID;
  unsigned char* m_pData;
  uint32_t m_dwDataLength;
};
// One entry of an APE roster change: the members of one APE session. The
// roster only travels between our own components, so addresses stay
// pointers.
struct ARMApeRoster {
  // Packing puts the fields at 0, 2, 6, 10, 12 and 14, so an entry is 22 bytes with 8-byte
  // pointers. Both sides must be built with the same packing and pointer size.
  uint16_t m_wReserved0;
  uint32_t m_dwSessionHandle;
  uint32_t m_dwReserved1;
  // The one length that goes with m_pMembers, so a walk over the members has to be bounded by it.
  uint16_t m_wMemberCount;
  uint16_t m_wReserved2;
  ARMApeMember* m_pMembers;
};
#pragma pack(pop)
struct NameHandle;
// No enumerators, but the fixed underlying type makes every 32-bit signed value valid; callers
// convert with static_cast.
enum tagCacheAction : int32_t {};

// Declared ahead because the controller's signatures name the sinks, which are defined after it.
class IArmNodeControllerSink;
class IArmConferenceSink;
class IArmApeSink;
class IArmSharedDataSink;
class IArmAllocHandleSink;

// One session resource handed to the enrolment: {u16 kind, name, u32, value}.
// It only travels between our own components, so the name stays a pointer.
#pragma pack(push, 1)
struct tagArmSessionResource {
  // With 8-byte pointers the packed offsets are 0, 2, 10 and 14, 18 bytes in all where natural
  // alignment would give 24. The name pointer is therefore misaligned; copy it out by value
  // instead of taking the field's address.
  uint16_t m_wKind;
  const char* m_pszName;
  uint32_t m_dwType;
  uint32_t m_dwValue;
};
#pragma pack(pop)

// The module calls down through this table, and the engine answers through the sinks passed in.
// unsigned long is 64 bits wide on LP64 platforms and 32 on Windows, so 32-bit markers need care:
// a length of 0xFFFFFFFF must be written as that unsigned value, since -1 would widen to
// 0xFFFFFFFFFFFFFFFF on LP64.
class IArmNodeController {
 public:
  virtual int Destroy() = 0;
  // The node id does not come back from this call; it is an argument of the sink's ConnectConfirm.
  // nodeName is not const, so a string literal cannot be passed directly.
  virtual int Connect(IArmNodeControllerSink* sink, char* nodeName, unsigned char* data,
                      unsigned long length, unsigned long flags) = 0;
  virtual int Disconnect(IArmNodeControllerSink* sink, int reason) = 0;
  // parameter carries the address of a control record for the negative codes.
  virtual int Config(short code, unsigned long parameter) = 0;
  // ConferenceJoinConfirm carries the same name and 16-bit handle, which lets a sink tell which
  // join it is about.
  virtual int ConferenceJoinRequest(char* name, unsigned short handle, IArmConferenceSink* sink,
                                    unsigned long option) = 0;
  virtual int ConferenceLeaveRequest(char* name, unsigned short handle,
                                     IArmConferenceSink* sink) = 0;
  // Writes the handle that the later Ape operations take by value. The user id is separate and
  // comes with ApeAttachConfirm.
  virtual int ApeAttach(IArmApeSink* sink, char* name, unsigned short handle,
                        unsigned long* apeHandle) = 0;
  // Two arrays with their own counts: resources is counted in packed records by a signed short,
  // userData in bytes.
  virtual int ApeEnroll(unsigned long apeHandle, short protocol, unsigned long sessionHandle,
                        unsigned long sessionData, short resourceCount,
                        tagArmSessionResource* resources, unsigned char* userData,
                        unsigned long userDataLength, unsigned long rosterState) = 0;
  // Copies the data during the call; non-zero: refused, the caller retries.
  // Null data with length 0xFFFFFFFF drops what the engine holds at priority.
  virtual int ApeSendData(unsigned long apeHandle, unsigned long destination, short priority,
                          unsigned char* data, unsigned long length, int, unsigned long) = 0;
  // Same leading arguments as ApeSendData, without its two trailing ones.
  virtual int ApeSendDataFlv(unsigned long apeHandle, unsigned long destination, short priority,
                             unsigned char* data, unsigned long length) = 0;
  virtual int ApeSetServerBufferSize(unsigned long apeHandle, unsigned long size) = 0;
  // The returned int is the status of the call; the result for the token is an argument of
  // ApeTokenGrabConfirm.
  virtual int ApeTokenGrab(unsigned long apeHandle, unsigned short token) = 0;
  // By their names, the four give operations form one exchange: request here,
  // ApeTokenGiveIndication and ApeTokenGiveResponse on the other side, then ApeTokenGiveConfirm.
  virtual int ApeTokenGiveRequest(unsigned long apeHandle, unsigned short token,
                                  unsigned long userId) = 0;
  virtual int ApeTokenGiveResponse(unsigned long apeHandle, unsigned short token,
                                   short result) = 0;
  virtual int ApeTokenPlease(unsigned long apeHandle, unsigned short token) = 0;
  virtual int ApeTokenRelease(unsigned long apeHandle, unsigned short token) = 0;
  virtual int ApeTokenTest(unsigned long apeHandle, unsigned short token) = 0;
  virtual int ApeDetach(unsigned long apeHandle) = 0;
  // The return value is a status; the amount comes through the pointer, counted for a single
  // priority.
  virtual int ApeGetBufferedData(unsigned long apeHandle, short priority,
                                 unsigned long* bytes) = 0;
  // The single-id form, which writes its answer through the pointer. The other overload has a sink
  // instead, and an implementer has to supply both.
  virtual int AllocHandle(unsigned long* id) = 0;
  virtual int FreeHandle(unsigned long id) = 0;
  // Takes a memory handle where ApeSendData takes an address and a length.
  virtual int ApeSendSharedData(unsigned long apeHandle, unsigned long entityId,
                                unsigned long memHandle, unsigned long groupId) = 0;
  // A return of 0 means success, not an empty list; the number is in count.
  virtual int ApeGetSendingSharedDataCount(unsigned long apeHandle, int* count) = 0;
  virtual int ApeGetSendingSharedDataInfoByIndex(unsigned long apeHandle, int index,
                                                 unsigned long* entityId) = 0;
  virtual int ApeGetSendingSharedDataInfo(unsigned long apeHandle, unsigned long entityId,
                                          unsigned long* sent) = 0;
  virtual int ApeSendSharedDataFirst(unsigned long apeHandle, unsigned long entityId) = 0;
  virtual int ApeDeleteSharedData(unsigned long apeHandle, unsigned long entityId) = 0;
  // Goes by document id, while the call above goes by entity id. Both are unsigned long, so the
  // compiler will not notice a mix-up.
  virtual int ApeDeleteAllSharedData(unsigned long apeHandle, unsigned long documentId) = 0;
  // No buffer is passed: SharedDataReceived brings a data handle together with a result.
  virtual int ApeRequestSharedData(unsigned long apeHandle, unsigned long entityId,
                                   IArmSharedDataSink* sink) = 0;
  virtual int ApeRequestSharedDataFirst(unsigned long apeHandle, unsigned long entityId) = 0;
  virtual int ApeCancelRequestSharedData(unsigned long apeHandle, unsigned long entityId) = 0;
  virtual int ApeCancelAllRequestSharedDatas(unsigned long apeHandle,
                                             unsigned long documentId) = 0;
  // Hands back the address of a record, since a caller that sees just the incomplete type could
  // not size one itself.
  virtual int GetNodeRecord(unsigned long nodeId, ARMNodeRecord** record) = 0;
  virtual int ApeRosterInquire(unsigned long apeHandle) = 0;
  // Overload of the earlier AllocHandle. Where slots follow declaration order, as in the Itanium
  // C++ ABI, the two are slots 19 and 34 counting from 0, so they must not be moved together.
  virtual int AllocHandle(unsigned long apeHandle, unsigned long count,
                          IArmAllocHandleSink* sink) = 0;
  // Adds a second block with its own length; ApeDataIndicationEx has the matching pair on the
  // receiving side.
  virtual int ApeSendDataEx(unsigned long apeHandle, unsigned long destination, short priority,
                            unsigned char* data, unsigned long length, unsigned char* extra,
                            unsigned long extraLength) = 0;
  // On 0 the output buffer is the engine's; it goes back through FreeData.
  virtual int Encrypt(unsigned long apeHandle, unsigned long length, unsigned char* bytes,
                      unsigned long* outLength, unsigned char** outBytes, int flags) = 0;
  virtual int Decrypt(unsigned long apeHandle, unsigned long length, unsigned char* bytes,
                      unsigned long* outLength, unsigned char** outBytes, int flags) = 0;
  // Takes back engine buffers such as Encrypt's output; they must not go to free or delete[],
  // because the engine's allocator made them.
  virtual int FreeData(unsigned char* bytes) = 0;
  virtual int VerifyUserCertificate(unsigned long apeHandle, unsigned char* certificate,
                                    unsigned long length) = 0;
  virtual int ApeSetShareDataSink(unsigned long apeHandle, IArmSharedDataSink* sink) = 0;
  virtual int AllocNameHandle(unsigned long apeHandle, NameHandle* name,
                              IArmAllocHandleSink* sink) = 0;
  virtual int ApeSharedDataActionEx(unsigned long apeHandle, unsigned long entityId,
                                    tagCacheAction action, unsigned long a, unsigned long b) = 0;
  virtual int ApeRequestSharedDataEx(unsigned long apeHandle, unsigned long entityId,
                                     IArmSharedDataSink* sink, unsigned long flags) = 0;
  // The untyped pointer hides the signature, so the compiler cannot check that the function passed
  // is the kind the engine calls.
  virtual int ApeSetCallBackProc(unsigned long apeHandle, void* proc) = 0;
  virtual int ApeSetSessionResource(unsigned long apeHandle, short count,
                                    tagArmSessionResource* resources) = 0;
  // The block is known by a handle, not an address: its bytes go in and out through NCMemoryWrite
  // and NCMemoryRead, and its lifetime is managed with NCMemoryAddRef and NCMemoryRelease.
  virtual int NCMemoryAlloc(unsigned long size, unsigned long* handle) = 0;
  virtual int NCMemoryAddRef(unsigned long handle) = 0;
  virtual int NCMemoryRelease(unsigned long handle) = 0;
  virtual int NCMemoryGetSize(unsigned long handle, unsigned long* size) = 0;
  // data is const here, so read-only bytes can be passed without the cast that ApeSendData would
  // need.
  virtual int NCMemoryWrite(unsigned long handle, unsigned long offset,
                            const unsigned char* data, unsigned long length) = 0;
  virtual int NCMemoryRead(unsigned long handle, unsigned long offset, unsigned char* data,
                           unsigned long length) = 0;

 protected:
  // Ended through Destroy, never deleted by the module.
  ~IArmNodeController() = default;
};

// Implemented by the module and called by the engine; all three operations are pure, so an
// implementer has to supply each of them.
class IArmNodeControllerSink {
 public:
  virtual int ConnectConfirm(short result, unsigned long nodeId) = 0;
  virtual int DisconnectIndication(short reason) = 0;
  virtual int TransportStatusIndication(short status, unsigned long value) = 0;

 protected:
  // Protected and not virtual: deleting through this interface does not compile, and the
  // destructor takes no slot in the table. The object's lifetime stays with whoever created it.
  ~IArmNodeControllerSink() = default;
};

class IArmConferenceSink {
 public:
  virtual int ConferenceJoinConfirm(unsigned short confHandle, char* confName, short result,
                                    unsigned long nodeId) = 0;
  virtual int ConferenceLeaveIndication(unsigned short confHandle, char* confName,
                                        short reason) = 0;
  virtual int ConferenceRosterConfirm(unsigned short confHandle, short result, short count,
                                      ARMNodeRecord* records) = 0;
  // Three counts share one array. Its element type is incomplete here, so code walking it needs
  // the full definition of ARMNodeRecord.
  virtual int ConferenceRosterChanged(unsigned short confHandle, short added, short removed,
                                      short changed, ARMNodeRecord* records) = 0;
  virtual int ApeRosterConfirm(unsigned short confHandle, short result, short count,
                               ARMApeRoster* roster) = 0;
  virtual int ApeRosterChanged(unsigned short confHandle, short added, short removed,
                               short changed, ARMApeRoster* roster) = 0;

 protected:
  ~IArmConferenceSink() = default;
};

// Each call starts with the attachment's handle, so one sink can serve several attachments. The
// three operations with bodies are optional; the rest must be implemented.
class IArmApeSink {
 public:
  virtual int ApeAttachConfirm(unsigned long apeHandle, short result, unsigned long userId) = 0;
  virtual int ApeEnrollConfirm(unsigned long apeHandle, short result, short resourceCount,
                               tagArmSessionResource* resources) = 0;
  // The data is borrowed for the call.
  virtual int ApeDataIndication(unsigned long apeHandle, unsigned long senderId,
                                unsigned long channelId, short priority, unsigned char* data,
                                unsigned long length) = 0;
  // The default answers 0, which is success, so a sink that leaves it alone ignores the notice
  // without reporting an error.
  virtual int ApeBufferFullIndication(unsigned long, unsigned long, unsigned long) { return 0; }
  // Token confirmations carry their result as unsigned long, whereas attach and enrol use a signed
  // short, so a shared handler has to allow for both.
  virtual int ApeTokenGrabConfirm(unsigned long apeHandle, unsigned long result,
                                  unsigned short token) = 0;
  virtual int ApeTokenInhibitConfirm(unsigned long apeHandle, unsigned long result,
                                     unsigned short token) = 0;
  virtual int ApeTokenGiveIndication(unsigned long apeHandle, unsigned long userId,
                                     unsigned short token) = 0;
  virtual int ApeTokenGiveConfirm(unsigned long apeHandle, unsigned long result,
                                  unsigned short token) = 0;
  virtual int ApeTokenPleaseIndication(unsigned long apeHandle, unsigned long userId,
                                       unsigned short token) = 0;
  virtual int ApeTokenReleaseConfirm(unsigned long apeHandle, unsigned long result,
                                     unsigned short token) = 0;
  virtual int ApeTokenTestConfirm(unsigned long apeHandle, unsigned long result,
                                  unsigned short token) = 0;
  // Shares its name with the IArmConferenceSink operation but starts with the attachment's handle.
  // A class implementing both sinks needs both overloads; marking them override catches a wrong
  // parameter list.
  virtual int ConferenceRosterConfirm(unsigned long apeHandle, unsigned short confHandle,
                                      short result, short count, ARMNodeRecord* records) = 0;
  virtual int ConferenceRosterChanged(unsigned long apeHandle, unsigned short confHandle,
                                      short added, short removed, short changed,
                                      ARMNodeRecord* records) = 0;
  virtual int ApeRosterConfirm(unsigned long apeHandle, unsigned short confHandle, short result,
                               short count, ARMApeRoster* roster) = 0;
  virtual int ApeRosterChanged(unsigned long apeHandle, unsigned short confHandle, short added,
                               short removed, short changed, ARMApeRoster* roster) = 0;
  virtual int ApeDetachIndication(unsigned long apeHandle, short reason) = 0;
  virtual int ApeDataIndicationEx(unsigned long, unsigned long, unsigned long, short,
                                  unsigned char*, unsigned long, unsigned char*, unsigned long) {
    // The default drops both blocks and reports success. It does not forward to ApeDataIndication,
    // so a sink that wants data sent this way must override this operation too.
    return 0;
  }
  virtual int ApeCacheActionConfirmEx(unsigned long, unsigned long, tagCacheAction,
                                      unsigned long, unsigned long, short) {
    return 0;
  }

 protected:
  ~IArmApeSink() = default;
};

class IArmSharedDataSink {
 public:
  // dataHandle is a handle and not an address; look at result before using it.
  virtual int SharedDataReceived(unsigned long apeHandle, unsigned long entityId,
                                 unsigned long dataHandle, short result) = 0;
  virtual int SharedDataReceivedEx(unsigned long, unsigned long, unsigned long, unsigned long,
                                   short, tagCacheAction, unsigned long, unsigned long, short) {
    // Success without passing anything on to SharedDataReceived, so overriding the plain form
    // alone does not cover this one.
    return 0;
  }

 protected:
  ~IArmSharedDataSink() = default;
};

class IArmAllocHandleSink {
 public:
  // Answers the AllocHandle overload that takes a sink; firstId has meaning only once result shows
  // success.
  virtual int AllocHandleConfirm(unsigned long handle, unsigned long count, short result,
                                 unsigned long firstId) = 0;
  // Optional, yet a sink passed to AllocNameHandle has to override it to learn the outcome,
  // because the default discards it.
  virtual int AllocNameHandleConfirm(unsigned long, unsigned long, NameHandle*, short,
                                     unsigned long) {
    return 0;
  }

 protected:
  ~IArmAllocHandleSink() = default;
};
