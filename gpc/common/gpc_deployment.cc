/*
 * Keeps the process's one settings object, built on first use, and bounds the download limit read
 * from it.
 */
#include "gpc/common/gpc_deployment.h"

#include <algorithm>

GpcDeployment& GpcDeploymentSettings() {
  static GpcDeployment settings;
  return settings;
}

void ResetGpcDeploymentForTesting() { GpcDeploymentSettings() = GpcDeployment{}; }

int64_t GpcMaxDownloadBytes() {
  return std::clamp<int64_t>(GpcDeploymentSettings().max_download_bytes, 1, INT32_MAX);
}
