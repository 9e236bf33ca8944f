// A run of bytes holding several font resources one after another, maybe
// with other bytes before or between them. Each resource found by its
// header is parsed into its own container; writes, extracts and merges of
// extracts walk the containers in the order found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"

class CCompoundPfr : public CPDObject {
 public:
  CCompoundPfr();
  ~CCompoundPfr() override;
  CCompoundPfr(const CCompoundPfr&) = delete;
  CCompoundPfr& operator=(const CCompoundPfr&) = delete;

  // 0 (also when no resource is found), 17 for fewer than 10 bytes, or the
  // error of the resource that did not parse; those read before it stay.
  int Read(const uint8_t* bytes, size_t length);
  // Moves position to the first header at or after it: 0 found, 1 when
  // 10 bytes or fewer remain, 17 when there is none.
  static int SeekToHeader(const uint8_t*& position, size_t remaining);
  int Write(CEnhanceBuf& buffer, const CPfrSubset* subset, uint8_t unused, uint32_t& size);
  // Each container's extract followed by "$PFR$".
  int ExtractChars(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& size);
  // size: the sum of the extracts' lengths, separators not counted.
  int MergeExtractData(const uint8_t* bytes, size_t length, uint32_t& size);

  uint16_t GetCount() const { return m_wCount; }
  const std::vector<std::unique_ptr<CPfr>>& GetPfrList() const { return m_pfrList; }

 private:
  uint16_t m_wCount = 0;
  std::vector<std::unique_ptr<CPfr>> m_pfrList;
};
