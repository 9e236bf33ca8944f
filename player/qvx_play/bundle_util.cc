/*
 * Turns a plain file name into a path in the application folder and opens, loads, queries and
 * unloads the bundle found there. LoadLibrary chains PackageItemPath, which vets the name, and
 * CreateBundleFromFSSpec; the caller then owns the bundle until it passes it to FreeLibrary.
 */
#include "player/qvx_play/bundle_util.h"

#include <sys/stat.h>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "platform/base/bundle.h"
#include "platform/base/paths.h"

namespace {

constexpr size_t kMaxFileName = 255;

}  // namespace

int FindApplicationPackageDirectory(std::string& folder) {
  return FindApplicationDirectory(folder);
}

int FindApplicationDirectory(std::string& folder) {
  std::string f = platform::paths::ApplicationFolder();
  if (f.empty()) return kProcNotFound;
  folder = std::move(f);
  return kNoErr;
}

int CreateBundleFromFSSpec(const std::string& path, std::unique_ptr<platform::Bundle>& bundle) {
  struct stat st {};
  // Checked before opening, so a missing path yields an error while an existing path that is no
  // bundle yields kNoErr with a null bundle.
  if (path.empty() || stat(path.c_str(), &st) != 0) return kFnfErr;
  bundle = platform::Bundle::Open(path);
  return kNoErr;
}

std::string PackageItemPath(const char* name) {
  if (name == nullptr) return "";
  // Measures one byte past the limit: 255 bytes pass, while a longer name yields 256 and is
  // refused, not cut.
  const size_t n = strnlen_s(name, kMaxFileName + 1);
  if (n == 0 || n > kMaxFileName) return "";
  const std::string file(name, n);
  if (file == "." || file == ".." || file.find('/') != std::string::npos) return "";
  std::string folder;
  if (FindApplicationPackageDirectory(folder) != kNoErr) return "";
  return folder + "/" + file;
}

std::unique_ptr<platform::Bundle> LoadLibrary(const char* name) {
  const std::string path = PackageItemPath(name);
  if (path.empty()) return nullptr;
  std::unique_ptr<platform::Bundle> bundle;
  if (CreateBundleFromFSSpec(path, bundle) != kNoErr || !bundle) return nullptr;
  bundle->Load();  // a bundle whose code does not load is still handed back
  return bundle;
}

void* GetProcessAddress(platform::Bundle* bundle, const char* name) {
  if (bundle == nullptr || name == nullptr) return nullptr;
  return bundle->GetFunction(name);
}

int FreeLibrary(std::unique_ptr<platform::Bundle> bundle) {
  if (bundle) bundle->Unload();
  return 1;
}
