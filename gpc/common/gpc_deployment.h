// What a deployment of the plug-in decides: the approved sites, whether a
// page may switch its own site lock off, and how large a downloaded file
// may be. One set per process.
#pragma once

#include <array>
#include <cstdint>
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
  // The largest file the plug-in and its extension download (packages,
  // manifests, components, the updater); a larger one is a failed download.
  // Byte counts stay signed 32-bit numbers up to here.
  int64_t max_download_bytes = int64_t{512} * 1024 * 1024;
};

// max_download_bytes, kept between 1 and INT32_MAX.
int64_t GpcMaxDownloadBytes();

GpcDeployment& GpcDeploymentSettings();
void ResetGpcDeploymentForTesting();
