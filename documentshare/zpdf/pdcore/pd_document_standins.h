// Stand-ins for what the document needs of neighbours not written yet: a
// received communication record. It keeps only what the document's
// lifecycle and table bookkeeping call; its component replaces it when it
// is written. The node tree the document belongs to is the embedded-object
// runtime's.
#pragma once

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_base.h"

// A received communication record: only its type is read here.
class CPDCommDisp {
 public:
  explicit CPDCommDisp(unsigned short type = 0) : m_wType(type) {}
  unsigned short GetType() const { return m_wType; }

 private:
  unsigned short m_wType;
};
