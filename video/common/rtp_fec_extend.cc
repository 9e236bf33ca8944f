/*
 * Reads and writes a packed record: octets 0 and 1 hold the four priority nibbles, 2 to 5 the
 * timestamp, 6 and 7 the sequence number and 8 the FEC level. The accessors keep no state and
 * share the nibble and big-endian helpers with the header extension elements, but their fields
 * start at octet 0. Test runs the per-field setters and getters over one buffer with changing
 * values.
 */
#include "video/common/rtp_fec_extend.h"

#include <cstdio>

#include "video/common/rtp_extend.h"
#include "video/common/vlx_trace.h"

using namespace vlx_rtp_extend;

namespace {
constexpr const char* kModule = "common/RtpFecExtend";
}

void CRtpFecExtend::SetPriority(unsigned char* buf, int slot, unsigned short value) {
  // A bad slot is traced and the record stays as it was.
  if (!SetNibble(buf, slot, value)) VLX_ASSERT_TRACE(kModule, "0");
}
void CRtpFecExtend::SetPriority(unsigned char* buf, unsigned short word) { Put16(buf, word); }
unsigned char CRtpFecExtend::GetPriority(const unsigned char* buf, int slot) {
  if (slot < 0 || slot > 3) VLX_ASSERT_TRACE(kModule, "0");
  return GetNibble(buf, slot);
}
void CRtpFecExtend::SetTimestamp(unsigned char* buf, unsigned long ms) { Put32(buf + 2, static_cast<uint32_t>(ms)); }
uint32_t CRtpFecExtend::GetTimestamp(const unsigned char* buf) { return Get32(buf + 2); }
void CRtpFecExtend::SetSequence(unsigned char* buf, unsigned short seq) { Put16(buf + 6, seq); }
unsigned short CRtpFecExtend::GetSequence(const unsigned char* buf) { return Get16(buf + 6); }
void CRtpFecExtend::SetFecLevel(unsigned char* buf, unsigned char level) { buf[8] = level; }
unsigned char CRtpFecExtend::GetFeclevel(const unsigned char* buf) { return buf[8]; }

void CRtpFecExtend::Test() {
  // One buffer serves all rounds, so a setter that left old bits behind would show up as a
  // mismatch in a later round.
  unsigned char record[kSize] = {};
  unsigned seq = 0;
  unsigned time = 0;
  unsigned p[4] = {0, 1, 2, 3};
  unsigned level = 0;
  for (int i = 0; i < 10000; ++i) {
    SetSequence(record, static_cast<unsigned short>(seq));
    SetTimestamp(record, time);
    for (int s = 0; s < 4; ++s) SetPriority(record, s, static_cast<unsigned short>(p[s]));
    SetFecLevel(record, static_cast<unsigned char>(level));

    // Reading starts once all fields are written, which also reveals a setter that spills into
    // another field's octets.
    const unsigned readSeq = GetSequence(record);
    const unsigned readTime = GetTimestamp(record);
    unsigned readP[4];
    for (int s = 0; s < 4; ++s) readP[s] = GetPriority(record, s);
    const unsigned readLevel = GetFeclevel(record);
    std::printf("%6d|%8d|%3d%3d%3d%3d|%3d\n", static_cast<int>(readSeq), static_cast<int>(readTime),
                static_cast<int>(readP[0]), static_cast<int>(readP[1]), static_cast<int>(readP[2]),
                static_cast<int>(readP[3]), static_cast<int>(readLevel));
    if (readTime != time) std::printf("uiTime=%d, stamp=%d\n", static_cast<int>(time), static_cast<int>(readTime));
    if (readSeq != seq) std::printf("uiSeq=%d, seq=%d\n", static_cast<int>(seq), static_cast<int>(readSeq));
    if (readP[0] != p[0] || readP[1] != p[1] || readP[2] != p[2] || readP[3] != p[3]) {
      std::printf("p=%3d%3d%3d%3d", static_cast<int>(readP[0]), static_cast<int>(readP[1]),
                  static_cast<int>(readP[2]), static_cast<int>(readP[3]));
    }
    if (readLevel != level) {
      std::printf("fec_level=%d, nFecLevel=%d\n", static_cast<int>(level), static_cast<int>(readLevel));
    }
    // The last round has seq 9999 and time 9999 * 33 = 329967, so neither field wraps. Priorities
    // run through 0 to 15 and levels through 0 to 8.
    ++seq;
    time += 33;
    for (unsigned& v : p) v = (v + 1) % 16;
    level = (level + 1) % 9;
  }
}
