#include "gpc/common/site_check.h"

#include <cstring>

#include "gpc/common/gpc_deployment.h"
#include "gpc/common/gpc_trace.h"

namespace {

constexpr size_t kMaxUrlPart = 4095;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters a URL may hold; anything else (spaces, backslashes,
// controls, non-ASCII bytes) makes the text no URL.
bool IsUrlChar(char c) {
  if (IsAlpha(c) || IsDigit(c)) return true;
  return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

}  // namespace

std::vector<IObjectSafetySiteLock::SiteList> rgslTrustedSites() {
  std::vector<IObjectSafetySiteLock::SiteList> list;
  for (const std::string& domain : GpcDeploymentSettings().trusted_domains) list.push_back({0, "https", domain});
  return list;
}

bool GpcSplitUrl(const std::string& url, std::string* scheme, std::string* host, std::string* path) {
  for (char c : url)
    if (!IsUrlChar(c)) return false;
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || !IsAlpha(url[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    char c = url[i];
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  std::string s = url.substr(0, colon), h, p;
  size_t rest = colon + 1;
  size_t path_end = url.find_first_of("?#", rest);
  if (path_end == std::string::npos) path_end = url.size();
  if (url.compare(rest, 2, "//") == 0) {
    size_t auth_begin = rest + 2;
    size_t auth_end = url.find_first_of("/?#", auth_begin);
    if (auth_end == std::string::npos) auth_end = url.size();
    std::string authority = url.substr(auth_begin, auth_end - auth_begin);
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == '[') {
      size_t close = authority.find(']');
      if (close == std::string::npos) return false;
      h = authority.substr(0, close + 1);
    } else {
      h = authority.substr(0, authority.find(':'));
    }
    rest = auth_end;
    if (path_end < rest) path_end = rest;
  }
  p = url.substr(rest, path_end - rest);
  if (s.size() > kMaxUrlPart || h.size() > kMaxUrlPart || p.size() > kMaxUrlPart) return false;
  if (scheme) *scheme = std::move(s);
  if (host) *host = std::move(h);
  if (path) *path = std::move(p);
  return true;
}

int CSiteCheckBase::caseInsensitiveCompare(const std::string& a, const std::string& b) {
  return EqualsIgnoringCase(a, b) ? 0 : 1;
}

bool CSiteCheckBase::MatchDomains(const char* trusted, const char* host) {
  if (!host) host = "";
  if (!trusted) return *host == '\0';
  MacDebugTrace("CSiteCheck::MatchDomains,wzTrustedDomain=%s,wzOurDomain=%s", trusted, host);
  std::string_view domain(trusted), ours(host);
  bool exact = true, subdomains = true;
  if (domain.size() > 2 && domain.substr(0, 2) == "*.") {
    domain.remove_prefix(2);
    exact = false;
  } else if (domain.size() >= 2 && domain[0] == '=') {
    domain.remove_prefix(1);
    subdomains = false;
  }
  if (ours.size() < domain.size()) return false;
  if (!EqualsIgnoringCase(ours.substr(ours.size() - domain.size()), domain)) return false;
  if (ours.size() == domain.size()) return exact;
  return subdomains && ours[ours.size() - domain.size() - 1] == '.';
}

bool CSiteCheckBase::FApprovedDomain(const char* url, uint32_t /*flags*/,
                                     const IObjectSafetySiteLock::SiteList* list, int32_t count) {
  if (!url) return false;
  MacDebugTrace("CSiteCheck::FApprovedDomain,url=%s", url);
  std::string scheme, host;
  if (!GpcSplitUrl(url, &scheme, &host, nullptr)) return false;
  if (scheme.empty() && host.empty()) return false;
  for (int32_t i = 0; list && i < count; ++i) {
    if (EqualsIgnoringCase(list[i].szScheme, scheme) && MatchDomains(list[i].szDomain.c_str(), host.c_str()))
      return list[i].iAction == 0;
  }
  return false;
}

std::string GpcCorrectUrlRoot(const char* url, CSiteCheckBase& check) {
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
    if (!check.FApprovedDomain(answer.c_str(), 0, sites.data(), static_cast<int32_t>(sites.size()))) {
      MacWarnTrace("CSiteCheck::CorrectSchemaofUrlRoot,approve fail 1!");
      return "";
    }
  } else if (EqualsIgnoringCase(scheme, "https")) {
    answer = url;
    if (!check.FApprovedDomain(answer.c_str(), 0, sites.data(), static_cast<int32_t>(sites.size()))) {
      MacWarnTrace("CSiteCheck::CorrectSchemaofUrlRoot,approve fail 2!");
      return "";
    }
  } else {
    return "";
  }
  MacInfoTrace("CSiteCheck::CorrectSchemaofUrlRoot,%s is approve!", answer.c_str());
  return answer;
}
