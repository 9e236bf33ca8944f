#include "gpc/common/gpc_deployment.h"

GpcDeployment& GpcDeploymentSettings() {
  static GpcDeployment settings;
  return settings;
}

void ResetGpcDeploymentForTesting() { GpcDeploymentSettings() = GpcDeployment{}; }
