/*
 * Finds the folder the running code was loaded from and opens, looks up or borrows bundles
 * relative to it. GetCurrentModulePath is the base of the others: it asks the loader for the
 * image's path unless a test folder is set. Bundles from LoadBundle belong to the caller and go
 * back through FreeBundle, while those found among the loaded ones are only borrowed.
 */
#include "mediachannels/video/video_bundle_util.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "platform/base/bundle.h"
#include "platform/gfx/image.h"

namespace {

std::mutex g_folderMutex;
std::string g_testFolder;

// The size test comes first, as the subtraction would wrap for a string shorter than tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void SetModuleFolderForTesting(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_testFolder = folder;
}

int GetCurrentModulePath(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return -1;
  // The zero fill also ends the string: the copy at the end writes the folder without a
  // terminator.
  std::memset(buffer, 0, static_cast<size_t>(size));
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    folder = g_testFolder;
  }
  if (folder.empty()) {
    Dl_info info{};
    // This function's own address is looked up, so the answer is the image holding this code and
    // not the program that loaded it.
    if (dladdr(reinterpret_cast<void*>(&GetCurrentModulePath), &info) == 0 || info.dli_fname == nullptr) return -2;
    std::string image = info.dli_fname;
    size_t cut = image.rfind('/');
    if (cut == std::string::npos) return -2;
    folder = image.substr(0, cut);
    // An image /a/x.bundle/x is cut first to /a/x.bundle and then to /a; a plain /a/x is cut once.
    if (EndsWith(folder, ".bundle")) {
      cut = folder.rfind('/');
      if (cut == std::string::npos) return -2;
      folder = folder.substr(0, cut);
    }
  }
  // An image directly under the root leaves an empty folder, which becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  // One byte more than the path is needed for the terminator.
  if (folder.size() + 1 > static_cast<size_t>(size)) return -1;
  std::memcpy(buffer, folder.data(), folder.size());
  return 0;
}

platform::Bundle* LoadBundle(const char* name) {
  if (name == nullptr) return nullptr;
  char folder[1024];
  // A relative folder is refused here, so the bundle opened does not depend on the working
  // directory.
  if (GetCurrentModulePath(folder, sizeof folder) != 0 || folder[0] != '/') return nullptr;
  return platform::Bundle::Open(std::string(folder) + name).release();
}

void* GetProcessAddress(platform::Bundle* bundle, const char* name) {
  if (bundle == nullptr || name == nullptr) return nullptr;
  return bundle->GetFunction(name);
}

void FreeBundle(platform::Bundle* bundle) { delete bundle; }

platform::Bundle* GetLoadedBundle(const char* name) {
  if (name == nullptr) return nullptr;
  char folder[1024];
  if (GetCurrentModulePath(folder, sizeof folder) != 0) return nullptr;
  // This bundle is opened only to read its identifier and is closed on return; the result is the
  // instance already loaded under that identifier.
  const auto info = platform::Bundle::Open(std::string(folder) + name);
  if (info == nullptr) return nullptr;
  const std::string id = info->Identifier();
  return id.empty() ? nullptr : platform::Bundle::FindLoaded(id);
}

platform::Bundle* GetCurrentBundle() {
  std::string path;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&GetCurrentBundle), &info) != 0 && info.dli_fname != nullptr) {
    const std::string image = info.dli_fname;
    const size_t cut = image.rfind('/');
    if (cut != std::string::npos && EndsWith(image.substr(0, cut), ".bundle")) path = image.substr(0, cut);
  }
  if (path.empty()) {
    char folder[1024];
    if (GetCurrentModulePath(folder, sizeof folder) != 0) return nullptr;
    path = std::string(folder) + "qvxvideo.bundle";
  }
  const auto bundle = platform::Bundle::Open(path);
  if (bundle == nullptr) return nullptr;
  const std::string id = bundle->Identifier();
  return id.empty() ? nullptr : platform::Bundle::FindLoaded(id);
}

platform::gfx::RetainedImage CreatePNGImage(const char* name) {
  // A null name leaves the bundle null and the path empty, so it ends in the same empty image as a
  // missing resource.
  platform::Bundle* bundle = name != nullptr ? GetCurrentBundle() : nullptr;
  const std::string path = bundle != nullptr ? bundle->ResourcePath(name) : std::string();
  if (path.empty()) return {};
  std::optional<platform::gfx::Image> image = platform::gfx::Image::FromPngFile(path);
  if (!image || image->empty()) return {};
  return platform::gfx::RetainedImage(std::move(*image));
}
