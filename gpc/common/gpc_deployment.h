// What a deployment of the plug-in decides: the approved sites and whether
// a page may switch its own site lock off. One set per process.
#pragma once

#include <array>
#include <string>

struct GpcDeployment {
  // Domains of the approved-site list, in order: the service's own domain,
  // its country domain, and three hosts of the partner's conferencing
  // service. Each entry allows https only.
  std::array<std::string, 5> trusted_domains{
      "brantel.com", "brantel.com.cn", "meet1.partner-conf.com", "meet2.partner-conf.com",
      "meet3.partner-conf.com"};
  // gpcsitelock "0" counts only when this is set: by default a page cannot
  // turn off the lock that protects it.
  bool allow_site_lock_off = false;
};

GpcDeployment& GpcDeploymentSettings();
void ResetGpcDeploymentForTesting();
