// What the object base needs of the document class: a document base and the
// format versions that pick a record form. The document lifecycle takes
// this class over and grows it when it is written.
#pragma once

#include <memory>

#include "documentshare/zpdf/pdcore/pd_doc.h"

class CPDObjectTable;
class CPDWbPage;
class CDvRemoteView;
struct CPDDocPageStore;

class CPDDocument : public CPDDoc {
 public:
  explicit CPDDocument(CDvApp* app = nullptr) : CPDDoc(app) {}

  unsigned char GetVersion() override { return m_byVersion; }
  unsigned char GetOriginalDocVersion() override { return m_byOriginalVersion; }
  void SetVersion(unsigned char version) { m_byVersion = version; }
  void SetOriginalDocVersion(unsigned char version) { m_byOriginalVersion = version; }

  // What pages use of the document: its sharing-object and large-object
  // tables, its current page and its session view. Defined with the pages
  // (pd_document_tables.cc, library pdpage).
  unsigned short GetSharingObjectTableCount();
  CPDObjectTable* GetSharingObjectTableAt(unsigned short index);
  CPDObjectTable* GetObjectTableAvailable();
  CPDObjectTable* NewObjectTableAvailable();
  unsigned short GetLargeObjectTableCount();
  CPDObjectTable* GetLargeObjectTableAt(unsigned short index);
  CPDObjectTable* GetLargeObjectTableAvailable();
  CPDObjectTable* NewLargeObjectTableAvailable();
  CPDIDObject* IsSharingObjectCached(unsigned long id, long& offset);
  CPDIDObject* ReadSharingObject(unsigned long id, long offset);
  bool SetSharingObject(unsigned long id, CPDIDObject* object);
  CPDWbPage* GetCurrentPage();
  void SetCurrentPage(CPDWbPage* page);
  // -2 without a current page.
  long GetCurrentPageNo();
  CDvRemoteView* GetRemoteView();

 private:
  std::shared_ptr<CPDDocPageStore> m_pPageStore;  // made by the page library
  unsigned char m_byVersion = 14;
  unsigned char m_byOriginalVersion = 0;
};
