/*
 * Turns merged channel data into display items for the view. ParseMessage copies events straight
 * through and sends raw records to ParsePollPdu. An open record only notes the poll's id and start
 * time; the later result record uses them for the header, and HandlePollDataPdu then delivers the
 * lines in reading order. The question counter is not reset between polls, so numbering runs on
 * until ClearAll.
 */
#include "player/channels/polling/qvx_poll_cc_mgr.h"

#include <memory>

#include "player/channels/common/qvx_res_module.h"

namespace {

// The smallest question block and answer block: four words.
constexpr size_t kMinBlock = 16;

uint32_t Word(TNDDataStream& s) {
  uint32_t v = 0;
  s >> v;
  return v;
}

// A count is held to the blocks the rest of the record can hold.
uint32_t Bounded(uint32_t count, const TNDDataStream& s) {
  // With 40 bytes left, two 16-byte blocks fit, so a recorded count of 1000 becomes 2. Without
  // this a damaged count could keep the loops running for billions of rounds. A failed stream
  // gives 0.
  const size_t fit = s.IsOK() ? s.Available() / kMinBlock : 0;
  return count > fit ? static_cast<uint32_t>(fit) : count;
}

}  // namespace

// ---- CorrectAnswerMgr

void CQVXCCMgr::CorrectAnswerMgr::ClearAll() {
  arrCorrectAnswer.clear();
  m_strCorrect.Empty();
  m_dwQuestionType = 0;
}

bool CQVXCCMgr::CorrectAnswerMgr::HaveCorrectAnswer() const {
  // For text types the stored text decides; indexes gathered by AddCorrect do not count.
  if (MessageItem::IsTextType(m_dwQuestionType)) return !m_strCorrect.IsEmpty();
  return !arrCorrectAnswer.empty();
}

TNDString CQVXCCMgr::CorrectAnswerMgr::ToString() const {
  if (MessageItem::IsTextType(m_dwQuestionType)) return m_strCorrect;
  TNDString out(std::string_view(""));
  if (m_dwQuestionType != 1 && m_dwQuestionType != 2) return out;
  for (size_t i = 0; i < arrCorrectAnswer.size(); ++i) {
    if (i) out += ",";
    // Indexes 0 and 2 give "a,c".
    out += index_calculator::GetIdxString(static_cast<int32_t>(arrCorrectAnswer[i]));
  }
  return out;
}

// ---- CQVXCCMgr

int CQVXCCMgr::ParseMessage() {
  const int n = GetMergedCount();
  for (int i = 0; i < n; ++i) {
    MergedData* entry = GetMergedData(i);
    if (!entry) continue;
    if (entry->m_dwKind == MergedData::kEvent) AddEvent(entry->GetItem());
    else if (entry->m_dwKind == MergedData::kRaw) ParsePollPdu(entry->GetPdu());
  }
  ClearMergedData();
  return 1;
}

int CQVXCCMgr::ClearAll() {
  m_dwCurPollId = 0xFFFFFFFF;
  // One below zero: the increment in CreateQuestionItem wraps to 0 for the first question.
  m_dwQuestionCounter = 0xFFFFFFFF;
  m_dwPollStartTime = 0;
  return IQVXCCMgr::ClearAll();
}

void CQVXCCMgr::AddEvent(BaseItem* event) {
  if (!event || !m_pUICtrl) return;
  // The view gets an item of its own, since the merged entries are cleared once ParseMessage has
  // gone through them.
  auto item = std::make_unique<MessageItem>();
  item->m_nKind = MessageItem::kEvent;
  item->m_nHeader = event->m_nHeader;
  item->m_text = event->m_text;
  item->m_dwTime = event->m_dwTime;
  m_pUICtrl->AddItem(item.release());
}

void CQVXCCMgr::ParsePollPdu(CTempPdu* pdu) {
  if (!pdu || !m_pUICtrl) return;
  TNDMemoryInputStream in(pdu->GetData(), pdu->GetData() ? pdu->GetDataLen() : 0);
  TNDDataStream s(&in);
  s.SetByteOrder(TNDDataStream::kNetworkOrder);
  const uint32_t type = Word(s);
  if (type == kPollOpen) {
    m_dwCurPollId = Word(s);
    m_dwPollStartTime = pdu->m_dwTimeStamp;
  } else if (type == kPollResult) {
    m_dwTextFormat = Word(s);
    // An unknown text format drops the record before anything is delivered, and the open poll
    // stays noted.
    if (m_dwTextFormat != kFormatSingleByte && m_dwTextFormat != kFormatUtf8) return;
    Word(s);
    const uint32_t pollId = Word(s);
    // A result without its matching open record must not borrow another poll's start time.
    if (pollId != m_dwCurPollId) m_dwPollStartTime = 0xFFFFFFFF;
    HandlePollDataPdu(s, pdu->m_dwTimeStamp);
    // The poll is closed now, so a further result needs a new open record to get a start time.
    m_dwCurPollId = 0xFFFFFFFF;
    m_dwPollStartTime = 0;
  }
}

