/*
 * Builds the items and bytes the Q&A tests feed in. QaBody appends entries and numbers one after
 * another, and QaPayload puts a record header in front of the finished body. Both encode with the
 * player's own stream classes.
 */
#include "player/channels/q_and_a/tests/qa_records.h"

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "player/channels/q_and_a/qa_pdu.h"

CQuestion Question(uint32_t id, const char* text, const char* author, const char* email) {
  return CQuestion(id, 1, 2, 1700000000, text, author, email);
}

CAnswer Answer(uint32_t id, uint32_t questionId, const char* text, const char* author) {
  return CAnswer(id, questionId, 1700000100, text, author);
}

namespace {
// Copies the bytes out, because the callers' streams are locals.
std::vector<uint8_t> Take(CByteStream& s) { return std::vector<uint8_t>(s.GetData(), s.GetData() + s.Length()); }
}  // namespace

QaBody& QaBody::Q(const CQuestion& q) {
  CByteStream s(256);
  CQaEmbedStream(s) << q;
  return Raw(Take(s));
}

QaBody& QaBody::A(const CAnswer& a) {
  CByteStream s(256);
  CQaEmbedStream(s) << a;
  return Raw(Take(s));
}

QaBody& QaBody::U32(uint32_t v) {
  CByteStream s(16);
  s << v;
  return Raw(Take(s));
}

QaBody& QaBody::Raw(const std::vector<uint8_t>& b) {
  // `b` must not be this body's own `bytes`: a vector cannot insert a range of itself.
  bytes.insert(bytes.end(), b.begin(), b.end());
  return *this;
}

std::string QaPayload(uint32_t op, const std::vector<uint8_t>& body, uint32_t version, uint16_t type) {
  CQaPdu pdu;
  // Replaces the clock value a new record starts with.
  pdu.SetOpTime(version);
  pdu.SetType(type);
  pdu.SetOperation(op);
  pdu.SetData(body.data(), static_cast<uint32_t>(body.size()));
  CByteStream s(static_cast<uint32_t>(body.size() + CQaPdu::kHeaderSize + 16));
  pdu.SerializeTo(s);
  // The length is passed because the bytes contain zeros.
  return std::string(reinterpret_cast<const char*>(s.GetData()), static_cast<size_t>(s.Length()));
}
