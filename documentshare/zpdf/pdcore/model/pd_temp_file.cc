#include "documentshare/zpdf/pdcore/model/pd_temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "platform/base/paths.h"

std::string PDMakeTempFile(const std::string& stem, const std::string& suffix) {
  if (stem.find('/') != std::string::npos || suffix.find('/') != std::string::npos) return {};
  const std::string folder = platform::paths::TemporaryItemsFolder();
  if (folder.empty()) return {};
  std::string name = folder + "/" + stem + "XXXXXX" + suffix;
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

bool PDRemoveTempFile(const std::wstring& path) {
  if (path.empty()) return false;
  const std::string utf8 = PDUTF16String(path).toUTF8();
  return !utf8.empty() && ::unlink(utf8.c_str()) == 0;
}
