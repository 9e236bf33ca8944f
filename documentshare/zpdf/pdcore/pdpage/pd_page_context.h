// The (node id, page id) pair a page and a document-object acknowledgement
// carry. The node id is always 0 here and the page id is the process-wide
// current page id, which nothing changes; a received pair always reads as
// (0, 0).
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_archive.h"

class CDvPageContext {
 public:
  static inline uint32_t s_dwCurPId = 0;

  CDvPageContext() : m_dwPageId(s_dwCurPId) {}
  CDvPageContext(const CDvPageContext&) = default;
  CDvPageContext& operator=(const CDvPageContext&) = default;
  bool operator==(const CDvPageContext& other) const {
    return m_dwNodeId == other.m_dwNodeId && m_dwPageId == other.m_dwPageId;
  }

  // The node id stays 0 whatever is given.
  void SetNodeId(unsigned long /*id*/) { m_dwNodeId = 0; }
  unsigned long GetNodeId() const { return m_dwNodeId; }
  unsigned long GetPageId() const { return m_dwPageId; }

  // Node id, then page id (u32 each); 1.
  int SerializeToArchive(CPDArchive& ar) {
    ar << m_dwNodeId << m_dwPageId;
    return 1;
  }
  // Reads the two values and drops them: the pair becomes (0, 0). 0 when
  // they are not there whole.
  int SerializeFromArchive(CPDArchive& ar) {
    uint32_t node = 0, page = 0;
    ar >> node >> page;
    if (ar.HasReadError()) return 0;
    m_dwNodeId = 0;
    m_dwPageId = 0;
    return 1;
  }

 private:
  uint32_t m_dwNodeId = 0;
  uint32_t m_dwPageId = 0;
};
