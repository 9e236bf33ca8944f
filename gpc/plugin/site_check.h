// The browser plug-in's approved-site list; the check itself is shared with
// the companion (gpc/common/site_check.h).
#pragma once

#include <vector>

#include "gpc/common/site_check.h"

// The list of the deployment's approved sites (GpcDeploymentSettings).
std::vector<IObjectSafetySiteLock::SiteList> rgslTrustedSites();
