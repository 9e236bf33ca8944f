// Whether a URL belongs to one of the maker's approved sites: https and a
// host that is, or lies under, one of five approved domains.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "companion/tndrnetwork/tndr_error.h"
#include "gpc/common/site_check.h"
#include "platform/base/export.h"

QVX_EXPORT extern const char* const TNDRSiteLockErrorDomain;

class TNDRSiteLockWrapper : public CSiteCheck<TNDRSiteLockWrapper> {
 public:
  bool FApprovedDomain(const char* url, uint32_t flags, const IObjectSafetySiteLock::SiteList* list,
                       int32_t count) override;
};

class QVX_EXPORT TNDRSiteLock {
 public:
  // False with error set (code 1; an error the caller held becomes its
  // underlying error) when the URL is empty or not approved.
  static bool checkDomainWithURL(const std::string& url, TNDRError* error);

  // The deployment's approved domains, in order (patterns as the site check
  // reads them). One set per process.
  static std::array<std::string, 5>& trustedDomains();
  static void resetTrustedDomainsForTesting();
};
