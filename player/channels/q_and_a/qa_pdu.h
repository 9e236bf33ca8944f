// The Q&A channel's record: a 14-byte header (CQaPdu) and a body of
// question and answer entries (CQaEmbedStream), every integer big-endian.
// Readers check each length against the bytes left before allocating, so a
// record never makes them read or allocate past what is there.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "player/channels/q_and_a/qa_items.h"

// Operations of the header.
enum : uint32_t {
  QA_OP_QUESTION = 8,
  QA_OP_EDIT_QUESTION = 9,
  QA_OP_DELETE_QUESTION = 10,
  QA_OP_ANSWER = 11,
  QA_OP_EDIT_ANSWER = 12,
  QA_OP_DELETE_ANSWER = 13,
  QA_OP_DISMISS_QUESTION = 22,
  QA_OP_BATCH = 26,
};
// Tags of a batch body.
enum : uint32_t { QA_TAG_QUESTION = 1, QA_TAG_ANSWER = 2 };
// The header version whose strings are UTF-8.
inline constexpr uint32_t kQaUtf8Version = 0x301;

class CQaPdu {
 public:
  static constexpr uint32_t kHeaderSize = 14;

  // Type 0xFFFF, operation 0, no body, the current time as version.
  CQaPdu();
  virtual ~CQaPdu() = default;
  CQaPdu(const CQaPdu&) = delete;
  CQaPdu& operator=(const CQaPdu&) = delete;

  // Reads the header and copies the body. 1 when a body was read; 0 when
  // the type is above 1, the body is empty or runs past the stream, or the
  // header is short. The version is kept whenever its 4 bytes were there.
  int SerializeFrom(CByteStream& s);
  void SerializeTo(CByteStream& s) const;

  // Header.
  void SetOpTime(uint32_t v) { m_dwVersion = v; }
  uint32_t GetOpTime() const { return m_dwVersion; }
  bool HasVersion() const { return m_bHasVersion; }
  void SetType(uint16_t t) { m_wType = t; }
  uint16_t GetType() const { return m_wType; }
  void SetOperation(uint32_t op) { m_dwOperation = op; }
  uint32_t GetOperation() const { return m_dwOperation; }

  // Body: borrowed by SetData, owned after SerializeFrom.
  void SetData(const uint8_t* data, uint32_t length);
  const uint8_t* GetData() const { return m_pBody; }
  uint32_t GetDataLen() const { return m_dwBodyLen; }

 private:
  uint32_t m_dwVersion;
  uint16_t m_wType = 0xFFFF;
  uint32_t m_dwOperation = 0;
  uint32_t m_dwBodyLen = 0;
  bool m_bHasVersion = false;
  std::unique_ptr<uint8_t[]> m_pOwned;
  const uint8_t* m_pBody = nullptr;
};

// The version of the last record header read (initially 0x301); it decides
// how the strings of the entries decode. The channel manager's QA_PDU_VER.
uint32_t& QaPduVersion();

// A cursor over a record body (reading) or a growable stream (writing).
// Strings are decoded by the version in force (QaPduVersion()).
// A read that does not fit marks the cursor failed and leaves the target
// untouched; nothing is read after that.
class CQaEmbedStream {
 public:
  // Reads length bytes at data; they must outlive the cursor.
  CQaEmbedStream(const uint8_t* data, uint32_t length);
  // Writes into out.
  explicit CQaEmbedStream(CByteStream& out);

  CQaEmbedStream& operator>>(CQuestion& q);
  CQaEmbedStream& operator>>(CAnswer& a);
  CQaEmbedStream& operator>>(uint32_t& v);

  // Writes the stored texts as they are, and no assigned entries.
  CQaEmbedStream& operator<<(const CQuestion& q);
  CQaEmbedStream& operator<<(const CAnswer& a);
  CQaEmbedStream& operator<<(uint32_t v);

  bool IsOK() const { return !m_bFailed; }
  uint32_t Remaining() const;

 private:
  bool Get32(uint32_t& v);
  bool Get16(uint16_t& v);
  // Copies n bytes into a terminated block and converts it by version.
  bool GetText(uint32_t n, TNDString& out);
  void PutText(const char* s, uint32_t n);

  std::unique_ptr<CByteStream> m_pIn;
  CByteStream* m_pOut = nullptr;
  uint32_t m_dwLength = 0;
  bool m_bFailed = false;
};
