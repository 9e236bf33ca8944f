// Received annotation and pointer PDUs: marks added to, deleted from or
// cleared off a page's annotation layer (each addition and deletion
// undoable), a whole layer replaced, and users' pointers placed, removed
// and cleared. A user has one pointer per page: a new one replaces it.
// The presenter's laser spot is shown, moved and hidden on the page view.
#include <memory>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_encrypted_object.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// Applies received marks and pointers to the annotation layers of a document, each layer belonging
// to one 16-bit page number. The annotation and pointer handlers read the PDU first and then, for
// an addition, the object record that follows it in the same archive. Changes to single objects
// and the clearing calls are announced through NotifyViews; additions and deletions of marks also
// go on the document's undo stack, while clearing empties both stacks. The laser handler touches
// no layer and only drives the application's page view.
constexpr unsigned long kNotifyObjectCreated = 10010;
constexpr unsigned long kNotifyObjectDeleted = 10012;
// The two clearing notifications carry a plain number, the page id here and 0 for pointers,
// whereas the created and deleted ones carry the address of a record.
constexpr unsigned long kNotifyPageCleared = 10008;
constexpr unsigned long kNotifyPointersCleared = 10042;

// A new annotation object of a received type; null for any other type.
std::unique_ptr<CPDIDObject> NewAnnotation(unsigned short type) {
  // Types 64 to 71 are covered without a gap. Type 72, for example, gives null, which ReadObject
  // reports as false and OnAnnotationPdu answers with -1.
  switch (type) {
    case 64:
      return std::make_unique<CPDAnnotLine>();
    case 65:
      return std::make_unique<CPDAnnotRect>();
    case 66:
      return std::make_unique<CPDAnnotEllipse>();
    case 67:
      return std::make_unique<CPDAnnotCheckMark>();
    case 68:
      return std::make_unique<CPDAnnotXCheckMark>();
    case 69:
      return std::make_unique<CPDAnnotFreeHand>();
    case 70:
      return std::make_unique<CPDAnnotHilight>();
    case 71:
      return std::make_unique<CPDAnnotText>();
    default:
      return nullptr;
  }
}

// Reads the object record at the position: enciphered (type 253) or of a
// type `make` gives. False for a type it does not give; object stays null
// when the record does not read or decipher.
template <class Make>
bool ReadObject(CPDMemArchive& ar, CPDDocument& doc, unsigned long node, Make make,
                std::unique_ptr<CPDIDObject>& object) {
  const long at = ar.Tell();
  const unsigned short type = CPDObjectHeader::GetObjectTypeFromArchive(ar, doc, 1);
  // Looking up the type moves the read position, so it is set back to let the object's own reader
  // start at the beginning of the record.
  ar.Seek(CPDArchive::PDSeekBegin, at);
  if (type == CPDEncryptedObject::GetType()) {
    object = CPDEncryptedObject::DecryptFromArchive(ar, &doc, 1);
    if (object != nullptr) object->SetPDDocument(&doc);
  } else {
    object = make(type);
    if (object == nullptr) return false;
    // The document is set before the object reads itself, so it is already in place while the
    // record is being read.
    object->SetPDDocument(&doc);
    if (!object->SerializeFromArchive(ar, 1, nullptr)) object.reset();
  }
  // The node id comes from the PDU, not from the record; later lookups and deletions match on it.
  // The cast of a null object gives null, so a failed read passes through here unharmed.
  if (auto* annotation = dynamic_cast<CPDAnnotation*>(object.get())) annotation->SetNodeID(node);
  return true;
}

CPDAnnotationPage* LayerOf(CPDDocument& doc, unsigned long page) {
  // Only the low 16 bits select the layer, so 0x10002 means page 2. A missing layer is created and
  // added to the document at once, which means that callers never get null.
  CPDAnnotationPage* layer = doc.GetAnnotationPage(static_cast<long>(page & 0xFFFFu));
  if (layer != nullptr) return layer;
  layer = new CPDAnnotationPage(&doc, page & 0xFFFFu);
  doc.AddAnnotationPage(layer);
  return layer;
}

}  // namespace

