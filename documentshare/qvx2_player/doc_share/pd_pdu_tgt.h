// Where a replayed PDU goes: the viewer's dispatcher, as if the PDU had
// arrived from a meeting (priority 0, sender -1: recorded).
#pragma once

#include "documentshare/dvsrc/qvx_doc_view.h"

class CPDPduTarget {
 public:
  CPDPduTarget() = default;
  explicit CPDPduTarget(IQVXDocView& view) : m_pView(&view) {}

  // False without a view or bytes; otherwise true whatever the view says.
  bool Action(unsigned char* bytes, unsigned long length);

 private:
  IQVXDocView* m_pView = nullptr;
};
