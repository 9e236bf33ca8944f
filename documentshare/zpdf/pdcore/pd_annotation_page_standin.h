// Stand-in of a page's annotation layer until the annotation records are
// written: it belongs to one page number and carries its record body as
// opaque bytes.
//
// Record (stand-in): u16 page number, u32 body length, the body.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_archive.h"

class CPDDocument;

class CPDAnnotationPage {
 public:
  explicit CPDAnnotationPage(unsigned short pageNo) : m_wPageNo(pageNo) {}
  unsigned short GetPageNo() const { return m_wPageNo; }
  CPDDocument* GetPDDocument() const { return m_pDocument; }
  void SetPDDocument(CPDDocument* doc) { m_pDocument = doc; }
  bool IsBlankPage() const { return m_body.empty(); }
  std::vector<unsigned char>& Body() { return m_body; }

  bool SerializeToArchive(CPDArchive& ar, unsigned char /*mode*/) {
    ar << m_wPageNo << static_cast<unsigned int>(m_body.size());
    const long n = static_cast<long>(m_body.size());
    return n == 0 || ar.Write(m_body.data(), static_cast<unsigned long>(n)) == n;
  }
  // The body length is checked against the bytes left before anything is
  // read; false leaves the page as it was.
  bool SerializeFromArchive(CPDArchive& ar, unsigned char /*mode*/) {
    const long start = ar.Tell();
    const long size = ar.GetArchiveSize();
    if (start < 0 || size - start < 6) return false;
    unsigned short no = 0;
    unsigned int length = 0;
    ar >> no >> length;
    if (no != m_wPageNo || length > static_cast<unsigned long>(size - start - 6)) return false;
    std::vector<unsigned char> body(length);
    if (length > 0 && ar.Read(body.data(), length) != static_cast<long>(length)) return false;
    m_body.swap(body);
    return true;
  }

 private:
  unsigned short m_wPageNo;
  CPDDocument* m_pDocument = nullptr;
  std::vector<unsigned char> m_body;
};
