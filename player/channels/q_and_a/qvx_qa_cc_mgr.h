// The Q&A channel manager: turns each queued Q&A record into question,
// answer and event items and hands them to the channel's list.
#pragma once

#include <cstdint>

#include "player/channels/common/qvx_cc_mgr.h"
#include "player/channels/q_and_a/qa_items.h"
#include "player/channels/q_and_a/qa_pdu.h"

class CQVXCCMgr : public IQVXCCMgr {
 public:
  // Question entries one batch record delivers at most.
  static constexpr uint32_t kMaxBatchQuestions = 99;
  // The version of the last record header read; decides how strings decode.
  static inline uint32_t& QA_PDU_VER = QaPduVersion();
  static void ResetForTesting() { QA_PDU_VER = kQaUtf8Version; }

  explicit CQVXCCMgr(IQVXUICtrl* ctrl) : IQVXCCMgr(ctrl) {}

  int ParseMessage() override;
  // Reads one record; a record that runs short is dropped from that point,
  // keeping what it delivered before.
  void ParseQaMessage(CTempPdu* pdu);
  void AddEvent(BaseItem* event);

  void OnReceiveQuestion(const CQuestion& q);
  void OnReceiveEditQuestion(const CQuestion& q);
  void OnReceiveDeleteQuestion(unsigned long id);
  void OnReceiveAnswer(const CQuestion& q, const CAnswer& a);
  void OnReceiveEditAnswer(const CAnswer& a);
  void OnReceiveDeleteAnswer(unsigned long id);
  void OnReceiveDismissQuestion(unsigned long id);

  static uint32_t GetTimeFromLocal();
  TNDString GetUserNameFromUserId(uint32_t userId) const;
  CQvxUser* GetQvxUserFromUserId(uint32_t userId) const { return FindUserByUserId(userId); }

 private:
  void Deliver(QaMessageItem* item);
};
