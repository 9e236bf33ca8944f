// The share of forward error correction a loss rate calls for, as a state
// from 0 (none) to 7.
#pragma once

class CVlxFecControl {
 public:
  // The number of the thresholds 20, 50, 70, 120, 170, 220 and 250 that
  // lossRate reaches.
  static unsigned GetFecState(unsigned lossRate);
};
