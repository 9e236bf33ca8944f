// The polling channel manager: reads poll-open and poll-result records
// (big-endian words and byte strings) and hands one display item per line
// of a closed poll to the channel's view: header, then per question the
// question, its answers, its non-respondent line and its correct answer.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/tndbase/tnd_stream.h"
#include "player/channels/common/qvx_cc_mgr.h"
#include "player/channels/polling/poll_message_item.h"

class CQVXCCMgr : public IQVXCCMgr {
 public:
  enum : uint32_t { kPollOpen = 1, kPollResult = 32 };
  enum : uint32_t { kFormatSingleByte = 101, kFormatUtf8 = 102 };

  // The correct answer of the question being read.
  class CorrectAnswerMgr {
   public:
    virtual ~CorrectAnswerMgr() = default;
    void ClearAll();
    void SetQuestionType(uint32_t type) { m_dwQuestionType = type; }
    void SetCorrect(const TNDString& text) { m_strCorrect = text; }
    void AddCorrect(const uint32_t& index) { arrCorrectAnswer.push_back(index); }
    bool HaveCorrectAnswer() const;
    // Labels joined by "," for types 1 and 2, the text for text types,
    // empty for any other type.
    TNDString ToString() const;
    int GetCount() const { return static_cast<int>(arrCorrectAnswer.size()); }

   private:
    std::vector<uint32_t> arrCorrectAnswer;
    TNDString m_strCorrect;
    uint32_t m_dwQuestionType = 0;
  };

  CQVXCCMgr() : IQVXCCMgr(nullptr) {}
  explicit CQVXCCMgr(IQVXUICtrl* ctrl) : IQVXCCMgr(ctrl) {}

  int ParseMessage() override;
  // Resets the poll state (not the text format), then the base's.
  int ClearAll() override;

  void ParsePollPdu(CTempPdu* pdu);
  int HandlePollDataPdu(TNDDataStream& s, uint32_t time);
  void AddEvent(BaseItem* event);

  MessageItem* CreateQuestionnaireItem(uint32_t time);
  MessageItem* CreateQuestionItem(uint32_t time, uint32_t ignored, uint32_t type, TNDString& text);
  MessageItem* CreateAnswerItem(uint32_t time, uint32_t index, uint32_t type, uint32_t total, uint32_t count,
                                TNDString& text);
  MessageItem* CreateNoAnswerItem(uint32_t time, uint32_t type, uint32_t total, uint32_t count, TNDString& text);
  MessageItem* CreateCorrectAnswerItem(uint32_t time, uint32_t type, CorrectAnswerMgr* collector);

  uint32_t GetCurrentPollId() const { return m_dwCurPollId; }
  uint32_t GetQuestionCounter() const { return m_dwQuestionCounter; }
  uint32_t GetPollStartTime() const { return m_dwPollStartTime; }
  uint32_t GetTextFormat() const { return m_dwTextFormat; }

 private:
  // Formats the item and hands it to the UI control.
  void Deliver(MessageItem* item);
  // A byte string of length bytes; a length past the end of the record
  // reads as empty and fails the stream, so the rest reads as zeros.
  TNDString ReadText(TNDDataStream& s, uint32_t length) const;

  uint32_t m_dwCurPollId = 0xFFFFFFFF;
  uint32_t m_dwQuestionCounter = 0xFFFFFFFF;
  uint32_t m_dwPollStartTime = 0;
  uint32_t m_dwTextFormat = 0;
};
