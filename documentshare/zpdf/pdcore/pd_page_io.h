// Small reading and writing aids shared by the page records.
#pragma once

#include "documentshare/zpdf/pdcore/pd_archive.h"
#include "documentshare/zpdf/pdcore/pd_object.h"

// Watches the archive's sticky read error over a run of field reads: the
// flag is cleared on entry, Failed() tells whether any read in the run
// came up short, and the enclosing reader's flag comes back on exit.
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

// Writes an early-framed record: the header with a size field of
// sizeWidthCode bytes, the body, then the record's size patched in.
template <class Body>
bool PDWriteEarlyRecord(CPDIDObject& obj, CPDArchive& ar, unsigned char sizeWidthCode, Body body) {
  const long start = ar.Tell();
  obj.WriteHeader_Early(ar, sizeWidthCode);
  if (!body()) return false;
  const long end = ar.Tell();
  obj.SetObjectSize(static_cast<unsigned long>(end - start));
  ar.Seek(CPDArchive::PDSeekBegin, start);
  obj.WriteHeader_Early(ar, sizeWidthCode);
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}