TNDString CQVXCCMgr::ReadText(TNDDataStream& s, uint32_t length) const {
  if (length == 0 || !s.IsOK()) return TNDString(std::string_view(""));
  // Checked before allocating: the recorded length may be anything.
  if (length > s.Available()) {
    s.SetError();
    return TNDString(std::string_view(""));
  }
  std::vector<char> buffer(size_t{length} + 5, '\0');
  s.Read8(buffer.data(), length);
  return m_dwTextFormat == kFormatUtf8 ? Utf82TNDString(buffer.data(), length) : Ansi2TNDString(buffer.data(), length);
}

// Takes ownership, and accepts null so that callers can pass on a missing correct answer. The item
// is freed here if there is no control. The text is composed before AddItem, because the container
// may replace an unknown header time, and the header should still say that the time is unknown.
void CQVXCCMgr::Deliver(MessageItem* item) {
  std::unique_ptr<MessageItem> owned(item);
  if (!owned || !m_pUICtrl) return;
  owned->UpdateString(GetBaseTime());
  m_pUICtrl->AddItem(owned.release());
}

int CQVXCCMgr::HandlePollDataPdu(TNDDataStream& s, uint32_t t) {
  // Sent before the questions are read, so a result with no questions still shows its header. It
  // carries the poll's start time, while the other lines carry the result's time t.
  Deliver(CreateQuestionnaireItem(m_dwPollStartTime));
  Word(s);
  const uint32_t total = Word(s);
  Word(s);
  const uint32_t questions = Bounded(Word(s), s);
  auto collector = std::make_unique<CorrectAnswerMgr>();
  if (questions == 0) return 1;
  for (uint32_t q = 0; q < questions; ++q) {
    Word(s);
    const uint32_t type = Word(s);
    TNDString text = ReadText(s, Word(s));
    const uint32_t answers = Bounded(Word(s), s);
    Deliver(CreateQuestionItem(t, 0, type, text));
    collector->ClearAll();
    collector->SetQuestionType(type);
    for (uint32_t j = 0; j < answers; ++j) {
      // One read per statement keeps the record's order; as arguments of a single call, the reads
      // could be evaluated in any order.
      const uint32_t index = Word(s);
      const uint32_t correct = Word(s);
      const uint32_t count = Word(s);
      const uint32_t length = Word(s);
      TNDString answer = ReadText(s, length);
      const bool textType = MessageItem::IsTextType(type);
      // Only the first answer of a free-text question can supply the correct text.
      if (textType && j == 0 && correct) collector->SetCorrect(answer);
      // Skipped after its text has been read, so the stream already stands at the next block.
      if (textType && length == 0) continue;
      if (correct) collector->AddCorrect(index);
      // The last block counts those who gave no answer: with three blocks, 0 and 1 are answers and
      // 2 is this line, left out when nobody abstained.
      if (j == answers - 1) {
        if (count != 0) Deliver(CreateNoAnswerItem(t, type, total, count, answer));
      } else {
        Deliver(CreateAnswerItem(t, index, type, total, count, answer));
      }
    }
    // Has to follow the loop, which collects the correct answers; nothing is shown when there were
    // none.
    Deliver(CreateCorrectAnswerItem(t, type, collector.get()));
  }
  return 1;
}

// Like the other creators, returns a new item that the caller owns and passes to Deliver.
MessageItem* CQVXCCMgr::CreateQuestionnaireItem(uint32_t time) {
  auto* item = new MessageItem;
  item->m_dwTime = time;
  item->m_nKind = MessageItem::kQuestionnaire;
  return item;
}

MessageItem* CQVXCCMgr::CreateQuestionItem(uint32_t time, uint32_t, uint32_t type, TNDString& text) {
  auto* item = new MessageItem;
  item->m_dwTime = time;
  item->m_nKind = MessageItem::kQuestion;
  item->m_nQuestionType = type;
  item->m_nNumber = ++m_dwQuestionCounter;
  item->m_text = text;
  return item;
}

MessageItem* CQVXCCMgr::CreateAnswerItem(uint32_t time, uint32_t index, uint32_t type, uint32_t total,
                                         uint32_t count, TNDString& text) {
  auto* item = new MessageItem;
  item->m_dwTime = time;
  item->m_nKind = MessageItem::kAnswer;
  item->m_nQuestionType = type;
  item->m_nNumber = index;
  item->m_nTotal = total;
  item->m_nCount = count;
  item->m_text = text;
  return item;
}

MessageItem* CQVXCCMgr::CreateNoAnswerItem(uint32_t time, uint32_t type, uint32_t total, uint32_t count,
                                           TNDString& text) {
  auto* item = new MessageItem;
  item->m_dwTime = time;
  item->m_nKind = MessageItem::kNoAnswer;
  item->m_nQuestionType = type;
  item->m_nTotal = total;
  item->m_nCount = count;
  item->m_text = text;
  return item;
}

MessageItem* CQVXCCMgr::CreateCorrectAnswerItem(uint32_t time, uint32_t type, CorrectAnswerMgr* collector) {
  if (!collector || !collector->HaveCorrectAnswer()) return nullptr;
  auto* item = new MessageItem;
  item->m_dwTime = time;
  item->m_nKind = MessageItem::kCorrect;
  item->m_nQuestionType = type;
  item->m_text = collector->ToString();
  return item;
}
