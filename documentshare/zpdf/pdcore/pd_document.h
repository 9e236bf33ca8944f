// What the object base needs of the document class: a document base and the
// format versions that pick a record form. The document lifecycle takes
// this class over and grows it when it is written.
#pragma once

#include "documentshare/zpdf/pdcore/pd_doc.h"

class CPDDocument : public CPDDoc {
 public:
  explicit CPDDocument(CDvApp* app = nullptr) : CPDDoc(app) {}

  unsigned char GetVersion() override { return m_byVersion; }
  unsigned char GetOriginalDocVersion() override { return m_byOriginalVersion; }
  void SetVersion(unsigned char version) { m_byVersion = version; }
  void SetOriginalDocVersion(unsigned char version) { m_byOriginalVersion = version; }

 private:
  unsigned char m_byVersion = 14;
  unsigned char m_byOriginalVersion = 0;
};
