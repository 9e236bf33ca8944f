/*
 * Drains the merged queue and turns its entries into items for the UI control: events are rebuilt
 * directly, while raw records are decoded through CQaPdu and then CQaEmbedStream. The OnReceive
 * methods build a heap item marked with the operation the list later dispatches on, and Deliver
 * hands it over. QA_PDU_VER is shared by the managers and has to be set before a body is decoded,
 * because it selects the text conversion.
 */
#include "player/channels/q_and_a/qvx_qa_cc_mgr.h"

#include <ctime>
#include <memory>

#include "player/channels/q_and_a/qa_pdu.h"

int CQVXCCMgr::ParseMessage() {
  int n = GetMergedCount();
  for (int i = 0; i < n; ++i) {
    MergedData* entry = GetMergedData(i);
    if (!entry) continue;
    if (entry->m_dwKind == MergedData::kEvent) AddEvent(entry->GetItem());
    else if (entry->m_dwKind == MergedData::kRaw) ParseQaMessage(entry->GetPdu());
  }
  // The loop works on pointers borrowed from the queue, so clearing waits until it has finished.
  ClearMergedData();
  return 1;
}

// Takes ownership of item: without a control it is freed here, otherwise it belongs to the control
// whatever AddItem returns.
void CQVXCCMgr::Deliver(QaMessageItem* item) {
  std::unique_ptr<QaMessageItem> owned(item);
  if (!m_pUICtrl) return;
  m_pUICtrl->AddItem(owned.release());
}

void CQVXCCMgr::ParseQaMessage(CTempPdu* pdu) {
  if (!m_pUICtrl || !pdu || !pdu->GetData()) return;
  CByteStream in(const_cast<unsigned char*>(pdu->GetData()), pdu->GetDataLen());
  CQaPdu header;
  int hasBody = header.SerializeFrom(in);
  // Done before the early return, so a record without a usable body still sets the version.
  if (header.HasVersion()) QA_PDU_VER = header.GetOpTime();
  if (!hasBody || header.GetType() != 1) return;

  // The cursor reads the body owned by header, which therefore has to outlive it.
  CQaEmbedStream body(header.GetData(), header.GetDataLen());
  const uint32_t ts = pdu->m_dwTimeStamp;
  // Milliseconds become whole seconds: base 1000000 and ts 2500 give 1000002.
  const uint32_t abs = static_cast<uint32_t>(uint64_t{GetBaseTime()} + ts / 1000);
  auto stamp = [&](QaMessageItem& item) {
    item.m_dwTime = ts;
    item.m_dwAbsTime = abs;
  };

  switch (header.GetOperation()) {
    case QA_OP_QUESTION:
    case QA_OP_EDIT_QUESTION: {
      CQuestion q;
      body >> q;
      if (!body.IsOK()) return;
      stamp(q);
      if (header.GetOperation() == QA_OP_QUESTION) OnReceiveQuestion(q);
      else OnReceiveEditQuestion(q);
      return;
    }
    case QA_OP_DELETE_QUESTION:
    case QA_OP_DELETE_ANSWER:
    case QA_OP_DISMISS_QUESTION: {
      uint32_t id = 0;
      body >> id;
      if (!body.IsOK()) return;
      if (header.GetOperation() == QA_OP_DELETE_QUESTION) OnReceiveDeleteQuestion(id);
      else if (header.GetOperation() == QA_OP_DELETE_ANSWER) OnReceiveDeleteAnswer(id);
      else OnReceiveDismissQuestion(id);
      return;
    }
    case QA_OP_ANSWER: {
      CQuestion q;
      CAnswer a;
      // After a failed question read the answer read does nothing, so one check covers both.
      body >> q >> a;
      if (!body.IsOK()) return;
      stamp(q);
      stamp(a);
      OnReceiveAnswer(q, a);
      return;
    }
    case QA_OP_EDIT_ANSWER: {
      CAnswer a;
      body >> a;
      if (!body.IsOK()) return;
      stamp(a);
      OnReceiveEditAnswer(a);
      return;
    }
    case QA_OP_BATCH: {
      uint32_t tag = 0;
      body >> tag;
      CQuestion q;
      CAnswer a;
      // Tags and entries alternate: tags 1, 2, 2, 1 mean a question, its two answers and the next
      // question. q keeps the latest question for the answers behind it, and answers do not count
      // towards the limit.
      for (uint32_t count = 0; count < kMaxBatchQuestions;) {
        while (tag == QA_TAG_ANSWER) {
          a.FreeAMemory();
          body >> a;
          if (!body.IsOK()) return;
          stamp(a);
          // A body may end without a closing tag.
          tag = 0;
          // If no tag is left, the 0 stays: the answer already read is still delivered, then the
          // tag test below ends the batch.
          body >> tag;
          OnReceiveAnswer(q, a);
        }
        if (tag != QA_TAG_QUESTION) return;
        q.FreeQMemory();
        body >> q;
        if (!body.IsOK()) return;
        stamp(q);
        tag = 0;
        body >> tag;
        OnReceiveQuestion(q);
        ++count;
      }
      return;
    }
    default:
      return;
  }
}

