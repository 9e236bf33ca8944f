/*
 * Builds the poll-open and poll-result payloads by chaining big-endian words and length-prefixed
 * strings into a memory stream.
 */
#include "player/channels/polling/poll_record_writer.h"

#include "outside/tndbase/tnd_stream.h"

namespace {

class Writer {
 public:
  Writer() : s_(&out_) { s_.SetByteOrder(TNDDataStream::kNetworkOrder); }
  Writer& W(uint32_t v) {
    s_ << v;
    return *this;
  }
  Writer& Text(const std::string& t) {
    W(static_cast<uint32_t>(t.size()));
    s_.Write8(t.data(), t.size());
    return *this;
  }
  std::vector<uint8_t> Take() { return out_.TakeBytes(); }

 private:
  // Declared before s_, because members are built in this order and the constructor hands s_ the
  // address of out_.
  TNDMemoryOutputStream out_;
  TNDDataStream s_;
};

}  // namespace

std::vector<uint8_t> WritePollOpen(uint32_t pollId) { return Writer().W(1).W(pollId).Take(); }

std::vector<uint8_t> WritePollResult(const PollResultRecord& r) {
  Writer w;
  // The zeros fill words that the reader skips; leaving one out would shift every field after it.
  w.W(32).W(r.format).W(0).W(r.pollId).W(0).W(r.total).W(0).W(static_cast<uint32_t>(r.questions.size()));
  for (const PollQuestionRecord& q : r.questions) {
    w.W(0).W(q.type).Text(q.text).W(static_cast<uint32_t>(q.answers.size()));
    for (const PollAnswerRecord& a : q.answers) w.W(a.index).W(a.correct ? 1 : 0).W(a.count).Text(a.text);
  }
  return w.Take();
}
