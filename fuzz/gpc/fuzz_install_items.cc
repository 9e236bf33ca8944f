// Manifests from the service: the whole file (ParseIniFile), and the item
// lines alone (ParseInstructions, ParseItem). Every item that may be
// installed names a place inside "Tandor Folder".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "gpc/common/gpc_utils.h"
#include "gpc/pluginext/gpc_extension.h"
#include "gpc/pluginext/gpc_installation_mgr.h"

extern const char kGpcTraceModule[] = "GPCExtension";

namespace {

const char* NoParam(void*, const char*) { return nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  static tagGPCInterface table = [] {
    tagGPCInterface t{};
    t.GpcGetParam = &NoParam;
    return t;
  }();
  CGpcExtension extension(nullptr);
  extension.m_pGPCInterface = &table;
  GpcInstallationMgr& mgr = *extension.m_installationMgr;
  mgr.m_strInstallDir = GetApplicationSupportDirectory() + "/Tandor Folder/T1";
  mgr.ParseInstructions(text.c_str());
  mgr.ParseItem(text.c_str());
  // As a manifest file (suppressed, so nothing is requested).
  std::string path = GetTempPath() + "/fuzz_gpcmac_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) {
    if (write(fd, data, size) == static_cast<ssize_t>(size)) extension.ParseIniFile(path.c_str(), true);
    close(fd);
    unlink(path.c_str());
  }
  const std::string folder = GetApplicationSupportDirectory() + "/Tandor Folder/";
  for (const auto& item : mgr.Items()) {
    if (item->m_nState == CItem::kFailed) continue;
    std::string path;
    if (!mgr.GetItemInstallPath(*item, path)) continue;
    if (path.compare(0, folder.size(), folder) != 0 || path.find("/../") != std::string::npos ||
        path.size() > kGpcMaxInstallPath || !GpcIsPlainComponentName(item->m_strFileName))
      abort();
  }
  return 0;
}
