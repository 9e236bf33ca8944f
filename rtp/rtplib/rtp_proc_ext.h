// The extension-processor interface through which the RTP processor hands
// received packets to the FEC session's processors, and through which that
// session sends frames.
#pragma once

#include <cstdint>

#include "rtp/rtplib/rtp_data.h"

enum RTPEXT_PROFILE_ID : int32_t {
  RTPEXT_PROFILE_FEC = 1,
};

class IRtpProcExt {
 public:
  virtual ~IRtpProcExt() = default;
  virtual int onDataForSending(void* data, unsigned size, RTPEXT_PROFILE_ID profileId,
                               void* profile, unsigned profileSize, unsigned timestamp) = 0;
  virtual void onDataReceived(RtpData& data) = 0;
};
