/*
 * Hands out a reference's path whole or not at all.
 */
#include "platform/base/file_ref.h"

#include <cstring>

namespace platform {

bool FileRefMakePath(const FileRef& ref, char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  buffer[0] = '\0';
  // Equal length is refused too, since the terminator needs a byte.
  if (ref.path.empty() || ref.path.size() >= size || ref.path.find('\0') != std::string::npos) return false;
  std::memcpy(buffer, ref.path.c_str(), ref.path.size() + 1);
  return true;
}

}  // namespace platform
