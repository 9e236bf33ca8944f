// The conference engine with every operation at its default: it answers 0,
// changes nothing and writes no out-parameter. The engines of this system
// (the playback adapter, the recording tool's engine, the tests' engines)
// derive from it and override only the operations they serve.
#pragma once

#include "documentshare/include/hmf/arm/arm_interface.h"

// Each operation is marked override, so a changed signature in the interface stops the build here
// instead of leaving a stray overload. A return of 0 does not tell a caller whether an engine
// serves the operation or merely inherits it.
class CArmNodeControllerBase : public IArmNodeController {
 public:
  // Frees nothing, so the engine's lifetime stays with whoever created it unless a derived class
  // decides otherwise.
  int Destroy() override { return 0; }
  // The sink is neither stored nor called. A derived engine that wants to report back must
  // override this and keep the pointer itself.
  int Connect(IArmNodeControllerSink*, char*, unsigned char*, unsigned long, unsigned long) override { return 0; }
  int Disconnect(IArmNodeControllerSink*, int) override { return 0; }
  int Config(short, unsigned long) override { return 0; }
  // No answer reaches the conference sink, so code that waits for a join confirmation needs an
  // engine that overrides this.
  int ConferenceJoinRequest(char*, unsigned short, IArmConferenceSink*, unsigned long) override { return 0; }
  int ConferenceLeaveRequest(char*, unsigned short, IArmConferenceSink*) override { return 0; }
  // The handle behind the last pointer is not written; a caller should give it a value before the
  // call.
  int ApeAttach(IArmApeSink*, char*, unsigned short, unsigned long*) override { return 0; }
  int ApeEnroll(unsigned long, short, unsigned long, unsigned long, short, tagArmSessionResource*, unsigned char*,
                unsigned long, unsigned long) override {
    return 0;
  }
  // The bytes are neither read nor kept, so the caller's buffer is free again as soon as the call
  // returns.
  int ApeSendData(unsigned long, unsigned long, short, unsigned char*, unsigned long, int, unsigned long) override {
    return 0;
  }
  int ApeSendDataFlv(unsigned long, unsigned long, short, unsigned char*, unsigned long) override { return 0; }
  int ApeSetServerBufferSize(unsigned long, unsigned long) override { return 0; }
  int ApeTokenGrab(unsigned long, unsigned short) override { return 0; }
  int ApeTokenGiveRequest(unsigned long, unsigned short, unsigned long) override { return 0; }
  int ApeTokenGiveResponse(unsigned long, unsigned short, short) override { return 0; }
  int ApeTokenPlease(unsigned long, unsigned short) override { return 0; }
  int ApeTokenRelease(unsigned long, unsigned short) override { return 0; }
  int ApeTokenTest(unsigned long, unsigned short) override { return 0; }
  int ApeDetach(unsigned long) override { return 0; }
  int ApeGetBufferedData(unsigned long, short, unsigned long*) override { return 0; }
  // One of two overloads of this name. A derived class that declares just one hides the other for
  // calls made through the derived type; calls through the interface still find both.
  int AllocHandle(unsigned long*) override { return 0; }
  int FreeHandle(unsigned long) override { return 0; }
  int ApeSendSharedData(unsigned long, unsigned long, unsigned long, unsigned long) override { return 0; }
  // The count is left as it was, so a loop that runs up to it must start from a variable set to 0.
  int ApeGetSendingSharedDataCount(unsigned long, int*) override { return 0; }
  int ApeGetSendingSharedDataInfoByIndex(unsigned long, int, unsigned long*) override { return 0; }
  int ApeGetSendingSharedDataInfo(unsigned long, unsigned long, unsigned long*) override { return 0; }
  int ApeSendSharedDataFirst(unsigned long, unsigned long) override { return 0; }
  int ApeDeleteSharedData(unsigned long, unsigned long) override { return 0; }
  int ApeDeleteAllSharedData(unsigned long, unsigned long) override { return 0; }
  // The data sink gets no call, neither with data nor with a failure.
  int ApeRequestSharedData(unsigned long, unsigned long, IArmSharedDataSink*) override { return 0; }
  int ApeRequestSharedDataFirst(unsigned long, unsigned long) override { return 0; }
  int ApeCancelRequestSharedData(unsigned long, unsigned long) override { return 0; }
  int ApeCancelAllRequestSharedDatas(unsigned long, unsigned long) override { return 0; }
  // The record pointer is left unwritten; it must not be followed on the strength of the 0
  // returned.
  int GetNodeRecord(unsigned long, ARMNodeRecord**) override { return 0; }
  int ApeRosterInquire(unsigned long) override { return 0; }
  int AllocHandle(unsigned long, unsigned long, IArmAllocHandleSink*) override { return 0; }
  int ApeSendDataEx(unsigned long, unsigned long, short, unsigned char*, unsigned long, unsigned char*,
                    unsigned long) override {
    return 0;
  }
  // No output buffer is made and the length is not set. The same holds for Decrypt, so neither
  // passes its input through as output.
  int Encrypt(unsigned long, unsigned long, unsigned char*, unsigned long*, unsigned char**, int) override { return 0; }
  int Decrypt(unsigned long, unsigned long, unsigned char*, unsigned long*, unsigned char**, int) override { return 0; }
  // Releases nothing. An engine whose Encrypt or Decrypt allocates the output has to override this
  // along with them.
  int FreeData(unsigned char*) override { return 0; }
  int VerifyUserCertificate(unsigned long, unsigned char*, unsigned long) override { return 0; }
  int ApeSetShareDataSink(unsigned long, IArmSharedDataSink*) override { return 0; }
  int AllocNameHandle(unsigned long, NameHandle*, IArmAllocHandleSink*) override { return 0; }
  int ApeSharedDataActionEx(unsigned long, unsigned long, tagCacheAction, unsigned long, unsigned long) override {
    return 0;
  }
  int ApeRequestSharedDataEx(unsigned long, unsigned long, IArmSharedDataSink*, unsigned long) override { return 0; }
  int ApeSetCallBackProc(unsigned long, void*) override { return 0; }
  int ApeSetSessionResource(unsigned long, short, tagArmSessionResource*) override { return 0; }
  // No block is allocated and no handle written. The NCMemory calls work on one shared handle, so
  // an engine that serves allocation should serve the counting, size, write and read calls as
  // well.
  int NCMemoryAlloc(unsigned long, unsigned long*) override { return 0; }
  int NCMemoryAddRef(unsigned long) override { return 0; }
  int NCMemoryRelease(unsigned long) override { return 0; }
  int NCMemoryGetSize(unsigned long, unsigned long*) override { return 0; }
  int NCMemoryWrite(unsigned long, unsigned long, const unsigned char*, unsigned long) override { return 0; }
  // The destination buffer keeps its earlier content.
  int NCMemoryRead(unsigned long, unsigned long, unsigned char*, unsigned long) override { return 0; }

 protected:
  // Protected, so outside code can neither delete an engine through a pointer to this class nor
  // declare a plain object of it. Derived engines can still run it when they are destroyed.
  ~CArmNodeControllerBase() = default;
};
