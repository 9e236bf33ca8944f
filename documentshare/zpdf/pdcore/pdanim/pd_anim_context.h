// Where a page's time-line animation stands: for each sequence the effect
// it is at and how long that effect has run, and for each started effect
// whether it runs or has ended. Sent inside animation-event PDUs and kept
// per page by the document.
//
// Stored form: i32 page number; u32 count and 10 bytes per sequence status
// (u16 sequence id, i32 current effect, u32 elapsed ms); u32 count and 9
// bytes per effect status (u16 sequence id, u16 effect id, u8 state, u32
// time). Entries with a key already present overwrite that entry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

struct tagSequenceStatus {
  uint16_t sequenceId;
  int32_t currentEffect;  // -1 in a new status
  uint32_t elapsed;       // ms
};

struct tagPDEffectStatus {
  uint16_t sequenceId;
  uint16_t effectId;
  unsigned char state;  // 0 running, 1 ended
  uint32_t time;        // ms
};

struct tagPDAnimContext {
  int32_t pageNo;
  uint32_t sequenceCount;
  uint32_t effectCount;
};

class CPDSequenceStatus : public CPDObject {
 public:
  static constexpr unsigned long kStoredSize = 10;

  CPDSequenceStatus() : m_rec{0, -1, 0} {}
  explicit CPDSequenceStatus(const tagSequenceStatus& rec) : m_rec(rec) {}
  CPDSequenceStatus& operator=(const CPDSequenceStatus& o) {
    m_rec = o.m_rec;
    return *this;
  }

  void SetPDSequenceStatusStru(const tagSequenceStatus& rec) { m_rec = rec; }
  const tagSequenceStatus& GetPDSequenceStatusStru() const { return m_rec; }
  // Same sequence id.
  bool IsExist(const CPDSequenceStatus* other) const {
    return other != nullptr && other->m_rec.sequenceId == m_rec.sequenceId;
  }
  // Same sequence and current effect; the elapsed time is not compared.
  bool operator==(const CPDSequenceStatus& o) const {
    return m_rec.sequenceId == o.m_rec.sequenceId && m_rec.currentEffect == o.m_rec.currentEffect;
  }
  std::unique_ptr<CPDSequenceStatus> Clone() const { return std::make_unique<CPDSequenceStatus>(m_rec); }

  bool SerializeToArchive(CPDArchive& ar);
  bool SerializeFromArchive(CPDArchive& ar);

 private:
  tagSequenceStatus m_rec;
};

class CPDEffectStatus : public CPDObject {
 public:
  static constexpr unsigned long kStoredSize = 9;

  CPDEffectStatus() : m_rec{} {}
  explicit CPDEffectStatus(const tagPDEffectStatus& rec) : m_rec(rec) {}
  CPDEffectStatus& operator=(const CPDEffectStatus& o) {
    m_rec = o.m_rec;
    return *this;
  }

  void SetPDEffectStatusStru(const tagPDEffectStatus& rec) { m_rec = rec; }
  const tagPDEffectStatus& GetPDEffectStatusStru() const { return m_rec; }
  // Same sequence id and effect id.
  bool IsExist(const CPDEffectStatus* other) const {
    return other != nullptr && other->m_rec.sequenceId == m_rec.sequenceId &&
           other->m_rec.effectId == m_rec.effectId;
  }
  bool operator==(const CPDEffectStatus& o) const {
    return IsExist(&o) && m_rec.state == o.m_rec.state;
  }
  std::unique_ptr<CPDEffectStatus> Clone() const { return std::make_unique<CPDEffectStatus>(m_rec); }

  bool SerializeToArchive(CPDArchive& ar);
  bool SerializeFromArchive(CPDArchive& ar);

 private:
  tagPDEffectStatus m_rec;
};

class CPDAnimContext : public CPDObject {
 public:
  CPDAnimContext() = default;
  ~CPDAnimContext() override = default;
  CPDAnimContext(const CPDAnimContext&) = delete;
  CPDAnimContext& operator=(const CPDAnimContext&) = delete;

  const tagPDAnimContext& GetPDAnimContextStru() const { return m_rec; }
  long GetPageNumber() const { return m_rec.pageNo; }
  void SetPageNumber(long page) { m_rec.pageNo = static_cast<int32_t>(page); }
  unsigned long GetSequenceStatusCount() const { return m_rec.sequenceCount; }
  unsigned long GetEffectStatusCount() const { return m_rec.effectCount; }

  // Take ownership; null does nothing. An entry with the same key takes
  // the given record and the given status is deleted.
  void AddOneSequenceStatus(CPDSequenceStatus* status);
  void AddOneEffectStatus(CPDEffectStatus* status);
  void ResetOneEffectStatus(CPDEffectStatus* status) { AddOneEffectStatus(status); }
  // Removes the entry with the same key; the given status is deleted.
  void RemoveOneEffectStatus(CPDEffectStatus* status);

  CPDSequenceStatus* GetSequenceStatusAt(unsigned long index) const;
  CPDEffectStatus* GetEffectStatusAt(unsigned long index) const;
  CPDSequenceStatus* IsSequenceStatusExist(const CPDSequenceStatus* status) const;
  CPDEffectStatus* IsEffectStatusExist(const CPDEffectStatus* status) const;

  bool IsNull() const { return m_rec.sequenceCount == 0 && m_rec.effectCount == 0; }
  // Page numbers and the sequence statuses pairwise; effects are not
  // compared.
  bool operator==(const CPDAnimContext& other) const;
  std::unique_ptr<CPDAnimContext> Clone() const;

  bool SerializeToArchive(CPDArchive& ar);
  // Fails, keeping the context as it was, when the record is not all
  // there; a count is checked against the bytes left before any entry is
  // made.
  bool SerializeFromArchive(CPDArchive& ar);

 private:
  void Recount();

  tagPDAnimContext m_rec{};
  std::vector<std::unique_ptr<CPDSequenceStatus>> m_aSequences;
  std::vector<std::unique_ptr<CPDEffectStatus>> m_aEffects;
};

// An animation event the presenter sent at a tick now past (on the run
// loop's clock), played late by the page's time line.
struct PDDatedAnimEvent {
  uint32_t tick = 0;
  unsigned char type = 0;
  std::unique_ptr<CPDAnimContext> context;
  unsigned long value = 0;
};
