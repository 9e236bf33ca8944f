/*
 * Turns message objects into octets and back, with integers in big-endian order. The feedback
 * messages have only fixed fields and accept just their exact length; the others start with a type
 * octet and accept extra octets at the end. Encode fills the object's own m_Buffer and hands out a
 * pointer to it, not a copy, so the next Encode on that object overwrites the earlier result.
 * Decode makes its checks before it stores anything, so a refused message leaves the object as it
 * was.
 */
#include "video/common/vlx_app_message.h"

#include <cstring>

#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "common/VlxAppMessage";

// Writes octet by octet, so neither the host's byte order nor the alignment of p matters:
// 0x01020304 becomes 01 02 03 04.
void Put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}
void Put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}
// Each octet is widened before the shift; as a plain int, one of 0x80 or more shifted by 24 would
// run into the sign bit.
uint32_t Get32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

// The length is compared first, so a null pointer with a wrong length gives VLX_E_INVALIDARG, not
// VLX_E_POINTER. The fixed offsets read by the callers rely on this check.
int CVlxFBMsgBase::CheckDecode(const unsigned char* data, unsigned long len, int size) {
  if (len != static_cast<unsigned long>(size)) return VLX_E_INVALIDARG;
  if (data == nullptr) return VLX_E_POINTER;
  m_iMsgLen = size;
  return VLX_S_OK;
}

int CVlxFBMsgGCC::Encode(unsigned char*& out, unsigned long& len) {
  Put32(m_Buffer, uiEchoSendTime);
  Put32(m_Buffer + 4, uiHoldTime);
  Put32(m_Buffer + 8, uiDelay);
  // A rate beyond 24 bits loses its upper bits to the fraction's octet.
  Put32(m_Buffer + 12, (uiRecvRate << 8) | ucFractionLost);
  out = m_Buffer;
  len = static_cast<unsigned long>(m_iMsgLen);
  return VLX_S_OK;
}

int CVlxFBMsgGCC::Decode(unsigned char* data, unsigned long len) {
  if (int rc = CheckDecode(data, len, kSize); rc != VLX_S_OK) return rc;
  uiEchoSendTime = Get32(data);
  uiHoldTime = Get32(data + 4);
  uiDelay = Get32(data + 8);
  // The last word holds the rate in its upper 24 bits and the loss in its low octet: rate 1000 and
  // loss 25 travel as 0x0003E819 and come apart here again.
  const uint32_t last = Get32(data + 12);
  uiRecvRate = last >> 8;
  ucFractionLost = static_cast<uint8_t>(last);
  return VLX_S_OK;
}

int CVlxFBMsgLTRRequest::Encode(unsigned char*& out, unsigned long& len) {
  // Signed fields travel as their 32-bit pattern: -1 goes out as FF FF FF FF and Decode casts it
  // back to -1.
  Put32(m_Buffer, static_cast<uint32_t>(m_nFeedbackType));
  Put32(m_Buffer + 4, static_cast<uint32_t>(m_nIDRPicId));
  Put32(m_Buffer + 8, static_cast<uint32_t>(m_nLastCorrectFrameNum));
  Put32(m_Buffer + 12, static_cast<uint32_t>(m_nCurrentFrameNum));
  out = m_Buffer;
  len = static_cast<unsigned long>(m_iMsgLen);
  return VLX_S_OK;
}

int CVlxFBMsgLTRRequest::Decode(unsigned char* data, unsigned long len) {
  if (int rc = CheckDecode(data, len, kSize); rc != VLX_S_OK) return rc;
  m_nFeedbackType = static_cast<int32_t>(Get32(data));
  m_nIDRPicId = static_cast<int32_t>(Get32(data + 4));
  m_nLastCorrectFrameNum = static_cast<int32_t>(Get32(data + 8));
  m_nCurrentFrameNum = static_cast<int32_t>(Get32(data + 12));
  return VLX_S_OK;
}

