// The annotation kinds' registration and the local user's clear of a
// page's annotations.
#include "documentshare/zpdf/pdcore/pd_annotation_standins.h"

#include "documentshare/zpdf/pdcore/pd_annotation_page_standin.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pd_page_standins.h"

void PDAnnotRegisterStandins() { PDAnnotRegister(); }

void CPDAnnotationPage::ClearMyAnnotationTable() {
  CPDDocument* doc = m_pDocument;
  CDvRemoteView* remote = doc != nullptr ? doc->GetRemoteView() : nullptr;
  // Without a document or remote view the id is 0, which then matches annotations whose creator
  // was never set.
  const unsigned long me = remote != nullptr ? remote->GetNodeID() : 0;
  if (doc != nullptr) doc->ClearRedoStack();
  // Walking from the end keeps the indexes still to be visited valid when an erase shifts later
  // entries down.
  for (size_t i = m_annotations.size(); i-- > 0;) {
    if (PDAnnotationNodeID(m_annotations[i].get()) != me) continue;
    // Pushed before the erase, which destroys the object through its unique_ptr.
    if (doc != nullptr) doc->PushToUndoStack(PDObjActionRemoved, m_wPageNo, m_annotations[i].get());
    m_annotations.erase(m_annotations.begin() + static_cast<long>(i));
    CPDIDObject::NoteRemoval();
  }
}
