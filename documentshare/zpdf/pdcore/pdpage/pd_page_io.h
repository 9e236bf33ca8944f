// Small reading and writing aids shared by the page records.
#pragma once

#include <vector>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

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

// A record whose body is kept as read and written back unchanged, in
// either framing.
struct PDKeptBody {
  static bool Read(CPDArchive& ar, std::vector<unsigned char>& body, unsigned long budget) {
    body.assign(budget, 0);
    return budget == 0 || ar.ReadExact(body.data(), budget);
  }
  static bool Write(CPDIDObject& obj, CPDArchive& ar, const std::vector<unsigned char>& body) {
    obj.SeekObjectHeader(ar, 4);
    if (!body.empty()) ar.Write(body.data(), body.size());
    return true;
  }
  static bool ReadEarly(CPDIDObject& obj, CPDArchive& ar, std::vector<unsigned char>& body) {
    const int n = obj.ReadHeader_Early(ar);
    if (n == 0 || obj.GetObjectSize() < static_cast<unsigned long>(n)) return false;
    return Read(ar, body, obj.GetObjectSize() - static_cast<unsigned long>(n));
  }
  static bool WriteEarly(CPDIDObject& obj, CPDArchive& ar, const std::vector<unsigned char>& body) {
    return PDWriteEarlyRecord(obj, ar, 4, [&] {
      if (!body.empty()) ar.Write(body.data(), body.size());
      return true;
    });
  }
};
