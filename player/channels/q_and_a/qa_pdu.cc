/*
 * Reads and writes the Q&A units and the entries packed in their bodies. CQaPdu handles the
 * envelope of version, type, operation, length and body; CQaEmbedStream then walks a body and
 * turns it into questions and answers, or writes them to an output stream. A reading stream counts
 * what is left and latches m_bFailed at the first short read, so later reads fail as well. Entries
 * are read into locals first, so a damaged one leaves the target item unchanged.
 */
#include "player/channels/q_and_a/qa_pdu.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "player/channels/common/qvx_res_module.h"

namespace {
// CByteStream reads only; its buffer pointer is not const.
unsigned char* Mutable(const uint8_t* p) { return const_cast<unsigned char*>(p); }
}  // namespace

// One value shared by the whole process; GetText consults it at the time of reading to choose
// between UTF-8 and ANSI decoding.
uint32_t& QaPduVersion() {
  static uint32_t version = kQaUtf8Version;
  return version;
}

CQaPdu::CQaPdu() : m_dwVersion(static_cast<uint32_t>(time(nullptr))) {}

// Borrows the bytes without copying, so the caller must keep them alive while this unit is used.
// Null counts as length 0.
void CQaPdu::SetData(const uint8_t* data, uint32_t length) {
  m_pOwned.reset();
  m_pBody = data;
  m_dwBodyLen = data ? length : 0;
}

// Clears the old body first, so a failed read leaves none behind. Fields read before the failure
// are kept: a unit cut off after its version returns 0 with m_bHasVersion set.
int CQaPdu::SerializeFrom(CByteStream& s) {
  m_pOwned.reset();
  m_pBody = nullptr;
  m_dwBodyLen = 0;
  m_bHasVersion = false;
  uint32_t version = 0;
  s >> version;
  if (s.ReadFailed()) return 0;
  m_dwVersion = version;
  m_bHasVersion = true;
  uint16_t type = 0xFFFF;
  s >> type;
  if (s.ReadFailed()) return 0;
  m_wType = type;
  // Types above 1 have no known layout after this point; the type itself stays readable in
  // m_wType.
  if (type > 1) return 0;
  uint32_t op = 0, length = 0;
  s >> op >> length;
  if (s.ReadFailed()) return 0;
  m_dwOperation = op;
  // A body longer than what follows is refused before anything is allocated.
  if (length == 0 || s.Available() < 0 || length > static_cast<uint32_t>(s.Available())) return 0;
  auto body = std::make_unique<uint8_t[]>(length);
  // The block is handed to the members only after a full read, so m_pBody cannot point to a
  // half-filled body.
  if (!s.Read(body.get(), length)) return 0;
  m_pOwned = std::move(body);
  m_pBody = m_pOwned.get();
  m_dwBodyLen = length;
  return 1;
}

// Mirrors the field order of SerializeFrom; a type above 1 ends after version and type.
void CQaPdu::SerializeTo(CByteStream& s) const {
  s << m_dwVersion << m_wType;
  if (m_wType > 1) return;
  s << m_dwOperation << m_dwBodyLen;
  if (m_dwBodyLen) s.Write(m_pBody, m_dwBodyLen);
}

// ---- CQaEmbedStream

CQaEmbedStream::CQaEmbedStream(const uint8_t* data, uint32_t length)
    : m_pIn(std::make_unique<CByteStream>(Mutable(data), data ? length : 0)), m_dwLength(data ? length : 0) {}

// The output stream is borrowed and must outlive this object. There is no input here, so reads
// fail.
CQaEmbedStream::CQaEmbedStream(CByteStream& out) : m_pOut(&out) {}

// A position before the start or past the end counts as nothing left, which keeps the subtraction
// from wrapping.
uint32_t CQaEmbedStream::Remaining() const {
  if (!m_pIn || m_bFailed) return 0;
  int32_t pos = m_pIn->Tell();
  return pos < 0 || static_cast<uint32_t>(pos) > m_dwLength ? 0 : m_dwLength - static_cast<uint32_t>(pos);
}

bool CQaEmbedStream::Get32(uint32_t& v) {
  if (!m_pIn || m_bFailed || Remaining() < 4) {
    m_bFailed = true;
    return false;
  }
  *m_pIn >> v;
  return true;
}

bool CQaEmbedStream::Get16(uint16_t& v) {
  if (!m_pIn || m_bFailed || Remaining() < 2) {
    m_bFailed = true;
    return false;
  }
  *m_pIn >> v;
  return true;
}

// The failure flag is tested separately because Remaining is 0 after a failure, and a text of
// length 0 would otherwise pass.
bool CQaEmbedStream::GetText(uint32_t n, TNDString& out) {
  // Checked before the block is sized: a length of 0xFFFFFFFF must not
  // become a one-byte block.
  if (m_bFailed || n > Remaining()) {
    m_bFailed = true;
    return false;
  }
  // The extra byte keeps the block zero-terminated, and data() valid, even for an empty text.
  std::vector<char> block(size_t{n} + 1, '\0');
  if (n && !m_pIn->Read(block.data(), n)) {
    m_bFailed = true;
    return false;
  }
  if (QaPduVersion() == kQaUtf8Version) out = Utf82TNDString(block.data(), n);
  else out = Ansi2TNDString(block.data(), n);
  return true;
}

CQaEmbedStream& CQaEmbedStream::operator>>(uint32_t& v) {
  uint32_t x = 0;
  if (Get32(x)) v = x;
  return *this;
}

