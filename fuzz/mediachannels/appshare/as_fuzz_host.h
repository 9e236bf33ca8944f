// A host control that answers everything, for the fuzz targets.
#pragma once

#include "outside/playercontract/qvx_cc_interface.h"

struct AsFuzzHost : IQVXCCPSECtl {
  int RequestChannelData(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t length,
                         const unsigned char* bytes) override {
    // Touch what was sent, so a bad length shows up.
    unsigned sum = 0;
    for (uint32_t i = 0; bytes != nullptr && i < length; ++i) sum += bytes[i];
    return int(sum & 1);
  }
  int OnPlayReady(uint32_t) override { return 0; }
};
