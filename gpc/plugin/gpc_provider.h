// Browser streams shared by the instance and its extension: clients
// register an access point with a callback, ask for GET or POST streams
// (one request waits for its browser stream at a time), and hear every
// stream event as a GPCMessage.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gpc/common/gpc_interface.h"
#include "gpc/common/npapi/npapi.h"

class CGpcWindow;
class CGpcProvider;

class CGpcLockable {
 public:
  virtual ~CGpcLockable() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// A recursive lock: its owner may take it again; it is free when every
// Lock has had its Unlock.
class CGpcCriticalSection : public CGpcLockable {
 public:
  void Lock() override;
  void Unlock() override;

 private:
  std::mutex m_mutex;
  std::condition_variable m_free;
  std::thread::id m_owner;
  int32_t m_depth = 0;
};

class CGpcSap {
 public:
  CGpcProvider* provider;
  GpcStreamCallback callback;
  void* userData;
};

class CGpcStream {
 public:
  CGpcSap* sap;
  std::string url;
  int32_t asFile;
  bool aborted;
};

class CGpcProvider {
 public:
  CGpcProvider(NPP instance, CGpcWindow* window) : m_instance(instance), m_window(window) {}
  ~CGpcProvider();
  CGpcProvider(const CGpcProvider&) = delete;
  CGpcProvider& operator=(const CGpcProvider&) = delete;

  CGpcSap* RegisterSap(GpcStreamCallback callback, void* user_data);
  void UnregisterSap(CGpcSap* sap);
  int32_t StreamGet(CGpcSap* sap, const char* url, int32_t mode, CGpcStream** out);
  int32_t StreamPostWithoutHook(CGpcSap* sap, const char* url, const void* data, uint32_t length, int32_t mode,
                                CGpcStream** out);
  int32_t AbortStream(CGpcSap* sap, CGpcStream* stream);
  CGpcStream* PendingStream() const { return m_pending; }

  NPError OnNppNewStream(NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
  int32_t OnNppWriteReady(NPStream* stream);
  int32_t OnNppWrite(NPStream* stream, int32_t offset, int32_t length, void* buffer);
  NPError OnNppDestroyStream(NPStream* stream, NPReason reason);
  void OnNppStreamAsFile(NPStream* stream, const char* path);
  void OnNppUrlNotify(const char* url, NPReason reason, void* data);

 private:
  bool Knows(const CGpcSap* sap) const;
  void PendingReleased();
  void Forget(CGpcStream* stream);
  static GPCMessage Message(const CGpcStream* stream, int32_t type);

  CGpcStream* m_pending = nullptr;
  // Every stream not yet ended by the browser; the rest go with the provider.
  std::vector<CGpcStream*> m_streams;
  NPP m_instance;
  CGpcCriticalSection m_lock;
  std::vector<CGpcSap*> m_saps;
  std::vector<char> m_sendBuffer;
  CGpcWindow* m_window;
};

// The instance's host function table (19 functions, 5 empty slots).
const tagGPCInterface& GpcHostFunctionTable();
