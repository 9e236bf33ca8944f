// A reference to a file on disk, as the system's code hands one around:
// here simply the file's path.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct FileRef {
  std::string path;
};

// The path as UTF-8 into buffer, terminated; false (buffer emptied when it
// has room) for no path or one that does not fit.
bool FileRefMakePath(const FileRef& ref, char* buffer, size_t size);

}  // namespace platform
