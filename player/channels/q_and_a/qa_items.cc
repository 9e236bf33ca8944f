/*
 * Holds the copying and freeing of the Q&A items' texts and fields. The constructors go through
 * the Set...Str calls, which store a text together with its length, and both copy constructors and
 * assignments share one CopyFrom per class, so a new field has to be added there to be copied.
 */
#include "player/channels/q_and_a/qa_items.h"

#include <cstring>

// Replaces the text; the length is reset for null alone, so a caller with a real text sets it
// through SetLen.
void QaText::Set(const char* s) {
  if (!s) {
    m_p.reset();
    m_len = 0;
    return;
  }
  size_t n = strlen(s);
  // The copy is complete before the old block is released, so s may point into the text being
  // replaced.
  auto p = std::make_unique<char[]>(n + 1);
  memcpy(p.get(), s, n + 1);
  m_p = std::move(p);
}

CQuestion::CQuestion(uint32_t id, uint32_t value1, uint32_t value2, uint32_t askTime, const char* text,
                     const char* author, const char* email)
    : m_dwQuestionId(id), m_dwValue1(value1), m_dwValue2(value2), m_dwAskTime(askTime) {
  SetStr(text);
  SetAuthorNameStr(author);
  SetEmailAddressStr(email);
}

CQuestion::CQuestion(const CQuestion& o) : QaMessageItem() { CopyFrom(o); }

CQuestion& CQuestion::operator=(const CQuestion& o) {
  if (this != &o) CopyFrom(o);
  return *this;
}

// m_dwOperation is left out: a copy-constructed question has 0 there, and an assigned one keeps
// its own. arrAssignedItem is not copied either.
void CQuestion::CopyFrom(const CQuestion& o) {
  m_dwTime = o.m_dwTime;
  m_dwAbsTime = o.m_dwAbsTime;
  m_dwQuestionId = o.m_dwQuestionId;
  m_dwValue1 = o.m_dwValue1;
  m_dwValue2 = o.m_dwValue2;
  m_dwAskTime = o.m_dwAskTime;
  m_dwValue4 = o.m_dwValue4;
  m_dwValue5 = o.m_dwValue5;
  m_dwValue6 = o.m_dwValue6;
  m_dwValue7 = o.m_dwValue7;
  m_wValue8 = o.m_wValue8;
  m_text = o.m_text;
  m_author = o.m_author;
  m_email = o.m_email;
}

// Drops the texts and their lengths; ids, times and values stay.
void CQuestion::FreeQMemory() {
  m_text.Free();
  m_author.Free();
  m_email.Free();
}

CAnswer::CAnswer(uint32_t id, uint32_t questionId, uint32_t answerTime, const char* text, const char* author)
    : m_dwAnswerId(id), m_dwQuestionId(questionId), m_dwAnswerTime(answerTime) {
  SetStr(text);
  SetAuthorNameStr(author);
}

CAnswer::CAnswer(const CAnswer& o) : QaMessageItem() { CopyFrom(o); }

CAnswer& CAnswer::operator=(const CAnswer& o) {
  if (this != &o) CopyFrom(o);
  return *this;
}

void CAnswer::CopyFrom(const CAnswer& o) {
  m_dwTime = o.m_dwTime;
  m_dwAbsTime = o.m_dwAbsTime;
  m_dwAnswerId = o.m_dwAnswerId;
  m_dwQuestionId = o.m_dwQuestionId;
  m_dwValue1 = o.m_dwValue1;
  m_dwAnswerTime = o.m_dwAnswerTime;
  m_dwFlags = o.m_dwFlags;
  m_dwValue2 = o.m_dwValue2;
  m_text = o.m_text;
  m_author = o.m_author;
}

void CAnswer::FreeAMemory() {
  m_text.Free();
  m_author.Free();
}
