#include "video/SvcClientEngine/vlx_fec_control.h"

unsigned CVlxFecControl::GetFecState(unsigned lossRate) {
  static constexpr unsigned kThresholds[] = {20, 50, 70, 120, 170, 220, 250};
  unsigned state = 0;
  for (unsigned t : kThresholds)
    if (lossRate >= t) ++state;
  return state;
}
