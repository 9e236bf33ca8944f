// A conference engine that takes every call and writes nothing back, as
// the playback adapter does; a test's engine overrides only the calls it
// scripts.
#pragma once

#include "documentshare/dvsrc/dv_arm_base.h"

class NullEngine : public CArmNodeControllerBase {
 public:
  int ApeRequestSharedData(unsigned long, unsigned long, IArmSharedDataSink* sink) override {
    return sink == nullptr ? -1 : 0;
  }
};
