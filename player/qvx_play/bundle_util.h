// Finding, loading and unloading bundles that sit beside the launcher.
// Folders are POSIX paths; see path_util.h for why the folder that holds
// the application package is the application folder.
#pragma once

#include <memory>
#include <string>

namespace platform {
class Bundle;
}

// Error codes of the original file system, which callers compare against.
constexpr int kNoErr = 0;
constexpr int kFnfErr = -43;         // no such file or folder
constexpr int kParamErr = -50;       // bad argument
constexpr int kProcNotFound = -600;  // the running application cannot be found

// 0 and the folder that holds the application package, or an error.
int FindApplicationPackageDirectory(std::string& folder);
// 0 and the folder that holds the application file, or an error.
int FindApplicationDirectory(std::string& folder);
// 0 when path exists (kFnfErr otherwise); bundle is then the bundle at
// path, or null when path is not a bundle.
int CreateBundleFromFSSpec(const std::string& path, std::unique_ptr<platform::Bundle>& bundle);

// The bundle of that file name beside the application, its code loaded when
// it loads at all; null when it cannot be found or opened.
std::unique_ptr<platform::Bundle> LoadLibrary(const char* name);
// Null for a null bundle or an unknown name.
void* GetProcessAddress(platform::Bundle* bundle, const char* name);
// Unloads the code and releases the bundle; always 1.
int FreeLibrary(std::unique_ptr<platform::Bundle> bundle);

// The file name's path in the package folder, or "" when the name is not
// one plain file name of at most 255 bytes.
std::string PackageItemPath(const char* name);
