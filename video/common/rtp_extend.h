// The one-byte RTP header extension elements the video channels put on
// every packet: static operations on a caller's buffer, whose first octet
// is the element's ID/length octet. Multi-octet fields are big-endian.
#pragma once

#include <cstdint>

class CRtpOneByteHeaderExtend_Priority {
 public:
  static constexpr int kSize = 3;
  static void Init(unsigned char* buf);
  // Slot 0..3; the nibble takes value & 0x0F.
  static void SetPriority(unsigned char* buf, int slot, unsigned char value);
  static void SetPriority(unsigned char* buf, unsigned short word);
  // 15, the least important, for a slot outside 0..3.
  static unsigned char GetPriority(const unsigned char* buf, int slot);
};

class CRtpOneByteHeaderExtend_GCC {
 public:
  static constexpr int kSize = 9;
  static void Init(unsigned char* buf);
  static void SetSequence(unsigned char* buf, unsigned short seq);
  static unsigned short GetSequence(const unsigned char* buf);
  static void SetTimestamp(unsigned char* buf, unsigned long ms);
  static uint32_t GetTimestamp(const unsigned char* buf);
  static void SetRTT(unsigned char* buf, unsigned short rtt);
  static unsigned short GetRTT(const unsigned char* buf);
};

class CRtpOneByteHeaderExtend_FEC {
 public:
  static constexpr int kSize = 2;
  static void Init(unsigned char* buf);
  static void SetNeedFec(unsigned char* buf, bool on);
  static int NeedFec(const unsigned char* buf);
  static void SetFecProtectLevel(unsigned char* buf, unsigned char level);
  static int GetFecProtectLevel(const unsigned char* buf);
  static void SetFecStarted(unsigned char* buf, bool on);
  static int FecStarted(const unsigned char* buf);
  static void SetFecEnded(unsigned char* buf, bool on);
  static int FecEnded(const unsigned char* buf);
};

class CRtpOneByteHeaderExtend_FECForFEC {
 public:
  static constexpr int kSize = 2;
  static void Init(unsigned char* buf);
  static void SetFecLevel(unsigned char* buf, unsigned char level);
  static unsigned char GetFeclevel(const unsigned char* buf);
};

class CRtpOneByteHeaderExtend_Priority_Ext {
 public:
  static constexpr int kSize = 2;
  static void Init(unsigned char* buf);
  static void SetCurMode(unsigned char* buf, int mode);
  static int GetCurMode(const unsigned char* buf);
  static void SetDiscardableFlag(unsigned char* buf, bool on);
  static int GetDiscardableFlag(const unsigned char* buf);
  static void SetOneLayerFlag(unsigned char* buf, bool on);
  static int GetOneLayerFlag(const unsigned char* buf);
};

// Helpers shared with the FEC record: the priority nibbles of a two-octet
// field, and big-endian field access.
namespace vlx_rtp_extend {
// False for a slot outside 0..3.
bool SetNibble(unsigned char* field, int slot, unsigned value);
// 15 for a slot outside 0..3.
unsigned char GetNibble(const unsigned char* field, int slot);
void Put16(unsigned char* at, unsigned short v);
unsigned short Get16(const unsigned char* at);
void Put32(unsigned char* at, uint32_t v);
uint32_t Get32(const unsigned char* at);
}  // namespace vlx_rtp_extend
