// The approved-site list and the two checks built on it: the URL-root check
// every GpcUrlRoot value must pass, and the domain test of a page's URL.
// CSiteCheck is a base the instance class derives from; the URL-root check
// asks the derived class's FApprovedDomain, which may relax the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IObjectSafetySiteLock {
  struct SiteList {
    int32_t iAction = 0;  // 0 allows, anything else refuses
    std::string szScheme;
    std::string szDomain;  // "*.d" subdomains only, "=d" d only, "d" both
  };
};

// The scheme, host and path of a URL. False when the text is no URL: no
// scheme, a byte that may not stand in a URL, or a part of 4096 characters
// or more. The host is the authority without user information and port.
bool GpcSplitUrl(const std::string& url, std::string* scheme, std::string* host, std::string* path);

// The list of the deployment's approved sites (GpcDeploymentSettings).
std::vector<IObjectSafetySiteLock::SiteList> rgslTrustedSites();

class CSiteCheckBase {
 public:
  virtual ~CSiteCheckBase() = default;

  // True when the first entry that matches url allows it. flags is unused.
  virtual bool FApprovedDomain(const char* url, uint32_t flags, const IObjectSafetySiteLock::SiteList* list,
                               int32_t count);

  // The accepted service root (http rewritten to https), or "" when refused.
  std::string CorrectSchemaofUrlRoot(const char* url);

  static bool MatchDomains(const char* trusted, const char* host);
  static int caseInsensitiveCompare(const std::string& a, const std::string& b);
};

// The template form the instance class derives from; FApprovedDomain is
// virtual, so the derived class's answer is the one the root check uses.
template <typename T>
class CSiteCheck : public CSiteCheckBase {};
