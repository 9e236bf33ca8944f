// Seeds of the Q&A manager target (mgr_frames.h), from our own writers: a
// version and a roster, then question, answer, edit, delete and batch
// records, raw and cached, with passes between.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "fuzz/player/channels/mgr_frames.h"
#include "player/channels/common/tests/test_records.h"
#include "player/channels/q_and_a/qa_pdu.h"

namespace {

// Builds two seed files, raw and cached, from one version and roster prefix. Questions and answers
// are first written to an embedded stream, which becomes the body of a CQaPdu with an operation
// code; that record is wrapped as a raw or common-cache record and framed with AddFrame. Step
// frames mark where the manager gets a pass.
std::vector<uint8_t> Bytes(CByteStream& s) { return std::vector<uint8_t>(s.GetData(), s.GetData() + s.Length()); }

// The stream is created 64 bytes larger than the body, to leave room for the fields written with
// it.
std::string Record(uint32_t op, const std::vector<uint8_t>& body) {
  CQaPdu pdu;
  pdu.SetOpTime(0x301);
  pdu.SetType(1);
  pdu.SetOperation(op);
  pdu.SetData(body.data(), static_cast<uint32_t>(body.size()));
  CByteStream s(static_cast<uint32_t>(body.size() + 64));
  pdu.SerializeTo(s);
  const std::vector<uint8_t> b = Bytes(s);
  return {b.begin(), b.end()};
}

std::vector<uint8_t> Cache(uint32_t time, const std::string& payload) {
  CPSESendCommonCachePDU pdu(2);
  pdu.Set(0, time, 0, 0, 0, 0, 0,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  return QVXPduToBytes(pdu);
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  using mgrfuzz::AddFrame;
  CQuestion q(7, 1, 2, 1700000000, "Why is the sky blue?", "Ann", "ann@example.com");
  // The 7 is the number q was built with, and ties the answer to that question.
  CAnswer a(3, 7, 1700000100, "Scattering.", "Bob");
  // Each call has its own stream, and the bytes are copied out before it is destroyed.
  auto entry = [](auto&& write) {
    CByteStream s(1024);
    CQaEmbedStream out(s);
    write(out);
    return Bytes(s);
  };
  std::vector<uint8_t> s;
  AddFrame(s, 0, VersionRecord("1.10"));
  AddFrame(s, 1, RosterRecord(0, 10000000, {Entry({Node(4096, 1, "Ann"), Node(8192, 2, "Bob")}, 2, 0, 2)}, 1700000000));
  std::vector<uint8_t> raw = s;
  AddFrame(raw, 2, RawRecord(1000, Record(QA_OP_QUESTION, entry([&](CQaEmbedStream& o) { o << q; }))));
  AddFrame(raw, mgrfuzz::kStep, {});
  // An answer record carries the question first and the answer after it, while the edit below
  // carries the answer alone.
  AddFrame(raw, 2, RawRecord(2000, Record(QA_OP_ANSWER, entry([&](CQaEmbedStream& o) { o << q << a; }))));
  // No step lies between this and the answer above, so one pass meets both.
  AddFrame(raw, 2, RawRecord(2500, Record(QA_OP_EDIT_ANSWER, entry([&](CQaEmbedStream& o) { o << a; }))));
  AddFrame(raw, mgrfuzz::kStep, {});
  // The body is just the question number, with the type spelled out so that four bytes are
  // written.
  AddFrame(raw, 2, RawRecord(3000, Record(QA_OP_DELETE_QUESTION, entry([&](CQaEmbedStream& o) { o << uint32_t{7}; }))));
  AddFrame(raw, mgrfuzz::kStep, {});
  Save(dir + "/raw", raw);
  std::vector<uint8_t> cached = s;
  // A batch is a run of entries, each led by a 32-bit tag, and a zero tag closes it.
  AddFrame(cached, 3, Cache(1000, Record(QA_OP_BATCH, entry([&](CQaEmbedStream& o) {
                                           o << uint32_t{QA_TAG_QUESTION} << q << uint32_t{QA_TAG_ANSWER} << a
                                             << uint32_t{0};
                                         }))));
  AddFrame(cached, mgrfuzz::kStep, {});
  Save(dir + "/cached", cached);
  return 0;
}
