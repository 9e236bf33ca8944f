// Watches the archive's sticky read error over a run of field reads: the
// flag is cleared on entry, Failed() tells whether any read in the run
// came up short, and the enclosing reader's flag comes back on exit.
#pragma once

#include "documentshare/zpdf/pdcore/pd_archive.h"

class CPDReadErrorScope {
 public:
  explicit CPDReadErrorScope(CPDArchive& ar) : m_ar(ar), m_bOld(ar.HasReadError()) {
    ar.SetReadError(false);
  }
  ~CPDReadErrorScope() { m_ar.SetReadError(m_bOld); }
  CPDReadErrorScope(const CPDReadErrorScope&) = delete;
  CPDReadErrorScope& operator=(const CPDReadErrorScope&) = delete;

  bool Failed() const { return m_ar.HasReadError(); }

 private:
  CPDArchive& m_ar;
  bool m_bOld;
};
