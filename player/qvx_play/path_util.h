// Folder and string helpers of the launcher.
//
// The application's files sit together in one folder, the application
// folder (the folder of the running executable, build/app/ in a build):
// the launcher `qvxplayer`, the bundles beside it and the parameter file.
// An executable inside X.app/Contents/MacOS/ is a packaged one, and its
// parent path is the folder holding X.app; without a package the folder
// "four levels above the application file" is the application folder
// itself. Paths are POSIX paths throughout.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Each writes a zero-terminated path into buf and returns its length, or 0
// for a null or too small buffer or an unknown folder.
size_t GetCurrentModuleParentPath(char* buf, size_t size);        // application folder, or the package's
// The folder holding X.app for a folder X.app/Contents/MacOS; folder itself otherwise.
std::string PackageParentFolder(const std::string& folder);
size_t GetCurrentModulePathEx(char* buf, size_t size);            // the executable
size_t GetApplicationSupportDirectoryEx(char* buf, size_t size);  // created when missing
// The colon-separated forms of the original system have no meaning here:
// these give the same POSIX paths as the two above.
size_t GetCurrentModulePath(char* buf, size_t size);
size_t GetApplicationSupportDirectory(char* buf, size_t size);

// Creates every missing folder of path (mode 0700). 0 on success, also for
// an empty path or one longer than 511 characters (nothing is done); else
// the errno of the step that failed.
int MakeDirectory(const char* path);

bool IsProcessRunning(pid_t pid);

// In place: zero-terminated -> length-prefixed (at most 255 characters kept).
unsigned char* c2pstrex(char* s);
// In place: length-prefixed -> zero-terminated. The buffer holds 1 + length bytes.
char* p2cstrex(unsigned char* p);
// -1 when either is null, else the ASCII case-insensitive difference (0 when equal).
int stricmp(const char* a, const char* b);
