/*
 * Packs and unpacks the extension elements field by field in the caller's buffer, keeping no
 * state. Init writes the ID/length octet alone, so the data octets hold whatever was there until a
 * setter replaces them, and setters of partial octets preserve the neighbouring bits. Nibbles and
 * big-endian fields go through the vlx_rtp_extend helpers, single flags through SetBit and Bit.
 */
#include "video/common/rtp_extend.h"

#include <cstring>

#include "video/common/vlx_trace.h"

namespace {
constexpr const char* kModule = "common/RtpExtend";

void SetBit(unsigned char* byte, unsigned mask, bool on) {
  *byte = static_cast<unsigned char>(on ? (*byte | mask) : (*byte & ~mask));
}
int Bit(const unsigned char* byte, unsigned mask) { return (*byte & mask) != 0 ? 1 : 0; }
}  // namespace

namespace vlx_rtp_extend {

bool SetNibble(unsigned char* field, int slot, unsigned value) {
  if (slot < 0 || slot > 3) return false;
  // Slots 0 and 1 are the high and low half of the first octet, 2 and 3 those of the second: 7
  // into slot 0 turns AB CD into 7B CD.
  unsigned char& byte = field[slot / 2];
  const unsigned v = value & 0x0F;
  byte = static_cast<unsigned char>(slot % 2 == 0 ? (byte & 0x0F) | (v << 4) : (byte & 0xF0) | v);
  return true;
}

unsigned char GetNibble(const unsigned char* field, int slot) {
  // A nibble can also hold 15, so the result alone does not tell a bad slot from a stored 15.
  if (slot < 0 || slot > 3) return 15;
  const unsigned char byte = field[slot / 2];
  return static_cast<unsigned char>(slot % 2 == 0 ? byte >> 4 : byte & 0x0F);
}

// The swap works on the local copy, and memcpy lets the field start at an odd address.
void Put16(unsigned char* at, unsigned short v) {
  vlx_engine_swap(&v, 2);
  std::memcpy(at, &v, 2);
}
unsigned short Get16(const unsigned char* at) {
  unsigned short v;
  std::memcpy(&v, at, 2);
  vlx_engine_swap(&v, 2);
  return v;
}
void Put32(unsigned char* at, uint32_t v) {
  vlx_engine_swap(&v, 4);
  std::memcpy(at, &v, 4);
}
uint32_t Get32(const unsigned char* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  vlx_engine_swap(&v, 4);
  return v;
}

}  // namespace vlx_rtp_extend

using namespace vlx_rtp_extend;

// ID 1 is in the high nibble; the low one is the data length less one, so 1 stands for the two
// octets of priorities.
void CRtpOneByteHeaderExtend_Priority::Init(unsigned char* buf) { buf[0] = 0x11; }

void CRtpOneByteHeaderExtend_Priority::SetPriority(unsigned char* buf, int slot, unsigned char value) {
  if (buf == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pBuffer)");
    return;
  }
  if (!SetNibble(buf + 1, slot, value)) VLX_ASSERT_TRACE(kModule, "0");
}

// The word's top four bits become slot 0: 0x0123 gives the priorities 0, 1, 2, 3.
void CRtpOneByteHeaderExtend_Priority::SetPriority(unsigned char* buf, unsigned short word) { Put16(buf + 1, word); }

unsigned char CRtpOneByteHeaderExtend_Priority::GetPriority(const unsigned char* buf, int slot) {
  // A bad slot is just traced here; GetNibble then supplies the 15.
  if (slot < 0 || slot > 3) VLX_ASSERT_TRACE(kModule, "0");
  return GetNibble(buf + 1, slot);
}

