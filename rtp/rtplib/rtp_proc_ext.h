// The extension-processor interface through which the RTP processor hands
// received packets to the FEC session's processors, and the packet record
// it hands them. A received record borrows its memory for the call.
// Stand-in: the record's memory operations come with the FEC processors.
#pragma once

#include <cstdint>

enum RTPEXT_PROFILE_ID : int32_t {
  RTPEXT_PROFILE_FEC = 1,
};

class RtpData {
 public:
  virtual ~RtpData() = default;

  // Every field but m_ownMem.
  void initialZero() {
    m_payload_type = 0;
    m_marker = false;
    m_ssrc = 0;
    m_timestamp = 0;
    m_sequence = 0;
    m_ext_profile = 0;
    m_ext_length = 0;
    m_extension = nullptr;
    m_payload_size = 0;
    m_payload = nullptr;
  }

  uint8_t m_payload_type = 0;
  bool m_marker = false;
  uint32_t m_ssrc = 0;
  uint32_t m_timestamp = 0;
  uint16_t m_sequence = 0;
  uint16_t m_ext_profile = 0;
  uint16_t m_ext_length = 0;
  unsigned char* m_extension = nullptr;
  uint32_t m_payload_size = 0;
  unsigned char* m_payload = nullptr;
  bool m_ownMem = false;
};

class IRtpProcExt {
 public:
  virtual ~IRtpProcExt() = default;
  virtual int onDataForSending(void* data, unsigned size, RTPEXT_PROFILE_ID profileId,
                               void* profile, unsigned profileSize, unsigned timestamp) = 0;
  virtual void onDataReceived(RtpData& data) = 0;
};
