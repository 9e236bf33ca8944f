// One codec bundle, loaded by file name from this library's own folder, and
// the process-wide pair of decode modules (the decoder bundle and the
// video-processing bundle) with the decoder bundle's VHD controller.
//
// A module whose bundle did not load is still made; it answers every
// look-up with null, so a missing bundle shows where its entry points are
// wanted. Look-ups on one module are serialised by its lock; Init and
// Uninit by the process-wide module lock.
#pragma once

#include "video/common/vlx_mutex.h"

namespace platform {
class Bundle;
}

class IVlxModule {
 public:
  virtual ~IVlxModule() = default;  // unloads the bundle
  // The named entry point, or null without a bundle or such a name.
  virtual const void* QueryMethod(const char* name) = 0;
  virtual const char* QueryModuleName() = 0;

  // Never null on memory to spare; loads at once.
  static IVlxModule* Create(const char* name);
};

class CVlxModule : public IVlxModule {
 public:
  explicit CVlxModule(const char* name);  // copies at most 511 characters
  ~CVlxModule() override;

  const void* QueryMethod(const char* name) override;
  const char* QueryModuleName() override;

 private:
  void LoadModule();
  void UnloadModule();

  char m_szModuleName[512] = {};
  CVlxMutex m_mutex;
  platform::Bundle* m_hBundle = nullptr;
};

// Creates the missing decode modules and (every call) asks the decoder
// bundle for its VHD controller; 0 and one more user when both module
// objects exist, else -1.
int InitDecodeModule();
// One user less: destroys the VHD controller, and the modules with the
// last user. 0.
int UninitDecodeModule();

// An entry point found by QueryMethod, as the function type it has.
template <typename F>
F VlxEntryPoint(const void* address) {
  return reinterpret_cast<F>(const_cast<void*>(address));
}

// The decode modules and the controller as they stand; null when absent.
IVlxModule* VlxGetDecodeModule();
IVlxModule* VlxGetVPModule();
void* VlxGetVHDController();
// Tests: destroys both modules and forgets every user.
void VlxResetDecodeModuleForTesting();
// Tests: while set, InitDecodeModule fails with -1 and counts no user.
void VlxFailDecodeModuleForTesting(bool fail);
