// The domain test of a URL against a list of approved sites, shared by the
// browser plug-in and the companion. CSiteCheck is a base the instance class
// derives from; its FApprovedDomain is virtual so the derived class may relax
// the test.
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

  static bool MatchDomains(const char* trusted, const char* host);
  static int caseInsensitiveCompare(const std::string& a, const std::string& b);
};

// A service root as it may be used: an http or https URL (http becomes
// https) whose path starts "/client/" and holds only letters, digits and
// "-._/" without "/../", on a domain check approves; "" when refused.
std::string GpcCorrectUrlRoot(const char* url, CSiteCheckBase& check);

// The template form the instance class derives from.
template <typename T>
class CSiteCheck : public CSiteCheckBase {};
