// The annotation stand-ins' record (the body kept as read) and the local
// user's clear of a page's annotations.
#include "documentshare/zpdf/pdcore/pd_annotation_standins.h"

#include "documentshare/zpdf/pdcore/pd_annotation_page_standin.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pd_page_standins.h"

bool CPDAnnotation::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long budget, CPDWbPage*) {
  return PDKeptBody::Read(ar, m_body, budget);
}

bool CPDAnnotation::Do_Write(CPDArchive& ar, CPDDoc&) { return PDKeptBody::Write(*this, ar, m_body); }

bool CPDAnnotation::Do_Read_Early(CPDArchive& ar) { return PDKeptBody::ReadEarly(*this, ar, m_body); }

bool CPDAnnotation::Do_Write_Early(CPDArchive& ar) { return PDKeptBody::WriteEarly(*this, ar, m_body); }

void PDAnnotRegisterStandins() {
  CPDObjectFactory::Register(CPDAnnotLine::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDAnnotLine>();
  });
}

void CPDAnnotationPage::ClearMyAnnotationTable() {
  CPDDocument* doc = m_pDocument;
  CDvRemoteView* remote = doc != nullptr ? doc->GetRemoteView() : nullptr;
  const unsigned long me = remote != nullptr ? remote->GetNodeID() : 0;
  if (doc != nullptr) doc->ClearRedoStack();
  for (size_t i = m_annotations.size(); i-- > 0;) {
    if (PDAnnotationNodeID(m_annotations[i].get()) != me) continue;
    if (doc != nullptr) doc->PushToUndoStack(PDObjActionRemoved, m_wPageNo, m_annotations[i].get());
    m_annotations.erase(m_annotations.begin() + static_cast<long>(i));
    CPDIDObject::NoteRemoval();
  }
}
