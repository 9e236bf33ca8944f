// One source of a session (RFC 3550 A.1 sequence state, interarrival
// jitter, the last sender report heard from it, SDES items, flags) and the
// static operations on it. Also the library's random generator: every
// random value (SSRCs, sequence and timestamp bases, RTCP intervals) comes
// from it, so a test can seed it and repeat a run.
#pragma once

#include <cstdint>

#include "platform/base/export.h"
#include "rtp/platform/rtp_time.h"

// The sender information of a sender report: for the local source the last
// two count what this session sent.
struct _sender_info_t {
  uint32_t ssrc = 0;
  uint32_t ntp_sec = 0;
  uint32_t ntp_frac = 0;
  uint32_t rtp_ts = 0;
  uint32_t packets = 0;
  uint32_t octets = 0;
};

struct _source_t {
  static constexpr uint32_t kValid = 7668247;

  uint32_t ssrc = 0;
  char* sdes[8] = {};  // CNAME, NAME, EMAIL, PHONE, LOC, TOOL, NOTE, PRIV
  _sender_info_t sr;
  _time_t sr_time;     // when the last sender report arrived
  _time_t last_heard;  // the creation time; nothing refreshes it
  uint8_t csrc = 0;
  uint8_t reportable = 0;  // heard from since the last report
  uint8_t bye = 0;
  uint32_t base_seq = 0;
  uint16_t max_seq = 0xFFFF;
  uint32_t bad_seq = 65537;
  uint32_t cycles = 0;  // multiples of 65536
  uint32_t received = 0;
  uint32_t received_prior = 0;
  uint32_t expected_prior = 0;
  int32_t probation = 0;
  uint32_t jitter = 0;  // interarrival jitter x 16
  _time_t last_transit;
  uint32_t valid = kValid;
  _time_t reference_time;
  double previous_arrival = 0;
};

class QVX_EXPORT CRTPSource {
 public:
  static constexpr int kMaxDropout = 3000;
  static constexpr int kMaxMisorder = 100;
  static constexpr int kMinSequential = 2;

  // A nonzero draw of the library's generator.
  static unsigned int random32();
  // 0..2147483647; the generator is seeded on first use with the current
  // seconds OR-ed with the current NTP fraction.
  static int rand();
  // Seeds the generator as if it had been used already.
  static void seed_for_testing(unsigned int seed);

  // Non-null and alive.
  static bool Check(const _source_t* source);
  // -10 for a null out pointer, else 0 with a new record in *out.
  static int create(unsigned int ssrc, _source_t** out, bool probation);
  static int destroy(_source_t* source);
  static int init_seq(_source_t* source, uint16_t seq);
  // 1 when the packet counts as valid, else 0.
  static int update_seq(_source_t* source, uint16_t seq);
  // Types 1..8 replace the item (1); other types keep nothing (0).
  static int set_sdes(_source_t* source, int type, const char* text, int length);
  static const char* get_sdes(const _source_t* source, int type);
  static const _sender_info_t* get_sr(const _source_t* source);
};
