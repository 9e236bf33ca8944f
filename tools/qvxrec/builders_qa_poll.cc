// Builders for the questions-and-answers and polling channels: each wraps
// a Q&A or poll payload, written by the channel's own writers, in a raw
// channel record. Names and texts given as key=value words cannot hold
// blanks; text= (the rest of the line) can.
#include <cstring>

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "outside/playercontract/qvx_pdu.h"
#include "player/channels/polling/poll_record_writer.h"
#include "player/channels/q_and_a/qa_pdu.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {
namespace {

// Builds Q&A and poll records, all of which end up as the payload of a raw PDU. For Q&A, a builder
// writes questions, answers or ids into a body writer, QaRecord adds the operation header, and Raw
// adds the channel record; polls skip the middle step because their own writers return a complete
// payload. Compound tokens are cut at colons, and a wrong number of parts is refused before
// anything is written to out. The batch and poll result builders walk the line's items in order,
// since the order of q= and a= carries meaning.
std::string Text(const RecordArgs& args) {
  std::string error;
  auto bytes = args.Payload(&error);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Splits "a:b:c" into at most n parts; the last keeps any further colons.
std::vector<std::string> Fields(const std::string& token, size_t n) {
  std::vector<std::string> out;
  size_t start = 0;
  // Stops one short of n to leave room for the rest of the token. Fields(4:Ann:Why:now, 3) gives
  // 4, Ann and Why:now. Too few colons give fewer parts, which callers detect by comparing the
  // size with n.
  while (out.size() + 1 < n) {
    const size_t colon = token.find(':', start);
    if (colon == std::string::npos) break;
    out.push_back(token.substr(start, colon - start));
    start = colon + 1;
  }
  out.push_back(token.substr(start));
  return out;
}

// Always returns true, so a builder can end with it as its own result.
bool Raw(const std::vector<uint8_t>& payload, uint32_t ts, std::vector<uint8_t>& out) {
  CPSESendRawPDU pdu(1);
  pdu.Set(0, ts, 0, payload);
  out = QVXPduToBytes(pdu);
  return true;
}

// ---- Q&A

std::vector<uint8_t> QaRecord(uint32_t version, uint32_t op, const std::vector<uint8_t>& body) {
  CQaPdu pdu;
  // The version= value travels in the PDU's operation time field.
  pdu.SetOpTime(version);
  pdu.SetType(1);
  pdu.SetOperation(op);
  pdu.SetData(body.data(), static_cast<uint32_t>(body.size()));
  // Sized for the header and the body, with 16 bytes to spare.
  CByteStream s(static_cast<uint32_t>(body.size() + CQaPdu::kHeaderSize + 16));
  pdu.SerializeTo(s);
  // Copies the bytes out, because the stream is local and ends with this function.
  return std::vector<uint8_t>(s.GetData(), s.GetData() + s.Length());
}

// Entries written into one growable stream sized for them.
class QaBodyWriter {
 public:
  // The hint counts only text bytes, so 256 more are reserved for the fixed fields around them.
  explicit QaBodyWriter(size_t hint) : s_(static_cast<uint32_t>(hint + 256)), out_(s_) {}
  QaBodyWriter& operator<<(const CQuestion& q) {
    out_ << q;
    return *this;
  }
  QaBodyWriter& operator<<(const CAnswer& a) {
    out_ << a;
    return *this;
  }
  QaBodyWriter& operator<<(uint32_t v) {
    out_ << v;
    return *this;
  }
  // Returns a copy of what has been written so far and leaves the writer unchanged.
  std::vector<uint8_t> Take() const { return std::vector<uint8_t>(s_.GetData(), s_.GetData() + s_.Length()); }

 private:
  // Must stay declared before out_, which is constructed on it; members are initialized in
  // declaration order.
  CByteStream s_;
  CQaEmbedStream out_;
};

// Serves both a new question (op 8) and an edit (op 9), which have the same body. Text that cannot
// be read arrives as an empty string and does not fail the line.
bool BuildQaQuestion(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  auto ts = args.Number("ts", time, error), version = args.Number("version", kQaUtf8Version, error);
  auto op = args.Number("op", QA_OP_QUESTION, error), id = args.Number("id", 0, error);
  // All four numbers are parsed before this test, so none of them is dereferenced unless every one
  // is present.
  if (!ts || !version || !op || !id) return false;
  if (*op != QA_OP_QUESTION && *op != QA_OP_EDIT_QUESTION) return Fail(error, "op= must be 8 or 9");
  const std::string text = Text(args), author = Value(args, "author"), email = Value(args, "email");
  CQuestion q(*id, 0, 0, 0, text.c_str(), author.c_str(), email.c_str());
  QaBodyWriter body(text.size() + author.size() + email.size());
  body << q;
  return Raw(QaRecord(*version, *op, body.Take()), *ts, out);
}

bool BuildQaAnswer(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  auto ts = args.Number("ts", time, error), version = args.Number("version", kQaUtf8Version, error);
  auto op = args.Number("op", QA_OP_ANSWER, error), id = args.Number("id", 0, error);
  auto qid = args.Number("qid", 0, error);
  if (!ts || !version || !op || !id || !qid) return false;
  // The operation decides the layout of the body below, so any other value is refused first.
  if (*op != QA_OP_ANSWER && *op != QA_OP_EDIT_ANSWER) return Fail(error, "op= must be 11 or 12");
  const std::string text = Text(args), author = Value(args, "author"), qauthor = Value(args, "qauthor");
  CAnswer a(*id, *qid, 0, text.c_str(), author.c_str());
  QaBodyWriter body(text.size() + author.size() + qauthor.size());
  // An answer record repeats its question; the list keeps the first copy.
  if (*op == QA_OP_ANSWER) body << CQuestion(*qid, 0, 0, 0, "", qauthor.c_str(), "");
  // For an edit (op 12) this is the whole body, and qauthor= has no effect on the record. The
  // answer still names its question through qid.
  body << a;
  return Raw(QaRecord(*version, *op, body.Take()), *ts, out);
}

// One builder covers three operations because each needs only an id in its body. Whether that id
// means a question or an answer depends on op alone.
bool BuildQaDelete(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  auto ts = args.Number("ts", time, error), version = args.Number("version", kQaUtf8Version, error);
  auto op = args.Number("op", QA_OP_DELETE_QUESTION, error), id = args.Number("id", 0, error);
  if (!ts || !version || !op || !id) return false;
  if (*op != QA_OP_DELETE_QUESTION && *op != QA_OP_DELETE_ANSWER && *op != QA_OP_DISMISS_QUESTION)
    return Fail(error, "op= must be 10, 13 or 22");
  QaBodyWriter body(0);
  body << *id;
  return Raw(QaRecord(*version, *op, body.Take()), *ts, out);
}

// q=ID:AUTHOR:TEXT and a=ID:QID:AUTHOR:TEXT tokens, in line order.
bool BuildQaBatch(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  auto ts = args.Number("ts", time, error), version = args.Number("version", kQaUtf8Version, error);
  if (!ts || !version) return false;
  size_t size = 0;
  // Adds up the values of all items, ts= and version= included, so the estimate errs on the large
  // side. The constructor call below adds 64 bytes per item for tags and fixed fields.
  for (const auto& [key, value] : args.items()) size += value.size();
  QaBodyWriter body(size + 64 * args.items().size());
  // Walks all items instead of asking for q and a separately, which would lose how they
  // interleave. Other keys are passed over.
  for (const auto& [key, value] : args.items()) {
    if (key == "q") {
      auto f = Fields(value, 3);
      // The size is tested first, so f[0] is parsed only when all three parts are there.
      auto id = f.size() == 3 ? ParseNumber(f[0]) : std::nullopt;
      if (!id) return Fail(error, "q=" + value + " is not ID:AUTHOR:TEXT");
      // Each entry is preceded by a tag telling its kind. The token has the author before the
      // text, but the constructor takes the text first, hence f[2] before f[1].
      body << uint32_t{QA_TAG_QUESTION} << CQuestion(*id, 0, 0, 0, f[2].c_str(), f[1].c_str(), "");
    } else if (key == "a") {
      auto f = Fields(value, 4);
      auto id = f.size() == 4 ? ParseNumber(f[0]) : std::nullopt;
      auto qid = f.size() == 4 ? ParseNumber(f[1]) : std::nullopt;
      if (!id || !qid) return Fail(error, "a=" + value + " is not ID:QID:AUTHOR:TEXT");
      body << uint32_t{QA_TAG_ANSWER} << CAnswer(*id, *qid, 0, f[3].c_str(), f[2].c_str());
    }
  }
  // A zero in the place of a tag closes the list. A line without q= or a= gives a body of just
  // this word.
  body << uint32_t{0};
  return Raw(QaRecord(*version, QA_OP_BATCH, body.Take()), *ts, out);
}

// ---- Polls

bool BuildPollOpen(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  auto ts = args.Number("ts", time, error), id = args.Number("id", 0, error);
  if (!ts || !id) return false;
  // The payload holds only the poll id; the time goes into the raw record around it.
  return Raw(WritePollOpen(*id), *ts, out);
}

// q=TYPE:TEXT starts a question; a=INDEX:CORRECT:COUNT:TEXT adds an answer
// to it (the last one counts those who did not answer).
bool BuildPollResult(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  auto ts = args.Number("ts", time, error), format = args.Number("format", 102, error);
  auto id = args.Number("id", 0, error), total = args.Number("total", 0, error);
  if (!ts || !format || !id || !total) return false;
  PollResultRecord r;
  r.format = *format;
  r.pollId = *id;
  // Taken from the line as given and not compared with the sum of the answer counts.
  r.total = *total;
  for (const auto& [key, value] : args.items()) {
    if (key == "q") {
      auto f = Fields(value, 2);
      auto type = f.size() == 2 ? ParseNumber(f[0]) : std::nullopt;
      if (!type) return Fail(error, "q=" + value + " is not TYPE:TEXT");
      // Starts with an empty answer list, which the a= tokens after it fill until the next q=.
      r.questions.push_back({*type, f[1], {}});
    } else if (key == "a") {
      auto f = Fields(value, 4);
      auto index = f.size() == 4 ? ParseNumber(f[0]) : std::nullopt;
      auto correct = f.size() == 4 ? ParseNumber(f[1]) : std::nullopt;
      auto count = f.size() == 4 ? ParseNumber(f[2]) : std::nullopt;
      if (!index || !correct || !count) return Fail(error, "a=" + value + " is not INDEX:CORRECT:COUNT:TEXT");
      // Calling back() on an empty vector is undefined, so an answer ahead of the first question
      // has to be refused here.
      if (r.questions.empty()) return Fail(error, "a=" + value + " comes before any q=");
      // Adds to the latest question. With q=1:Tea? a=0:1:12:Yes a=1:0:3:No there is one question
      // with two answers: Yes, marked correct with a count of 12, and No, not correct with 3.
      r.questions.back().answers.push_back({*index, *correct != 0, *count, f[3]});
    }
  }
  return Raw(WritePollResult(r), *ts, out);
}

}  // namespace

// Every word here has the raw record type, so the records differ only in their payload. The
// operation numbers in the help texts repeat those the builders accept.
void RegisterQaPollRecordBuilders(RecordBuilderTable& t) {
  t.Add("qa_question", {QVX_PSE_SEND_CC_RAW_DATA, "ts version op id author email text",
                        "Q&A question (op 8) or edit (op 9); text= the question", BuildQaQuestion});
  t.Add("qa_answer", {QVX_PSE_SEND_CC_RAW_DATA, "ts version op id qid author qauthor text",
                      "Q&A answer to qid (op 11) or edit (op 12); text= the answer", BuildQaAnswer});
  t.Add("qa_delete", {QVX_PSE_SEND_CC_RAW_DATA, "ts version op id",
                      "Q&A deletion of a question (op 10), an answer (13) or a dismissal (22)", BuildQaDelete});
  t.Add("qa_batch", {QVX_PSE_SEND_CC_RAW_DATA, "ts version q a",
                     "Q&A batch: q=ID:AUTHOR:TEXT and a=ID:QID:AUTHOR:TEXT tokens in order", BuildQaBatch});
  t.Add("poll_open", {QVX_PSE_SEND_CC_RAW_DATA, "ts id", "poll opened", BuildPollOpen});
  t.Add("poll_result", {QVX_PSE_SEND_CC_RAW_DATA, "ts format id total q a",
                        "poll results: q=TYPE:TEXT, then a=INDEX:CORRECT:COUNT:TEXT per answer", BuildPollResult});
}

}  // namespace qvxrec
