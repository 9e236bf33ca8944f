/*
 * Deep-copies a QoE report, so source and target never share a speaker array.
 */
#include "audio/AudioEngine/qoe/tnd_qoe_types.h"

#include <algorithm>

TNDAE_QoEParams& TNDAE_QoEParams::operator=(const TNDAE_QoEParams& other) {
  if (this == &other) return *this;
  SpkParams* copy = nullptr;
  const int n = std::max(0, other.nSpkCount);
  if (n > 0) {
    // Allocated before the target changes, so a throwing new leaves it whole.
    copy = new SpkParams[size_t(n)];
    if (other.pSpkParams != nullptr) std::copy(other.pSpkParams, other.pSpkParams + n, copy);
  }
  stLocalUser = other.stLocalUser;
  nSpkCount = n;
  delete[] pSpkParams;
  pSpkParams = copy;
  return *this;
}
