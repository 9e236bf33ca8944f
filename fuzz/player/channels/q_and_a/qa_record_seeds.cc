// Seeds for the Q&A record fuzzer, written with our own writers.
#include <fstream>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "player/channels/q_and_a/qa_pdu.h"

namespace {

// The bytes are copied out, so the result stays valid after the stream is gone.
std::vector<uint8_t> Bytes(CByteStream& s) { return std::vector<uint8_t>(s.GetData(), s.GetData() + s.Length()); }

// Wraps an operation's body in a whole record. The op time and type are the same for every seed,
// so only the operation and the body vary.
std::vector<uint8_t> Record(uint32_t op, const std::vector<uint8_t>& body) {
  CQaPdu pdu;
  pdu.SetOpTime(0x301);
  pdu.SetType(1);
  pdu.SetOperation(op);
  pdu.SetData(body.data(), static_cast<uint32_t>(body.size()));
  // The 64 spare bytes are room for the fields written around the body.
  CByteStream s(static_cast<uint32_t>(body.size() + 64));
  pdu.SerializeTo(s);
  return Bytes(s);
}

void Write(const std::string& dir, int n, const std::vector<uint8_t>& bytes) {
  std::ofstream(dir + "/seed" + std::to_string(n), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // The 7 ties the seeds together: it is repeated in the answer's second argument and is the whole
  // body of the delete record.
  CQuestion q(7, 1, 2, 1700000000, "Why is the sky blue?", "Ann", "ann@example.com");
  CAnswer a(3, 7, 1700000100, "Scattering.", "Bob");
  auto entry = [](auto&& write) {
    CByteStream s(1024);
    CQaEmbedStream out(s);
    write(out);
    return Bytes(s);
  };
  Write(dir, 1, Record(QA_OP_QUESTION, entry([&](CQaEmbedStream& o) { o << q; })));
  Write(dir, 2, Record(QA_OP_ANSWER, entry([&](CQaEmbedStream& o) { o << q << a; })));
  Write(dir, 3, Record(QA_OP_EDIT_ANSWER, entry([&](CQaEmbedStream& o) { o << a; })));
  Write(dir, 4, Record(QA_OP_DELETE_QUESTION, entry([&](CQaEmbedStream& o) { o << uint32_t{7}; })));
  // Each item in a batch follows its own tag, and a zero stands where the next tag would be.
  Write(dir, 5, Record(QA_OP_BATCH, entry([&](CQaEmbedStream& o) {
                         o << uint32_t{QA_TAG_QUESTION} << q << uint32_t{QA_TAG_ANSWER} << a << uint32_t{0};
                       })));
  return 0;
}
