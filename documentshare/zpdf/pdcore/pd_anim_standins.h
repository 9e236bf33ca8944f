// Stand-in for the animation sequence until the sequence, effect and
// behaviour classes are written: a record of its own type code (129) with
// an effect count and a tag, that writes down what the time line asks of
// it so that the time line's bookkeeping can be followed.
//
// Record body, both forms: u16 effect count, u32 tag. The current form has
// the usual object header; the early form, nested whole in the time line's
// early record, is the body alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"

class CPDTimeLine;

class CPDSequence : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 129;
  static constexpr unsigned long kBodySize = 6;

  explicit CPDSequence(CPDTimeLine* timeLine = nullptr) : m_pTimeLine(timeLine) { SetObjectType(kType); }

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  // Body only, no header.
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  unsigned long GetSerializeSize() override { return 8 + kBodySize; }

  unsigned long GetEffectCount() const { return m_wEffectCount; }
  void SetEffectCount(unsigned short n) { m_wEffectCount = n; }
  uint32_t GetTag() const { return m_dwTag; }
  void SetTag(uint32_t tag) { m_dwTag = tag; }

  void SetPDTimeLine(CPDTimeLine* timeLine) {
    m_pTimeLine = timeLine;
    m_calls.push_back("SetPDTimeLine");
  }
  CPDTimeLine* GetPDTimeLine() const { return m_pTimeLine; }
  int InitializeObject(CPDDoc& doc) {
    (void)doc;
    m_calls.push_back("InitializeObject");
    return 1;
  }
  void InitializeVisibility(CPDTimeLine* timeLine) {
    (void)timeLine;
    m_calls.push_back("InitializeVisibility");
  }

  // What was asked, in order.
  const std::vector<std::string>& Calls() const { return m_calls; }

 private:
  bool ReadBody(CPDArchive& ar);
  void WriteBody(CPDArchive& ar);

  CPDTimeLine* m_pTimeLine;
  uint16_t m_wEffectCount = 0;
  uint32_t m_dwTag = 0;
  std::vector<std::string> m_calls;
};
