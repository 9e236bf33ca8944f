// A fixed 9-octet record of the priority nibbles, a timestamp, a sequence
// number and an FEC level (no header octet), with a self-check.
#pragma once

#include <cstdint>

class CRtpFecExtend {
 public:
  static constexpr int kSize = 9;
  static void SetPriority(unsigned char* buf, int slot, unsigned short value);
  static void SetPriority(unsigned char* buf, unsigned short word);
  static unsigned char GetPriority(const unsigned char* buf, int slot);
  static void SetTimestamp(unsigned char* buf, unsigned long ms);
  static uint32_t GetTimestamp(const unsigned char* buf);
  static void SetSequence(unsigned char* buf, unsigned short seq);
  static unsigned short GetSequence(const unsigned char* buf);
  static void SetFecLevel(unsigned char* buf, unsigned char level);
  static unsigned char GetFeclevel(const unsigned char* buf);
  // Writes 10000 records and reads each back, printing one line per record
  // to standard output and a line for every field that did not survive.
  static void Test();
};