int CDvRemoteView::OnAnnotationPdu(CPDMemArchive& ar, short priority) {
  CPDAnnotationPDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  CPDDocument* doc = DvGetDocByDocID(pdu.GetDocumentID());
  if (doc == nullptr) return 0;
  // Page numbers are 16-bit: a larger one names no page, for an addition
  // as for a deletion.
  if (pdu.GetPageID() > 0xFFFF) return 0;
  doc->SetModifiedFlag(1);
  const auto page = static_cast<unsigned short>(pdu.GetPageID());
  const unsigned long docId = pdu.GetDocumentID();
  switch (pdu.GetAction()) {
    case 1: {
      std::unique_ptr<CPDIDObject> object;
      // An unsupported type ends with -1 and creates no layer. A supported record that does not
      // read goes on with a null object: the page still gets its layer, nothing is added and the
      // result is 0.
      if (!ReadObject(ar, *doc, pdu.GetNodeID(), NewAnnotation, object)) return -1;
      PDLog::DebugInfo(L"Annotation PUD PageID:%d, DocID:%d", static_cast<int>(page),
                       static_cast<int>(docId));
      CPDAnnotationPage* layer = LayerOf(*doc, page);
      if (object == nullptr) break;
      CPDIDObject* added = object.get();
      // The unique_ptr lets go only after the layer has accepted the object; when the layer
      // returns 0, the object is freed on leaving the case. Releasing earlier would leak a refused
      // object.
      if (layer->AddAnnotationObject(added) == 0) break;
      object.release();
      // The record lives on the stack and its address travels as an integer, so it is good only
      // for the duration of the NotifyViews call.
      tagNS_OBJCREATE record{static_cast<uint32_t>(layer->GetPageNo()), priority, added,
                             static_cast<uint32_t>(docId)};
      doc->NotifyViews(this, kNotifyObjectCreated, reinterpret_cast<unsigned long>(&record));
      doc->ClearRedoStack();
      doc->PushToUndoStack(PDObjActionAdded, doc->GetCurrentPagePos(), added);
      break;
    }
    case 2: {
      PDLog::DebugInfo(L"Pointer PUD PageID:%d, DocID:%d", static_cast<int>(page),
                       static_cast<int>(docId));
      CPDAnnotationPage* layer = doc->GetAnnotationPage(static_cast<long>(page));
      CPDIDObject* object =
          layer != nullptr ? layer->GetAnnotationObjectByID(pdu.GetAnnotationID(), pdu.GetNodeID())
                           : nullptr;
      if (object == nullptr) {
        PDLog::DebugInfo(L"error,Dont find the annotation object");
        break;
      }
      // The undo entry and the notification both use the object pointer, so they come before the
      // layer is asked to delete it.
      doc->PushToUndoStack(PDObjActionRemoved, static_cast<int>(page), object);
      doc->ClearRedoStack();
      tagNS_OBJDELETE record{static_cast<int32_t>(page), object, static_cast<uint32_t>(docId)};
      doc->NotifyViews(this, kNotifyObjectDeleted, reinterpret_cast<unsigned long>(&record));
      // The node id for the deletion is taken from the object that was found, with 0 for one that
      // is not a CPDAnnotation.
      const auto* annotation = dynamic_cast<const CPDAnnotation*>(object);
      layer->DeleteAnnotationObjectByID(pdu.GetAnnotationID(),
                                        annotation != nullptr ? annotation->GetNodeID() : 0);
      if (CPDWbPage* focus = doc->GetFocusPage()) focus->InvalidSnapShot(0);
      break;
    }
    case 3:
      HandleDeleteAllAnnotation(page, docId);
      break;
    case 6: {
      // A page without a layer keeps none; its data is left unread.
      CPDAnnotationPage* layer = doc->GetAnnotationPage(page);
      if (layer == nullptr) break;
      // The pointers follow the marks in the archive, so they are read only when the marks were
      // read in full; after a failure the position could not be relied on to be at the pointers.
      if (pdu.IsEncrypted()) {
        if (layer->DecryptFromArchive(ar, 1)) layer->DecryptPointersFromArchive(ar, 1);
      } else if (layer->SerializeFromArchive(ar, 1)) {
        layer->SerializePointersFromArchive(ar, 1);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

int CDvRemoteView::OnPointerPdu(CPDMemArchive& ar, short priority) {
  CPDPointerPDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  CPDDocument* doc = DvGetDocByDocID(pdu.GetDocumentID());
  if (doc == nullptr) return 0;
  // For pointers the page number travels in the PDU's parameter, and its upper bits are dropped:
  // 0x10003 is page 3.
  const unsigned long page = pdu.GetParam() & 0xFFFFu;
  const unsigned long docId = pdu.GetDocumentID();
  switch (pdu.GetAction()) {
    case 1: {
      std::unique_ptr<CPDIDObject> object;
      // The result can be ignored because this factory gives a CPDPointer for any type, so false
      // never comes back. A record that fails to read still shows as a null object.
      ReadObject(
          ar, *doc, pdu.GetNodeID(),
          [](unsigned short) -> std::unique_ptr<CPDIDObject> {
            return std::make_unique<CPDPointer>();
          },
          object);
      CPDAnnotationPage* layer = LayerOf(*doc, page);
      if (object == nullptr) break;
      const auto* annotation = dynamic_cast<const CPDAnnotation*>(object.get());
      // The user's old pointer has to go before the new one is added. Both carry the same node id,
      // so deleting by that id afterwards would hit the new pointer too.
      layer->DeletePointerByNodeID(annotation != nullptr ? annotation->GetNodeID() : 0);
      CPDIDObject* added = object.get();
      if (layer->AddPointerObject(added) == 0) break;
      object.release();
      tagNS_OBJCREATE record{static_cast<uint32_t>(layer->GetPageNo()), priority, added,
                             static_cast<uint32_t>(docId)};
      doc->NotifyViews(this, kNotifyObjectCreated, reinterpret_cast<unsigned long>(&record));
      break;
    }
    case 3: {
      CPDAnnotationPage* layer = doc->GetAnnotationPage(static_cast<long>(page));
      CPDIDObject* pointer = layer != nullptr
                                 ? layer->GetPointerObjectByID(pdu.GetPointerID(), pdu.GetNodeID())
                                 : nullptr;
      if (pointer == nullptr) break;
      tagNS_OBJDELETE record{static_cast<int32_t>(page), pointer, static_cast<uint32_t>(docId)};
      // Views are told while the pointer is still in its layer. Pointer changes are not put on the
      // undo stack.
      doc->NotifyViews(this, kNotifyObjectDeleted, reinterpret_cast<unsigned long>(&record));
      const auto* annotation = dynamic_cast<const CPDAnnotation*>(pointer);
      layer->DeletePointerObjectByID(pdu.GetPointerID(),
                                     annotation != nullptr ? annotation->GetNodeID() : 0);
      break;
    }
    case 4:
      HandleDeleteAllPointer(docId);
      break;
    default:
      break;
  }
  return 0;
}

// Returns 1 whenever the document is found, even if the page has no layer; views are then still
// notified. Both stacks are emptied for the whole document, not just this page, since their
// entries were pushed with pointers to mark objects.
int CDvRemoteView::HandleDeleteAllAnnotation(unsigned long pageId, unsigned long documentId) {
  CPDDocument* doc = DvGetDocByDocID(documentId);
  if (doc == nullptr) return 0;
  if (CPDAnnotationPage* layer = doc->GetAnnotationPage(static_cast<long>(pageId & 0xFFFFu))) {
    layer->ClearAllAnnotationTable();
  }
  doc->NotifyViews(this, kNotifyPageCleared, pageId);
  doc->ClearRedoStack();
  doc->ClearUndoStack();
  return 1;
}

void CDvRemoteView::HandleDeleteAllPointer(unsigned long documentId) {
  CPDDocument* doc = DvGetDocByDocID(documentId);
  if (doc == nullptr) return;
  // Walks the layers by their index in the document, not by page number, so pages without a layer
  // cost nothing.
  for (unsigned short i = 0; i < doc->GetAnnotationPageCount(); ++i) {
    if (CPDAnnotationPage* layer = doc->GetAnnotationPageAt(i)) layer->DeleteAllPointers();
  }
  doc->NotifyViews(this, kNotifyPointersCleared, 0);
  doc->ClearRedoStack();
  doc->ClearUndoStack();
}

int CDvRemoteView::OnLaserPointerPdu(CPDMemArchive& ar) {
  CPDLaserPointerPDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  CDvApp* app = GetApp();
  CDvWbView* pageView = app != nullptr ? app->GetWbView() : nullptr;
  auto* active = dynamic_cast<CPDDocument*>(CDvApp::GetActiveDoc().document);
  if (pageView == nullptr || active == nullptr) return 0;
  // The view gets the document and page even when they are not the ones on display; only the
  // drawing below depends on that.
  pageView->SetLaserPointerDocAndPage(pdu.GetDocumentID(), pdu.GetPageID());
  // A negative position is ruled out before the cast, as -1 would turn into the largest unsigned
  // long.
  const bool shown = active->GetDocID() == pdu.GetDocumentID() &&
                     active->GetCurrentPagePos() >= 0 &&
                     static_cast<unsigned long>(active->GetCurrentPagePos()) == pdu.GetPageID();
  if (pdu.GetAction() == 1 && shown) {
    pageView->DrawLaserPointer(pdu.GetPosition().x, pdu.GetPosition().y, 1);
  } else if (pdu.GetAction() == 3) {
    // Hiding does not ask whether the page is shown, so action 3 takes effect whichever page it
    // names.
    pageView->DrawLaserPointer(-1, -1, 0);
  }
  return 0;
}
