#include "gpc/common/site_check.h"

#include <string_view>

#include "gpc/common/gpc_trace.h"
#include "gpc/plugin/gpc_window.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string CGpcWindow::CorrectSchemaofUrlRoot(const char* url) {
  if (!url) return "";
  MacDebugTrace("CSiteCheck::CorrectSchemaofUrlRoot,orgin GpcUrlRoot = %s!", url);
  std::string scheme, path;
  if (!GpcSplitUrl(url, &scheme, nullptr, &path) || path.empty() || scheme.empty()) return "";
  if (path.compare(0, 8, "/client/") != 0 || path.find("/../") != std::string::npos) return "";
  for (char c : path)
    if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '.' && c != '/' && c != '_') return "";
  std::vector<IObjectSafetySiteLock::SiteList> sites = rgslTrustedSites();
  std::string answer;
  if (EqualsIgnoringCase(scheme, "http")) {
    answer = std::string("https") + (url + 4);
    if (!FApprovedDomain(answer.c_str(), 0, sites.data(), static_cast<int32_t>(sites.size()))) {
      MacWarnTrace("CSiteCheck::CorrectSchemaofUrlRoot,approve fail 1!");
      return "";
    }
  } else if (EqualsIgnoringCase(scheme, "https")) {
    answer = url;
    if (!FApprovedDomain(answer.c_str(), 0, sites.data(), static_cast<int32_t>(sites.size()))) {
      MacWarnTrace("CSiteCheck::CorrectSchemaofUrlRoot,approve fail 2!");
      return "";
    }
  } else {
    return "";
  }
  MacInfoTrace("CSiteCheck::CorrectSchemaofUrlRoot,%s is approve!", answer.c_str());
  return answer;
}
