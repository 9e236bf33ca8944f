// Version texts from the meeting site and from backup folder names: the
// comparison never fails, and the backups' order stays strict.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gpc/pluginext/gpc_upgrade_helper.h"

extern const char kGpcTraceModule[] = "GPCExtension";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three versions separated by newlines.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string v[3];
  for (int i = 0, at = 0; i < 3; ++i) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (static_cast<size_t>(at) <= text.size()) v[i] = text.substr(at, end - at);
    at = static_cast<int>(end) + 1;
  }
  using H = TandorUpgradeManagementHelper;
  if (H::isNewerVersion(v[0], v[0])) abort();
  if (H::VersionSortsBefore(v[0], v[0])) abort();
  if (H::VersionSortsBefore(v[0], v[1]) && H::VersionSortsBefore(v[1], v[0])) abort();
  if (H::VersionSortsBefore(v[0], v[1]) && H::VersionSortsBefore(v[1], v[2]) && !H::VersionSortsBefore(v[0], v[2]))
    abort();
  if (H::isNewerVersion(v[0], v[1]) && !H::isNewerVersion(v[1], v[0]) && !H::VersionSortsBefore(v[0], v[1])) abort();
  return 0;
}
