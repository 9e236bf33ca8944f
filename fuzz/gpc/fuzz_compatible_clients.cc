// The page's list of compatible clients: any text is read or refused
// without a fault, and the walks over a list that was read never fail on
// its shape (elements that are no object, members that are no text).
#include <cstddef>
#include <cstdint>
#include <string>

#include "gpc/pluginext/gpc_upgrade_helper.h"

extern const char kGpcTraceModule[] = "GPCExtension";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The JSON text, then after a NUL byte the version to look for.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string json = input.substr(0, nul);
  const std::string version = nul == std::string::npos ? "1.0" : input.substr(nul + 1);
  TandorUpgradeManagementHelper& helper = TandorUpgradeManagementHelper::sharedInstance();
  ZrvnError error;
  const auto clients = helper.getCompatibleClients(json, &error);
  if (!clients) return 0;
  helper.isCompatible(*clients, version, &error);
  const std::string link = helper.getDownloadURL(*clients, version, &error);
  (void)link;
  return 0;
}
