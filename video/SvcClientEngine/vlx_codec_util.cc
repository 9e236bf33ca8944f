#include "video/SvcClientEngine/vlx_codec_util.h"

#include "video/common/vlx_trace.h"

int GetColorSpace(VlxVideoType type) {
  switch (type) {
    case 1:
      return 1;
    case 2:
      return 23;
    case 3:
      return 20;
    case 4:
      return 5;
    case 6:
      return static_cast<int>(0x80000001u);
    case 7:
      return static_cast<int>(0x80000005u);
    case 8:
    case 10:
      return 2;
    case 9:
    case 11:
      return 6;
    case 12:
    case 14:
      return static_cast<int>(0x80000002u);
    case 13:
    case 15:
      return static_cast<int>(0x80000006u);
    default:
      VLX_ASSERT_TRACE("client/SvcClientEngine/VlxUtil", "0");
      return -1;
  }
}

namespace {

void PutBE32(unsigned char* at, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  at[0] = static_cast<unsigned char>(v >> 24);
  at[1] = static_cast<unsigned char>(v >> 16);
  at[2] = static_cast<unsigned char>(v >> 8);
  at[3] = static_cast<unsigned char>(v);
}

}  // namespace

int32_t CVlxFBMsgLTRRequest::Encode(unsigned char*& out, unsigned long& len) {
  PutBE32(m_Buffer, m_nFeedbackType);
  PutBE32(m_Buffer + 4, m_nIDRPicId);
  PutBE32(m_Buffer + 8, m_nLastCorrectFrameNum);
  PutBE32(m_Buffer + 12, m_nCurrentFrameNum);
  out = m_Buffer;
  len = sizeof m_Buffer;
  return VLX_S_OK;
}

int32_t CVlxFBMsgLTRMark::Encode(unsigned char*& out, unsigned long& len) {
  PutBE32(m_Buffer, m_nFeedbackType);
  PutBE32(m_Buffer + 4, m_nIDRPicId);
  PutBE32(m_Buffer + 8, m_nLTRFrameNum);
  out = m_Buffer;
  len = sizeof m_Buffer;
  return VLX_S_OK;
}