int CVlxFBMsgLTRMark::Encode(unsigned char*& out, unsigned long& len) {
  Put32(m_Buffer, static_cast<uint32_t>(m_nFeedbackType));
  Put32(m_Buffer + 4, static_cast<uint32_t>(m_nIDRPicId));
  Put32(m_Buffer + 8, static_cast<uint32_t>(m_nLTRFrameNum));
  out = m_Buffer;
  len = static_cast<unsigned long>(m_iMsgLen);
  return VLX_S_OK;
}

int CVlxFBMsgLTRMark::Decode(unsigned char* data, unsigned long len) {
  if (int rc = CheckDecode(data, len, kSize); rc != VLX_S_OK) return rc;
  m_nFeedbackType = static_cast<int32_t>(Get32(data));
  m_nIDRPicId = static_cast<int32_t>(Get32(data + 4));
  m_nLTRFrameNum = static_cast<int32_t>(Get32(data + 8));
  return VLX_S_OK;
}

int CVlxMsgBase::BeginEncode(unsigned char*& out, unsigned long& len) {
  // m_uiMsgLen may come from a received message, so it is held against the buffer before anything
  // is written. On failure out and len are not set.
  if (m_uiMsgLen > kVlxMsgBufferSize) return VLX_E_CREATE;
  m_Buffer[0] = m_ucType;
  out = m_Buffer;
  len = m_uiMsgLen;
  return VLX_S_OK;
}

// layout is the least length the caller will read, not an exact one: a 12-octet message passes for
// a layout of 10, and m_uiMsgLen then becomes 12. The type octet is stored as received.
int CVlxMsgBase::BeginDecode(const unsigned char* data, unsigned long len, unsigned long layout) {
  // Received octets are read only as far as they go.
  if (data == nullptr) return VLX_E_POINTER;
  if (len < layout) return VLX_E_INVALIDARG;
  m_ucType = data[0];
  m_uiMsgLen = static_cast<uint32_t>(len);
  return VLX_S_OK;
}

// m_iHeld is n clamped to what m_Items can hold, and it bounds the copies and the length: three
// items give 2 + 4 * 3 = 14 octets. With null items the entries stay zero but still count.
CVlxMsgSSST::CVlxMsgSSST(int n, const tagSSST* items)
    : CVlxMsgBase(1, 2),
      m_ucCount(static_cast<uint8_t>(n)),
      m_iHeld(n < 0 ? 0 : (n > MAX_MODE_NUM ? MAX_MODE_NUM : n)),
      m_Items() {
  if (n > MAX_MODE_NUM || n < 0) VLX_ASSERT_TRACE(kModule, "iVideoModeNum <= MAX_MODE_NUM && iVideoModeNum >=0");
  if (m_iHeld > 0 && items != nullptr) std::memcpy(m_Items, items, sizeof(tagSSST) * m_iHeld);
  m_uiMsgLen = 2 + 4 * static_cast<uint32_t>(m_iHeld);
}

int CVlxMsgSSST::Encode(unsigned char*& out, unsigned long& len) {
  if (int rc = BeginEncode(out, len); rc != VLX_S_OK) return rc;
  m_Buffer[1] = m_ucCount;
  // The length may have come from a longer received message; the items
  // written are only those the object holds.
  const unsigned long room = (len < 2 ? 0 : (len - 2) / 4);
  // Both bounds are needed: a 20-octet message with a count of 3 has room for 4 items, but only 3
  // are held. Items are copied as they lie in memory, 4 octets each, with no change of byte order.
  for (int k = 0; k < m_iHeld && static_cast<unsigned long>(k) < room; ++k) {
    std::memcpy(m_Buffer + 2 + 4 * k, &m_Items[k], 4);
  }
  return VLX_S_OK;
}