void CQVXCCMgr::AddEvent(BaseItem* event) {
  if (!m_pUICtrl || !event) return;
  auto e = std::make_unique<CEvent>();
  // The local keeps the characters alive while SetStr reads them.
  TNDString text = event->m_text.GetString();
  e->SetStr(text.GetCString());
  e->m_dwTime = event->m_dwTime;
  m_pUICtrl->AddItem(e.release());
}

void CQVXCCMgr::OnReceiveQuestion(const CQuestion& q) {
  if (!m_pUICtrl) return;
  // A copy is needed because a batch refills q for its next question.
  auto copy = new CQuestion(q);
  copy->m_dwOperation = QA_OP_QUESTION;
  Deliver(copy);
}

void CQVXCCMgr::OnReceiveEditQuestion(const CQuestion& q) {
  if (!m_pUICtrl) return;
  auto copy = new CQuestion(q);
  copy->m_dwOperation = QA_OP_EDIT_QUESTION;
  Deliver(copy);
}

void CQVXCCMgr::OnReceiveDeleteQuestion(unsigned long id) {
  if (!m_pUICtrl) return;
  auto q = new CQuestion;
  q->m_dwQuestionId = static_cast<uint32_t>(id);
  q->m_dwOperation = QA_OP_DELETE_QUESTION;
  Deliver(q);
}

// The question goes first because the list drops an answer whose question has no row. Repeats are
// turned down by AddItem: a batch question with two answers is delivered three times and stored
// once.
void CQVXCCMgr::OnReceiveAnswer(const CQuestion& q, const CAnswer& a) {
  if (!m_pUICtrl) return;
  auto qc = new CQuestion(q);
  qc->m_dwOperation = QA_OP_QUESTION;
  Deliver(qc);
  auto ac = new CAnswer(a);
  ac->m_dwOperation = QA_OP_ANSWER;
  Deliver(ac);
}

void CQVXCCMgr::OnReceiveEditAnswer(const CAnswer& a) {
  if (!m_pUICtrl) return;
  auto copy = new CAnswer(a);
  copy->m_dwOperation = QA_OP_EDIT_ANSWER;
  Deliver(copy);
}

void CQVXCCMgr::OnReceiveDeleteAnswer(unsigned long id) {
  if (!m_pUICtrl) return;
  auto a = new CAnswer;
  a->m_dwAnswerId = static_cast<uint32_t>(id);
  a->m_dwOperation = QA_OP_DELETE_ANSWER;
  Deliver(a);
}

void CQVXCCMgr::OnReceiveDismissQuestion(unsigned long) {
  if (!m_pUICtrl) return;
  auto q = new CQuestion;
  q->m_dwOperation = QA_OP_DISMISS_QUESTION;
  Deliver(q);
}

uint32_t CQVXCCMgr::GetTimeFromLocal() { return static_cast<uint32_t>(time(nullptr)); }

TNDString CQVXCCMgr::GetUserNameFromUserId(uint32_t userId) const {
  CQvxUser* user = FindUserByUserId(userId);
  return user ? user->m_strName : TNDString(std::string_view());
}
