// Stand-ins for what the document needs of neighbours not written yet: a
// received communication record and the runtime font set. Each keeps only
// what the document's lifecycle and table bookkeeping call; the components
// replace them when they are written. The node tree the document belongs
// to is the embedded-object runtime's.
#pragma once

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_base.h"

class CPDDocument;

// A received communication record: only its type is read here.
class CPDCommDisp {
 public:
  explicit CPDCommDisp(unsigned short type = 0) : m_wType(type) {}
  unsigned short GetType() const { return m_wType; }

 private:
  unsigned short m_wType;
};

// The runtime font set: bound to its document, builds nothing yet.
class CPDRuntimeFont {
 public:
  void SetDoc(CPDDocument* doc) { m_pDoc = doc; }
  CPDDocument* GetDoc() const { return m_pDoc; }
  void FFSetupFont() { ++m_nSetups; }
  void DeletePfr() {}
  // How often the set was rebuilt (for the callers' tests).
  int GetSetupCount() const { return m_nSetups; }

 private:
  CPDDocument* m_pDoc = nullptr;
  int m_nSetups = 0;
};