int CVlxMsgSSST::Decode(unsigned char* data, unsigned long len) {
  if (data == nullptr) return VLX_E_POINTER;
  // The order matters: data[1] is read only once len is known to reach it, and the count is
  // limited before it sizes the copy into m_Items. A count of 3 needs at least 14 octets.
  if (len < 2 || data[1] > MAX_MODE_NUM || len < 2 + 4ul * data[1]) return VLX_E_INVALIDARG;
  if (int rc = BeginDecode(data, len, 2 + 4ul * data[1]); rc != VLX_S_OK) return rc;
  m_ucCount = data[1];
  m_iHeld = m_ucCount;
  // Clears what an earlier, longer message left behind the new items.
  std::memset(m_Items, 0, sizeof(m_Items));
  std::memcpy(m_Items, data + 2, 4ul * m_ucCount);
  return VLX_S_OK;
}

// Passing null items asks for the count alone; otherwise the array must have room for m_iHeld
// entries.
void CVlxMsgSSST::GetItem(int& n, tagSSST* items) const {
  n = m_ucCount;
  if (m_iHeld > 0 && items != nullptr) std::memcpy(items, m_Items, sizeof(tagSSST) * m_iHeld);
}

int CVlxMsgKREQ::Encode(unsigned char*& out, unsigned long& len) {
  if (int rc = BeginEncode(out, len); rc != VLX_S_OK) return rc;
  Put32(m_Buffer + 1, uiValue1);
  Put32(m_Buffer + 5, uiValue2);
  m_Buffer[9] = ucValue3;
  return VLX_S_OK;
}

int CVlxMsgKREQ::Decode(unsigned char* data, unsigned long len) {
  // The reads below go up to data[9], so kSize must be at least 10.
  if (int rc = BeginDecode(data, len, kSize); rc != VLX_S_OK) return rc;
  uiValue1 = Get32(data + 1);
  uiValue2 = Get32(data + 5);
  ucValue3 = data[9];
  return VLX_S_OK;
}

int CVlxMsgSSPF::Encode(unsigned char*& out, unsigned long& len) {
  if (int rc = BeginEncode(out, len); rc != VLX_S_OK) return rc;
  Put32(m_Buffer + 1, uiValue1);
  Put32(m_Buffer + 5, uiValue2);
  m_Buffer[9] = ucValue3;
  m_Buffer[10] = ucValue4;
  return VLX_S_OK;
}

int CVlxMsgSSPF::Decode(unsigned char* data, unsigned long len) {
  if (int rc = BeginDecode(data, len, kSize); rc != VLX_S_OK) return rc;
  uiValue1 = Get32(data + 1);
  uiValue2 = Get32(data + 5);
  ucValue3 = data[9];
  ucValue4 = data[10];
  return VLX_S_OK;
}

int CVlxMsgSAPS::Encode(unsigned char*& out, unsigned long& len) {
  if (int rc = BeginEncode(out, len); rc != VLX_S_OK) return rc;
  Put32(m_Buffer + 1, uiValue1);
  m_Buffer[5] = ucValue2;
  return VLX_S_OK;
}

int CVlxMsgSAPS::Decode(unsigned char* data, unsigned long len) {
  if (int rc = BeginDecode(data, len, kSize); rc != VLX_S_OK) return rc;
  uiValue1 = Get32(data + 1);
  ucValue2 = data[5];
  return VLX_S_OK;
}

int CVlxMsgRecvStat::Encode(unsigned char*& out, unsigned long& len) {
  if (int rc = BeginEncode(out, len); rc != VLX_S_OK) return rc;
  Put32(m_Buffer + 1, uiValue1);
  // The four 16-bit values follow the type octet and the 32-bit value, at offsets 5, 7, 9 and 11,
  // which makes 13 octets in all.
  for (int i = 0; i < 4; ++i) Put16(m_Buffer + 5 + 2 * i, usValues[i]);
  return VLX_S_OK;
}

int CVlxMsgRecvStat::Decode(unsigned char* data, unsigned long len) {
  if (int rc = BeginDecode(data, len, kSize); rc != VLX_S_OK) return rc;
  uiValue1 = Get32(data + 1);
  for (int i = 0; i < 4; ++i) usValues[i] = Get16(data + 5 + 2 * i);
  return VLX_S_OK;
}
