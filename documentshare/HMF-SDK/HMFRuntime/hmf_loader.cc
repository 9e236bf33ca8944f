/*
 * Opens one of two known bundles from the application folder, looks up its functions and unloads
 * it again.
 */
#include "documentshare/HMF-SDK/HMFRuntime/hmf_loader.h"

#include <cstring>
#include <memory>
#include <string>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "platform/base/bundle.h"
#include "platform/base/paths.h"

HMFBundleRef LoadLibrary(const char* fileName) {
  // Names must match exactly, so one with a folder in it gives null.
  if (fileName == nullptr || (std::strcmp(fileName, kHMFInlayPlayerBundle) != 0 &&
                              std::strcmp(fileName, kHMFEmbedStreamBundle) != 0)) {
    return nullptr;
  }
  const std::string folder = platform::paths::ApplicationFolder();
  if (folder.empty()) return nullptr;
  std::unique_ptr<platform::Bundle> bundle = platform::Bundle::Open(folder + "/" + fileName);
  if (!bundle || !bundle->Load()) return nullptr;
  // Optional; runs before the caller can look up anything.
  if (auto init = bundle->GetFunctionAs<PFN_HMFInitialize>("HMFInitialize")) init();
  // The caller now owns the bundle and gives it back through FreeLibrary.
  return bundle.release();
}

void* GetProcAddress(HMFBundleRef bundle, const char* name) {
  if (bundle == nullptr || name == nullptr) return nullptr;
  return bundle->GetFunction(name);
}

int FreeLibrary(HMFBundleRef bundle) {
  if (bundle != nullptr) {
    bundle->Unload();
    delete bundle;
  }
  return 1;
}
