#include "companion/qlkbase/tndr_site_lock.h"

#include <memory>
#include <vector>

#include "companion/qlkbase/qlk_log.h"

// The module the linked site check and time-stamp writer name in their lines.
extern const char kGpcTraceModule[] = "QLKBase";

const char* const TNDRSiteLockErrorDomain = "com.brantel.tandor.sitelock";

namespace {

const std::array<std::string, 5> kDefaultDomains{"brantel.com", "brantel.com.cn", "meet1.partner-conf.com",
                                                 "meet2.partner-conf.com", "meet3.partner-conf.com"};

std::array<std::string, 5>& Domains() {
  static auto* domains = new std::array<std::string, 5>(kDefaultDomains);
  return *domains;
}

}  // namespace

bool TNDRSiteLockWrapper::FApprovedDomain(const char* url, uint32_t flags,
                                          const IObjectSafetySiteLock::SiteList* list, int32_t count) {
  return CSiteCheckBase::FApprovedDomain(url, flags, list, count);
}

std::array<std::string, 5>& TNDRSiteLock::trustedDomains() { return Domains(); }

void TNDRSiteLock::resetTrustedDomainsForTesting() { Domains() = kDefaultDomains; }

bool TNDRSiteLock::checkDomainWithURL(const std::string& url, TNDRError* error) {
  std::string message;
  bool approved = false;
  if (url.empty()) {
    message = "URL empty when check domain approvement.";
  } else {
    std::vector<IObjectSafetySiteLock::SiteList> sites;
    // An empty slot of the setting names no site (it would match a URL without host).
    for (const std::string& domain : Domains())
      if (!domain.empty()) sites.push_back({0, "https", domain});
    TNDRSiteLockWrapper check;
    approved = check.FApprovedDomain(url.c_str(), 0, sites.data(), static_cast<int32_t>(sites.size()));
    if (!approved) message = "Check domain failed: " + url;
  }
  if (!message.empty() && error) {
    TNDRError e;
    e.domain = TNDRSiteLockErrorDomain;
    e.code = 1;
    e.localizedDescription = message;
    if (!error->domain.empty() || error->code != 0 || !error->localizedDescription.empty()) {
      QLK_LOG(4, "%s (%ld) %s", error->domain.c_str(), error->code, error->localizedDescription.c_str());
      e.underlying = std::make_shared<const TNDRError>(*error);
    }
    *error = e;
  }
  return approved;
}
