// Service roots and page URLs from the page: the URL split, the root check
// and the domain match.
#include <cstddef>
#include <cstdint>
#include <string>
#include <strings.h>

#include "gpc/plugin/gpc_window.h"
#include "gpc/common/site_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(std::char_traits<char>::length(text.c_str()));
  static CGpcWindow* window = new CGpcWindow(nullptr);
  std::string root = window->CorrectSchemaofUrlRoot(text.c_str());
  // An accepted root is https, on a /client/ path.
  if (!root.empty() && (root.size() < 6 || strncasecmp(root.c_str(), "https:", 6) != 0)) __builtin_trap();
  std::string scheme, host, path;
  GpcSplitUrl(text, &scheme, &host, &path);
  size_t half = text.size() / 2;
  CSiteCheckBase::MatchDomains(text.substr(0, half).c_str(), text.substr(half).c_str());
  return 0;
}