// The order of the && chain is the order on the wire: 46 fixed bytes, that is eight 32-bit values,
// one 16-bit value and three text lengths, then the three texts and the count of assigned entries.
CQaEmbedStream& CQaEmbedStream::operator>>(CQuestion& q) {
  uint32_t id = 0, v1 = 0, v2 = 0, ask = 0, v4 = 0, v5 = 0, v6 = 0, v7 = 0, t = 0, n = 0, e = 0, count = 0;
  uint16_t v8 = 0;
  TNDString text, author, email;
  if (!(Get32(id) && Get32(v1) && Get32(v2) && Get32(ask) && Get32(v4) && Get32(v5) && Get32(v6) && Get32(v7) &&
        Get16(v8) && Get32(t) && Get32(n) && Get32(e)))
    return *this;
  if (!(GetText(t, text) && GetText(n, author) && GetText(e, email) && Get32(count))) return *this;
  // The assigned entries are dropped; the count is held to the bytes left.
  if (uint64_t{count} * 4 > Remaining()) {
    m_bFailed = true;
    return *this;
  }
  // Moves past the entries, 4 bytes apiece. The check above multiplies in 64 bits because a count
  // of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
  m_pIn->Skip(static_cast<int32_t>(count * 4));
  q.FreeQMemory();
  q.m_dwQuestionId = id;
  q.m_dwValue1 = v1;
  q.m_dwValue2 = v2;
  q.m_dwAskTime = ask;
  q.m_dwValue4 = v4;
  q.m_dwValue5 = v5;
  q.m_dwValue6 = v6;
  q.m_dwValue7 = v7;
  q.m_wValue8 = v8;
  // The setters measure the text again, so the stored length ends at the first zero byte and can
  // be shorter than the length on the wire.
  q.SetStr(text.GetCString());
  q.SetAuthorNameStr(author.GetCString());
  q.SetEmailAddressStr(email.GetCString());
  return *this;
}

CQaEmbedStream& CQaEmbedStream::operator>>(CAnswer& a) {
  uint32_t id = 0, qid = 0, v1 = 0, at = 0, flags = 0, t = 0, v2 = 0, n = 0;
  TNDString text, author;
  // The text length stands before v2 and the author length after it, so these reads cannot be
  // regrouped. The fixed part is 32 bytes.
  if (!(Get32(id) && Get32(qid) && Get32(v1) && Get32(at) && Get32(flags) && Get32(t) && Get32(v2) && Get32(n)))
    return *this;
  if (!(GetText(t, text) && GetText(n, author))) return *this;
  a.FreeAMemory();
  a.m_dwAnswerId = id;
  a.m_dwQuestionId = qid;
  a.m_dwValue1 = v1;
  a.m_dwAnswerTime = at;
  a.m_dwFlags = flags;
  a.m_dwValue2 = v2;
  a.SetStr(text.GetCString());
  a.SetAuthorNameStr(author.GetCString());
  return *this;
}

void CQaEmbedStream::PutText(const char* s, uint32_t n) {
  if (s && n) m_pOut->Write(s, n);
}

CQaEmbedStream& CQaEmbedStream::operator<<(uint32_t v) {
  if (m_pOut) *m_pOut << v;
  return *this;
}

CQaEmbedStream& CQaEmbedStream::operator<<(const CQuestion& q) {
  if (!m_pOut) return *this;
  // The lengths are measured from the texts because SetLen can store a different number; what is
  // announced must match the bytes that PutText writes.
  uint32_t t = q.GetStrP() ? static_cast<uint32_t>(strlen(q.GetStrP())) : 0;
  uint32_t n = q.GetAuthorNameStrP() ? static_cast<uint32_t>(strlen(q.GetAuthorNameStrP())) : 0;
  uint32_t e = q.GetEmailAddressStrP() ? static_cast<uint32_t>(strlen(q.GetEmailAddressStrP())) : 0;
  *m_pOut << q.m_dwQuestionId << q.m_dwValue1 << q.m_dwValue2 << q.m_dwAskTime << q.m_dwValue4 << q.m_dwValue5
          << q.m_dwValue6 << q.m_dwValue7 << q.m_wValue8 << t << n << e;
  PutText(q.GetStrP(), t);
  PutText(q.GetAuthorNameStrP(), n);
  // After the texts comes a count of 0: assigned entries are not kept, so a question that was read
  // with some is written without them.
  PutText(q.GetEmailAddressStrP(), e);
  *m_pOut << uint32_t{0};
  return *this;
}

// Keeps the order in which the answer is read, with the text length ahead of m_dwValue2. Without
// an output stream nothing is written.
CQaEmbedStream& CQaEmbedStream::operator<<(const CAnswer& a) {
  if (!m_pOut) return *this;
  uint32_t t = a.GetStrP() ? static_cast<uint32_t>(strlen(a.GetStrP())) : 0;
  uint32_t n = a.GetAuthorNameStrP() ? static_cast<uint32_t>(strlen(a.GetAuthorNameStrP())) : 0;
  *m_pOut << a.m_dwAnswerId << a.m_dwQuestionId << a.m_dwValue1 << a.m_dwAnswerTime << a.m_dwFlags << t
          << a.m_dwValue2 << n;
  PutText(a.GetStrP(), t);
  PutText(a.GetAuthorNameStrP(), n);
  return *this;
}
