// Fixed-layout messages carried inside RTCP packets: the feedback messages
// (the FCI of feedback packets) and the application messages. Each object
// encodes its values into its own buffer in network byte order and decodes
// received octets into its values; the values are public fields.
#pragma once

#include <cstdint>

// The decoder's request to recover from a lost long-term reference.
struct LTR_Recover_Request_s {
  uint32_t uiFeedbackType;  // 1
  uint32_t uiIDRPicId;
  int32_t iLastCorrectFrameNum;
  int32_t iCurrentFrameNum;
};

// The decoder's report on a long-term reference marking.
struct LTR_Marking_Feedback_s {
  uint32_t uiFeedbackType;  // 4: decoded without error, 5: with an error
  uint32_t uiIDRPicId;
  int32_t iLTRFrameNum;
};

// One item of the mode list, four octets carried as they are.
struct tagSSST {
  uint8_t uc0;
  uint8_t uc1;
  uint8_t uc2;
  uint8_t uc3;
};

constexpr int MAX_MODE_NUM = 4;
constexpr unsigned long kVlxMsgBufferSize = 256;

class CVlxFBMsgBase {
 public:
  virtual ~CVlxFBMsgBase() = default;
  // Points out at the object's buffer, valid until the next Encode.
  virtual int Encode(unsigned char*& out, unsigned long& len) = 0;
  virtual int Decode(unsigned char* data, unsigned long len) = 0;
  int Length() const { return m_iMsgLen; }

 protected:
  explicit CVlxFBMsgBase(int len) : m_iMsgLen(len), m_Buffer() {}
  // Checks a received FCI's length and pointer; on success the length is
  // the message's own size again.
  int CheckDecode(const unsigned char* data, unsigned long len, int size);

  int m_iMsgLen;
  unsigned char m_Buffer[kVlxMsgBufferSize];
};

// Receiver statistics for the media sender's congestion control.
class CVlxFBMsgGCC : public CVlxFBMsgBase {
 public:
  static constexpr int kSize = 16;
  CVlxFBMsgGCC() : CVlxFBMsgBase(kSize) {}
  int Encode(unsigned char*& out, unsigned long& len) override;
  int Decode(unsigned char* data, unsigned long len) override;

  uint32_t uiEchoSendTime = 0;  // sender's clock, ms
  uint32_t uiHoldTime = 0;      // ms from arrival to this message
  uint32_t uiDelay = 0;         // smoothed queuing delay, ms
  uint32_t uiRecvRate = 0;      // units of 1024 bit/s; 24 bits on the wire
  uint8_t ucFractionLost = 0;   // units of 1/256
};

class CVlxFBMsgLTRRequest : public CVlxFBMsgBase {
 public:
  static constexpr int kSize = 16;
  CVlxFBMsgLTRRequest() : CVlxFBMsgBase(kSize) {}
  int Encode(unsigned char*& out, unsigned long& len) override;
  int Decode(unsigned char* data, unsigned long len) override;

  // The fields of LTR_Recover_Request_s, in its order.
  int32_t m_nFeedbackType = 0;
  int32_t m_nIDRPicId = 0;
  int32_t m_nLastCorrectFrameNum = 0;
  int32_t m_nCurrentFrameNum = 0;
};

class CVlxFBMsgLTRMark : public CVlxFBMsgBase {
 public:
  static constexpr int kSize = 12;
  CVlxFBMsgLTRMark() : CVlxFBMsgBase(kSize) {}
  int Encode(unsigned char*& out, unsigned long& len) override;
  int Decode(unsigned char* data, unsigned long len) override;

  // The fields of LTR_Marking_Feedback_s, in its order.
  int32_t m_nFeedbackType = 0;
  int32_t m_nIDRPicId = 0;
  int32_t m_nLTRFrameNum = 0;
};

class CVlxMsgBase {
 public:
  virtual ~CVlxMsgBase() = default;
  virtual int Encode(unsigned char*& out, unsigned long& len) = 0;
  virtual int Decode(unsigned char* data, unsigned long len) = 0;
  uint8_t Type() const { return m_ucType; }
  uint32_t Length() const { return m_uiMsgLen; }

 protected:
  CVlxMsgBase(uint8_t type, uint32_t len) : m_ucType(type), m_uiMsgLen(len), m_Buffer() {}
  // Refuses a length the buffer cannot hold, then points out at the
  // buffer with the type written.
  int BeginEncode(unsigned char*& out, unsigned long& len);
  // Refuses a null pointer or input shorter than the layout; on success
  // takes the type octet and the input's length.
  int BeginDecode(const unsigned char* data, unsigned long len, unsigned long layout);

  uint8_t m_ucType;
  uint32_t m_uiMsgLen;
  unsigned char m_Buffer[kVlxMsgBufferSize];
};

// The mode list: type 1, a count and up to four items.
class CVlxMsgSSST : public CVlxMsgBase {
 public:
  CVlxMsgSSST(int n, const tagSSST* items);
  int Encode(unsigned char*& out, unsigned long& len) override;
  int Decode(unsigned char* data, unsigned long len) override;
  // Copies as many items as the message holds to the caller's array.
  void GetItem(int& n, tagSSST* items) const;

 private:
  uint8_t m_ucCount;  // as given, low eight bits
  int m_iHeld;        // items actually stored: 0..4
  tagSSST m_Items[MAX_MODE_NUM];
};

class CVlxMsgKREQ : public CVlxMsgBase {
 public:
  static constexpr uint8_t kType = 2;
  static constexpr uint32_t kSize = 10;
  CVlxMsgKREQ() : CVlxMsgBase(kType, kSize) {}
  int Encode(unsigned char*& out, unsigned long& len) override;
  int Decode(unsigned char* data, unsigned long len) override;

  uint32_t uiValue1 = 0;
  uint32_t uiValue2 = 0;
  uint8_t ucValue3 = 0;
};

class CVlxMsgSSPF : public CVlxMsgBase {
 public:
  static constexpr uint8_t kType = 3;
  static constexpr uint32_t kSize = 11;
  CVlxMsgSSPF() : CVlxMsgBase(kType, kSize) {}
  int Encode(unsigned char*& out, unsigned long& len) override;
  int Decode(unsigned char* data, unsigned long len) override;

  uint32_t uiValue1 = 0;
  uint32_t uiValue2 = 0;
  uint8_t ucValue3 = 0;
  uint8_t ucValue4 = 0;
};

class CVlxMsgSAPS : public CVlxMsgBase {
 public:
  static constexpr uint8_t kType = 4;
  static constexpr uint32_t kSize = 6;
  CVlxMsgSAPS() : CVlxMsgBase(kType, kSize) {}
  int Encode(unsigned char*& out, unsigned long& len) override;
  int Decode(unsigned char* data, unsigned long len) override;

  uint32_t uiValue1 = 0;
  uint8_t ucValue2 = 0;
};

class CVlxMsgRecvStat : public CVlxMsgBase {
 public:
  static constexpr uint8_t kType = 5;
  static constexpr uint32_t kSize = 13;
  CVlxMsgRecvStat() : CVlxMsgBase(kType, kSize) {}
  int Encode(unsigned char*& out, unsigned long& len) override;
  int Decode(unsigned char* data, unsigned long len) override;

  uint32_t uiValue1 = 0;
  uint16_t usValues[4] = {};
};