// ID 2 with 7 + 1 = 8 data octets: the sequence at octet 1, the timestamp at 3, the RTT at 7.
void CRtpOneByteHeaderExtend_GCC::Init(unsigned char* buf) { buf[0] = 0x27; }
void CRtpOneByteHeaderExtend_GCC::SetSequence(unsigned char* buf, unsigned short seq) { Put16(buf + 1, seq); }
unsigned short CRtpOneByteHeaderExtend_GCC::GetSequence(const unsigned char* buf) { return Get16(buf + 1); }
void CRtpOneByteHeaderExtend_GCC::SetTimestamp(unsigned char* buf, unsigned long ms) {
  // unsigned long may have 64 bits; the field keeps the low 32, so the time wraps at 2^32.
  Put32(buf + 3, static_cast<uint32_t>(ms));
}
uint32_t CRtpOneByteHeaderExtend_GCC::GetTimestamp(const unsigned char* buf) { return Get32(buf + 3); }
void CRtpOneByteHeaderExtend_GCC::SetRTT(unsigned char* buf, unsigned short rtt) { Put16(buf + 7, rtt); }
unsigned short CRtpOneByteHeaderExtend_GCC::GetRTT(const unsigned char* buf) { return Get16(buf + 7); }

// ID 3 with one data octet: bit 0 is the need flag, bits 1 to 3 the level, bit 4 started, bit 5
// ended.
void CRtpOneByteHeaderExtend_FEC::Init(unsigned char* buf) { buf[0] = 0x30; }
void CRtpOneByteHeaderExtend_FEC::SetNeedFec(unsigned char* buf, bool on) { SetBit(buf + 1, 0x01, on); }
int CRtpOneByteHeaderExtend_FEC::NeedFec(const unsigned char* buf) { return Bit(buf + 1, 0x01); }
void CRtpOneByteHeaderExtend_FEC::SetFecProtectLevel(unsigned char* buf, unsigned char level) {
  // The level is cut to three bits, so 9 is stored as 1.
  buf[1] = static_cast<unsigned char>((buf[1] & ~0x0E) | ((level & 7) << 1));
}
int CRtpOneByteHeaderExtend_FEC::GetFecProtectLevel(const unsigned char* buf) { return (buf[1] >> 1) & 7; }
void CRtpOneByteHeaderExtend_FEC::SetFecStarted(unsigned char* buf, bool on) { SetBit(buf + 1, 0x10, on); }
int CRtpOneByteHeaderExtend_FEC::FecStarted(const unsigned char* buf) { return Bit(buf + 1, 0x10); }
void CRtpOneByteHeaderExtend_FEC::SetFecEnded(unsigned char* buf, bool on) { SetBit(buf + 1, 0x20, on); }
int CRtpOneByteHeaderExtend_FEC::FecEnded(const unsigned char* buf) { return Bit(buf + 1, 0x20); }

void CRtpOneByteHeaderExtend_FECForFEC::Init(unsigned char* buf) { buf[0] = 0x40; }
// The level takes the whole octet here, so values above 7 survive, unlike in the FEC element.
void CRtpOneByteHeaderExtend_FECForFEC::SetFecLevel(unsigned char* buf, unsigned char level) { buf[1] = level; }
unsigned char CRtpOneByteHeaderExtend_FECForFEC::GetFeclevel(const unsigned char* buf) { return buf[1]; }

// ID 5 with one data octet: bits 4 and 5 are the mode, bit 6 discardable, bit 7 one layer. No
// setter touches the low four bits.
void CRtpOneByteHeaderExtend_Priority_Ext::Init(unsigned char* buf) { buf[0] = 0x50; }
void CRtpOneByteHeaderExtend_Priority_Ext::SetCurMode(unsigned char* buf, int mode) {
  buf[1] = static_cast<unsigned char>((buf[1] & ~0x30) | ((mode & 3) << 4));
}
int CRtpOneByteHeaderExtend_Priority_Ext::GetCurMode(const unsigned char* buf) { return (buf[1] >> 4) & 3; }
void CRtpOneByteHeaderExtend_Priority_Ext::SetDiscardableFlag(unsigned char* buf, bool on) {
  SetBit(buf + 1, 0x40, on);
}
int CRtpOneByteHeaderExtend_Priority_Ext::GetDiscardableFlag(const unsigned char* buf) { return Bit(buf + 1, 0x40); }
void CRtpOneByteHeaderExtend_Priority_Ext::SetOneLayerFlag(unsigned char* buf, bool on) { SetBit(buf + 1, 0x80, on); }
int CRtpOneByteHeaderExtend_Priority_Ext::GetOneLayerFlag(const unsigned char* buf) { return Bit(buf + 1, 0x80); }
