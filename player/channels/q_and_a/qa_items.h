// The display items of the Q&A channel: questions, answers and events, each
// with its record time (ms of play time), the operation of the record that
// made it and its clock time (seconds since 1970).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "outside/tndbase/tnd_ptr_arr.h"
#include "player/channels/common/qvx_items.h"

// Item kinds answered by GetRunTimeType.
enum : int { QA_ITEM_QUESTION = 81, QA_ITEM_ANSWER = 65, QA_ITEM_EVENT = 69 };

// An owned zero-terminated text and the length stored with it.
class QaText {
 public:
  QaText() = default;
  QaText(const QaText& o) { Set(o.Get()); m_len = o.m_len; }
  QaText& operator=(const QaText& o) {
    if (this != &o) {
      Set(o.Get());
      m_len = o.m_len;
    }
    return *this;
  }
  // A copy of s; null leaves no text and length 0.
  void Set(const char* s);
  void SetLen(uint32_t n) { m_len = n; }
  void Free() { Set(nullptr); }
  const char* Get() const { return m_p.get(); }
  uint32_t Len() const { return m_len; }

 private:
  std::unique_ptr<char[]> m_p;
  uint32_t m_len = 0;
};

class QaMessageItem : public WindowsItem {
 public:
  QaMessageItem() { m_dwTime = 0; }
  virtual int GetRunTimeType() const = 0;

  uint32_t m_dwOperation = 0;
  uint32_t m_dwAbsTime = 0;  // seconds since 1970
};

// Always empty: assigned entries are read and dropped.
class CAssignedItemArr : public TNDPtrArr {
 public:
  int InsertAt(int, void*) { return 1; }
  int RemoveAt(int, int = 1) { return 1; }
};

class CQuestion : public QaMessageItem {
 public:
  CQuestion() = default;
  CQuestion(uint32_t id, uint32_t value1, uint32_t value2, uint32_t askTime, const char* text,
            const char* author, const char* email);
  // Ids, values, texts, record and clock time; not the operation.
  CQuestion(const CQuestion& o);
  CQuestion& operator=(const CQuestion& o);
  int GetRunTimeType() const override { return QA_ITEM_QUESTION; }

  void SetStr(const char* s) { m_text.Set(s); m_text.SetLen(s ? static_cast<uint32_t>(strlen(s)) : 0); }
  void SetAuthorNameStr(const char* s) { m_author.Set(s); m_author.SetLen(s ? static_cast<uint32_t>(strlen(s)) : 0); }
  void SetEmailAddressStr(const char* s) { m_email.Set(s); m_email.SetLen(s ? static_cast<uint32_t>(strlen(s)) : 0); }
  void SetLen(uint32_t n) { m_text.SetLen(n); }
  void SetAuthorNameLen(uint32_t n) { m_author.SetLen(n); }
  void SetEmailAddressLen(uint32_t n) { m_email.SetLen(n); }
  const char* GetStrP() const { return m_text.Get(); }
  uint32_t GetLen() const { return m_text.Len(); }
  const char* GetAuthorNameStrP() const { return m_author.Get(); }
  uint32_t GetAuthorNameLen() const { return m_author.Len(); }
  const char* GetEmailAddressStrP() const { return m_email.Get(); }
  uint32_t GetEmailAddressLen() const { return m_email.Len(); }
  void FreeQMemory();

  uint32_t m_dwQuestionId = 0;
  // Values the entry carries that the player does not use.
  uint32_t m_dwValue1 = 0;
  uint32_t m_dwValue2 = 0;
  uint32_t m_dwAskTime = 0;  // seconds since 1970, not shown
  uint32_t m_dwValue4 = 0;
  uint32_t m_dwValue5 = 0;
  uint32_t m_dwValue6 = 0;
  uint32_t m_dwValue7 = 0;
  uint16_t m_wValue8 = 0;
  CAssignedItemArr arrAssignedItem;

 private:
  void CopyFrom(const CQuestion& o);
  QaText m_text, m_author, m_email;
};

class CAnswer : public QaMessageItem {
 public:
  CAnswer() = default;
  CAnswer(uint32_t id, uint32_t questionId, uint32_t answerTime, const char* text, const char* author);
  CAnswer(const CAnswer& o);
  CAnswer& operator=(const CAnswer& o);
  int GetRunTimeType() const override { return QA_ITEM_ANSWER; }

  void SetStr(const char* s) { m_text.Set(s); m_text.SetLen(s ? static_cast<uint32_t>(strlen(s)) : 0); }
  void SetAuthorNameStr(const char* s) { m_author.Set(s); m_author.SetLen(s ? static_cast<uint32_t>(strlen(s)) : 0); }
  void SetLen(uint32_t n) { m_text.SetLen(n); }
  void SetAuthorNameLen(uint32_t n) { m_author.SetLen(n); }
  const char* GetStrP() const { return m_text.Get(); }
  uint32_t GetLen() const { return m_text.Len(); }
  const char* GetAuthorNameStrP() const { return m_author.Get(); }
  uint32_t GetAuthorNameLen() const { return m_author.Len(); }
  void FreeAMemory();

  uint32_t m_dwAnswerId = 0;
  uint32_t m_dwQuestionId = 0;
  uint32_t m_dwValue1 = 0;
  uint32_t m_dwAnswerTime = 0;  // seconds since 1970, not shown
  uint32_t m_dwFlags = 0;
  uint32_t m_dwValue2 = 0;

 private:
  void CopyFrom(const CAnswer& o);
  QaText m_text, m_author;
};

// Laid out like an answer; only the text and times are used.
class CEvent : public CAnswer {
 public:
  CEvent() = default;
  int GetRunTimeType() const override { return QA_ITEM_EVENT; }
};
