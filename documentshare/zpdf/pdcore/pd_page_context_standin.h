// Stand-in for the viewer's page context, reduced to what the
// acknowledge-document-object PDU carries of it: node id and page id, two
// u32 values. The document viewer takes this class over when it is
// written.
#pragma once

#include <bit>
#include <cstdint>

#include "documentshare/zpdf/pdcore/pd_archive.h"

class CDvPageContext {
 public:
  CDvPageContext() = default;
  virtual ~CDvPageContext() = default;
  CDvPageContext(const CDvPageContext&) = default;
  CDvPageContext& operator=(const CDvPageContext&) = default;

  bool SerializeToArchive(CPDArchive& ar) {
    ar << m_dwNodeID << m_dwPageID;
    return true;
  }
  // False when the two values are not there whole.
  bool SerializeFromArchive(CPDArchive& ar) {
    uint32_t v[2];
    if (!ar.ReadExact(v, sizeof v)) return false;
    if constexpr (std::endian::native == std::endian::big) {
      ar.Swap(&v[0], 4);
      ar.Swap(&v[1], 4);
    }
    const uint32_t node = v[0], page = v[1];
    m_dwNodeID = node;
    m_dwPageID = page;
    return true;
  }

  unsigned long GetNodeID() const { return m_dwNodeID; }
  void SetNodeID(unsigned long id) { m_dwNodeID = static_cast<uint32_t>(id); }
  unsigned long GetPageID() const { return m_dwPageID; }
  void SetPageID(unsigned long id) { m_dwPageID = static_cast<uint32_t>(id); }

 private:
  uint32_t m_dwNodeID = 0;
  uint32_t m_dwPageID = 0;
};
