/*
 * Works out a folder by cutting components off an image path, and opens, searches and releases
 * bundles. GetCurrentModulePath() chooses the image path (the test's, the loader's or the running
 * program's) and GetModuleFolderOfImage() does the cutting for each of them.
 */
#include "video/common/vlx_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/bundle.h"

int GetModuleFolderOfImage(const char* image, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::memset(out, 0, static_cast<size_t>(size));
  if (image == nullptr) return -2;
  char work[1024] = {};
  std::strncpy(work, image, sizeof work - 1);
  const char* name = std::strrchr(work, '/');
  name = name != nullptr ? name + 1 : work;
  // Just the last component is searched for a dot, so dots in folder names do not count.
  // "/opt/app/libx.so" loses one component and gives "/opt/app/"; "/L/F.framework/Versions/A/F"
  // loses four and gives "/L/".
  const int drop = std::strchr(name, '.') != nullptr ? 1 : 4;
  for (int i = 0; i < drop; ++i) {
    char* slash = std::strrchr(work, '/');
    if (slash == nullptr) return -2;
    *slash = '\0';
  }
  const size_t length = std::strlen(work);
  // A cut folder would name another one.
  if (length + 2 > static_cast<size_t>(size)) return -1;
  // No terminator is copied: the memset above supplies it, and the length test kept room for it
  // and the slash.
  std::memcpy(out, work, length);
  out[length] = '/';
  return 0;
}

namespace {
std::mutex g_imageMutex;
std::string g_testImage;
}  // namespace

void vlx_set_module_image_for_testing(const char* image) {
  std::lock_guard<std::mutex> lock(g_imageMutex);
  g_testImage = image != nullptr ? image : "";
}

int GetCurrentModulePath(char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::memset(out, 0, static_cast<size_t>(size));
  {
    std::lock_guard<std::mutex> lock(g_imageMutex);
    // Still under the lock, since c_str() points into the string that the test setter may replace.
    if (!g_testImage.empty()) return GetModuleFolderOfImage(g_testImage.c_str(), out, size);
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&GetCurrentModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return -2;
  }
  // The loader names the program as it was started, maybe relative to a
  // folder the process has left since.
  char self[1024] = {};
  if (info.dli_fname[0] != '/') {
    // readlink() writes no terminator; the zeroed buffer and its one spare octet provide it.
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -2;
    return GetModuleFolderOfImage(self, out, size);
  }
  return GetModuleFolderOfImage(info.dli_fname, out, size);
}

platform::Bundle* LoadBundle(const char* path) {
  if (path == nullptr || path[0] != '/') return nullptr;
  // The caller owns the released pointer and gives it back through FreeBundle().
  return platform::Bundle::Open(path).release();
}

int FreeBundle(platform::Bundle* bundle) {
  delete bundle;
  return 1;
}

void* GetProcessAddress(platform::Bundle* bundle, const char* name) {
  if (bundle == nullptr || name == nullptr) return nullptr;
  return bundle->GetFunction(name);
}
