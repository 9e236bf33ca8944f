// Stand-in for the animation context, reduced to what the animation-context
// event PDU needs of it: an empty context, a copy, and its stored record
// read and written whole (i32 page number, u32 count and 10 bytes per
// sequence status, u32 count and 9 bytes per effect status). The statuses
// are carried as their stored bytes; the animation classes take this class
// over, with the same record, when they are written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_archive.h"
#include "documentshare/zpdf/pdcore/pd_object.h"

class CPDAnimContext : public CPDObject {
 public:
  static constexpr unsigned long kSequenceStatusSize = 10;
  static constexpr unsigned long kEffectStatusSize = 9;

  CPDAnimContext() = default;
  ~CPDAnimContext() override = default;

  std::unique_ptr<CPDAnimContext> Clone() const {
    return std::unique_ptr<CPDAnimContext>(new CPDAnimContext(*this));
  }

  bool SerializeToArchive(CPDArchive& ar);
  // Refuses, keeping the context as it was, a record that is not all
  // there (counts are checked against the bytes left first).
  bool SerializeFromArchive(CPDArchive& ar);

  long GetPageNumber() const { return m_nPageNo; }
  void SetPageNumber(long page) { m_nPageNo = static_cast<int32_t>(page); }
  unsigned long GetSequenceStatusCount() const {
    return static_cast<unsigned long>(m_sequences.size() / kSequenceStatusSize);
  }
  unsigned long GetEffectStatusCount() const {
    return static_cast<unsigned long>(m_effects.size() / kEffectStatusSize);
  }
  bool IsNull() const { return m_sequences.empty() && m_effects.empty(); }
  // Stored statuses, kSequenceStatusSize / kEffectStatusSize bytes each.
  const std::vector<unsigned char>& GetSequenceStatusBytes() const { return m_sequences; }
  const std::vector<unsigned char>& GetEffectStatusBytes() const { return m_effects; }

 private:
  CPDAnimContext(const CPDAnimContext&) = default;

  int32_t m_nPageNo = 0;
  std::vector<unsigned char> m_sequences;
  std::vector<unsigned char> m_effects;
};
