// Undo and redo of annotation actions and page rotations, the clearing of
// drawings and pointers, the document's own commands and whether the
// current page can be left.
#include <cmath>
#include <memory>
#include <new>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_board_view.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_host.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document_undo.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

namespace {

// Keeps a document's undo and redo history as serialized copies of annotation objects and carries
// out its entries. ApplyStackEntry pops an entry, rebuilds the object, reverses what the entry
// names and pushes the opposite onto the other stack, so one routine serves both directions. Marks
// reach and leave a page through AddObjectToPage and RemoveObject, which also tell the views; the
// history entry is pushed by their callers, not by them. Page clears, the command switch, page
// stepping, the information page, download levels and small page queries work on the same document
// state.
constexpr unsigned long kNotifyObjectAdded = 10010;
constexpr unsigned long kNotifyObjectDeleted = 10012;
constexpr unsigned long kNotifyPageCleared = 10008;
constexpr unsigned long kNotifyAllCleared = 10009;
constexpr unsigned long kNotifyPointersCleared = 10042;

tagPDObjStackItem* DefaultStackItem() { return new (std::nothrow) tagPDObjStackItem(); }

}  // namespace

// ---- entries -------------------------------------------------------------------

tagPDObjStackItem* CPDDocument::NewStackItem() {
  // The hook wins when set. What it returns is later freed with delete, so it must hand out memory
  // that delete can take, or null for failure.
  return (s_allocStackItem != nullptr ? s_allocStackItem : DefaultStackItem)();
}

// Writes the node ID and then the object into the entry's archive, the order in which PopFrom
// reads them back. The entry is a copy, so the live object may be deleted afterwards. The caller
// owns the result; null means that nothing was made.
tagPDObjStackItem* CPDDocument::MakeStackItem(tagPDObjAction action, int page, CPDIDObject* object) {
  if (object == nullptr) return nullptr;
  // An object on this document's stacks is one of its own.
  if (object->GetPDDocument() == nullptr) object->SetPDDocument(this);
  // Held by a smart pointer so that a failed serialization below frees the half-filled entry.
  std::unique_ptr<tagPDObjStackItem> item(NewStackItem());
  if (item == nullptr) return nullptr;
  item->action = action;
  item->page = page;
  item->archive << static_cast<unsigned int>(PDAnnotationNodeID(object));
  if (!object->SerializeToArchive(item->archive, PDSER_CURRENT)) return nullptr;
  // Rewound because PopFrom starts reading at the current position without seeking.
  item->archive.Seek(CPDArchive::PDSeekBegin, 0);
  return item.release();
}

int CPDDocument::PushToUndoStack(tagPDObjAction action, int page, CPDIDObject* object) {
  // The entry is made first: a push that cannot be made keeps all ten.
  tagPDObjStackItem* item = MakeStackItem(action, page, object);
  if (item == nullptr) return 0;
  // At kUndoDepth entries the oldest, at index 0, makes room. The stack holds plain pointers, so
  // the entry is deleted before its slot is removed.
  if (m_oUndo.GetCount() >= kUndoDepth) {
    delete m_oUndo.ReadAt(0);
    m_oUndo.RemoveAt(0);
  }
  if (!m_oUndo.Push(item)) {
    delete item;
    return 0;
  }
  return 1;
}

// Makes no room first, unlike the undo push: if the stack refuses the entry, it is deleted here
// and 0 returned.
int CPDDocument::PushToRedoStack(tagPDObjAction action, int page, CPDIDObject* object) {
  tagPDObjStackItem* item = MakeStackItem(action, page, object);
  if (item == nullptr) return 0;
  if (!m_oRedo.Push(item)) {
    delete item;
    return 0;
  }
  return 1;
}

// Returns true once an entry has been taken off, even if its object could not be rebuilt; object
// is then null. Callers must therefore test both. Such an entry is used up and does not return to
// the stack.
bool CPDDocument::PopFrom(CPDStack<tagPDObjStackItem*, 10>& stack, tagPDObjAction& action, int& page,
                          std::unique_ptr<CPDIDObject>& object) {
  object.reset();
  if (stack.GetCount() == 0) return false;
  std::unique_ptr<tagPDObjStackItem> item(stack.Pop());
  if (item == nullptr) return false;
  action = item->action;
  page = item->page;
  unsigned int node = 0;
  item->archive >> node;
  std::unique_ptr<CPDIDObject> rebuilt = CPDIDObject::CreateObject(item->archive, *this, PDSER_CURRENT, nullptr);
  if (rebuilt != nullptr && rebuilt->SerializeFromArchive(item->archive, PDSER_CURRENT, nullptr)) {
    // The node ID travels outside the object's own data and is put back by hand. Without it,
    // ApplyStackEntry could not find the live mark, which is looked up by object ID and node ID
    // together.
    if (auto* a = dynamic_cast<CPDAnnotation*>(rebuilt.get())) a->SetNodeID(node);
    object = std::move(rebuilt);
  }
  return true;
}

bool CPDDocument::PopFromUndoStack(tagPDObjAction& action, int& page, std::unique_ptr<CPDIDObject>& object) {
  return PopFrom(m_oUndo, action, page, object);
}

bool CPDDocument::PopFromRedoStack(tagPDObjAction& action, int& page, std::unique_ptr<CPDIDObject>& object) {
  return PopFrom(m_oRedo, action, page, object);
}

// ---- undo and redo -------------------------------------------------------------

void CPDDocument::Undo() { ApplyStackEntry(true); }

void CPDDocument::Redo() { ApplyStackEntry(false); }

// The action names what was done, so Added means remove now and Removed means add again. Undoing
// an add leaves Removed on the redo stack; redoing that adds the mark and leaves Added on the undo
// stack. The redo stack is not cleared on the way, so further redo steps stay available.
void CPDDocument::ApplyStackEntry(bool undo) {
  tagPDObjAction action{};
  int page = 0;
  std::unique_ptr<CPDIDObject> object;
  if (!PopFrom(undo ? m_oUndo : m_oRedo, action, page, object) || object == nullptr) return;
  auto pushReverse = [&](tagPDObjAction reverse, CPDIDObject* o) {
    if (undo) {
      PushToRedoStack(reverse, page, o);
    } else {
      PushToUndoStack(reverse, page, o);
    }
  };
  switch (action) {
    case PDObjActionRotated: {
      // A rotation entry carries its degree in the object ID, as PushPageRotationToUndoStack
      // stored it.
      const auto stored = static_cast<unsigned short>(object->GetObjectID());
      // The viewer's rotation is that of its current page, this document's.
      const long current = GetCurrentPageNo();
      // Read before the new rotation is set, since this value becomes the reverse entry. For
      // example, with 0 stored and the current page at 90, the page goes to 0 and 90 is pushed, so
      // the opposite step turns it back to 90.
      const unsigned short now = current >= 0 ? GetPageRotationDegreeByPageID(static_cast<unsigned long>(current)) : 0;
      // 0xFFFF is the getter's answer for an unreadable page and must not be stored as a degree.
      const unsigned short before = now == 0xFFFF ? 0 : now;
      if (IsPresenter()) {
        if (PDRemoteEndpoint* remote = GetRemoteView()) remote->OnPageRotation(GetDocID(), static_cast<unsigned long>(page), stored, before);
      }
      SetPageRotationDegreeByPageID(static_cast<unsigned short>(page), stored);
      object->SetObjectID(before);
      pushReverse(PDObjActionRotated, object.get());
      break;
    }
    case PDObjActionAdded: {
      CPDAnnotationPage* annotations = GetAnnotationPage(page);
      CPDIDObject* found = annotations != nullptr
                               ? annotations->GetAnnotationObjectByID(object->GetObjectID(), PDAnnotationNodeID(object.get()))
                               : nullptr;
      // The live object is handed to RemoveObject, while the rebuilt copy outlives it and feeds
      // the reverse entry. If the mark is already gone, nothing is pushed and the entry is simply
      // spent.
      if (found != nullptr) {
        RemoveObject(page, found);
        pushReverse(PDObjActionRemoved, object.get());
      }
      break;
    }
    case PDObjActionRemoved: {
      // Without the page's annotation layer the object has nowhere to go.
      if (GetAnnotationPage(page) == nullptr) break;
      // Released because AddObjectToPage takes ownership whether or not it succeeds; after a false
      // result the pointer must not be used.
      CPDIDObject* added = object.release();
      if (AddObjectToPage(page, added)) pushReverse(PDObjActionAdded, added);
      break;
    }
  }
}

// Deletes the object from its page and tells the views, without touching the history. Pointers do
// not mark the document as modified. Without a whiteboard view nothing is deleted and the result
// is false.
bool CPDDocument::RemoveObject(int page, CPDIDObject* object) {
  CPDAnnotationPage* annotations = GetAnnotationPage(page);
  if (annotations == nullptr || object == nullptr) return false;
  const bool pointer = PDIsPointer(object);
  if (!pointer) SetModifiedFlag(1);
  CPDView* wb = GetWbView();
  if (wb == nullptr) return false;
  tagNS_OBJDELETE record{page, object, static_cast<uint32_t>(GetDocID())};
  // Sent while the object still exists, because the record points at it. The whiteboard view is
  // named as sender and gets its own call after the deletion.
  NotifyViews(wb, kNotifyObjectDeleted, reinterpret_cast<unsigned long>(&record));
  // Both IDs are copied out first, as the deletion is done by ID and the object must not be read
  // after it.
  const unsigned long id = object->GetObjectID();
  const unsigned long node = PDAnnotationNodeID(object);
  if (pointer) {
    annotations->DeletePointerObjectByID(id, node);
  } else {
    annotations->DeleteAnnotationObjectByID(id, node);
  }
  // Cleared so that the view is not given a pointer to a deleted object; page and document ID
  // still tell it where the change was.
  record.pObject = nullptr;
  if (auto* view = dynamic_cast<PDBoardView*>(wb)) view->OnObjectDelete(&record);
  return true;
}

bool CPDDocument::HandleDeleteObject(int page, CPDIDObject* object) {
  if (object == nullptr) return false;
  if (!PDIsPointer(object)) {
    // Pushed before the removal, since the entry is serialized from the live object. A new edit
    // also makes the redo entries stale. Pointers leave no history.
    PushToUndoStack(PDObjActionRemoved, page, object);
    ClearRedoStack();
  }
  return RemoveObject(page, object);
}

// The degree must be the one to return to: before a turn from 90 to 180, pass 90. The line object
// is a mere carrier with the degree in its object ID; it can live on the stack because the entry
// copies it.
void CPDDocument::PushPageRotationToUndoStack(int page, unsigned short degree) {
  ClearRedoStack();
  CPDAnnotLine carrier;
  carrier.SetPDDocument(this);
  carrier.SetObjectID(degree);
  PushToUndoStack(PDObjActionRotated, page, &carrier);
}

// Returns 0xFFFF when the page is out of range or its header cannot be had. The current page
// answers from its loaded header, or 0 if it has none; other pages have their header loaded just
// for this call.
unsigned short CPDDocument::GetPageRotationDegreeByPageID(unsigned long page) {
  // The count is tested for zero first, because an unsigned 0 - 1 would wrap and let every page
  // number through.
  if (GetPageCount() == 0 || page > GetPageCount() - 1) return 0xFFFF;
  if (static_cast<long>(page) == m_nCurrentPagePos) {
    CPDWbPageHeader* header = m_pCurrentPage != nullptr ? m_pCurrentPage->GetPDPageHeader() : nullptr;
    return header != nullptr ? header->GetDocumentRotationDegree() : 0;
  }
  if (GetPageOffset(static_cast<long>(page)) < 0) return 0xFFFF;
  std::unique_ptr<CPDWbPageHeader> header(LoadPageHeader(static_cast<long>(page)));
  if (header == nullptr || header->GetPageNo() != page) return 0xFFFF;
  return header->GetDocumentRotationDegree();
}

// Takes ownership at once, so each early return frees the object. After a true result for a real
// page, the object belongs to the annotation page.
bool CPDDocument::AddObjectToPage(int page, CPDIDObject* object) {
  std::unique_ptr<CPDIDObject> owned(object);
  if (owned == nullptr) return false;
  // This counts as success, yet the object is freed on return. A caller that goes on using its
  // pointer must rule out -1 beforehand, as AddAnnotationObject does.
  if (page == -1) return true;
  CPDAnnotationPage* annotations = GetAnnotationPage(page);
  if (annotations == nullptr) return false;
  const unsigned long node = PDAnnotationNodeID(object);
  unsigned long id;
  if (PDIsPointer(object)) {
    // A node has one pointer on a page, so its earlier one goes before the new one is added.
    annotations->DeletePointerByNodeID(node);
    id = annotations->AddPointerObject(owned.get());
  } else {
    id = annotations->AddAnnotationObject(owned.get());
  }
  // A refused object stays ours and goes.
  if (id == 0) return false;
  owned.release();
  if (!PDIsPointer(object)) SetModifiedFlag(1);
  // Receivers get this record as a bare address, so its field order is part of the message. It
  // lives on the stack and must not be kept after the notification.
  struct {
    int page;
    int kind;
    CPDIDObject* object;
    uint32_t docID;
  } record{page, 2, object, static_cast<uint32_t>(GetDocID())};
  NotifyViews(nullptr, kNotifyObjectAdded, reinterpret_cast<unsigned long>(&record));
  // Looked up again after the views were told, so true means that the object is still on the page
  // and the caller may use it.
  return (PDIsPointer(object) ? annotations->GetPointerObjectByID(id, node)
                              : annotations->GetAnnotationObjectByID(id, node)) != nullptr;
}

// Takes ownership and returns the object's ID, or 0 when it was not added. On 0 the caller must
// not touch the object again.
unsigned long CPDDocument::AddAnnotationObject(CPDIDObject* object) {
  if (object == nullptr) return 0;
  // Without a current page the mark has nowhere to go: it goes, and 0 says
  // so (the page call's "page -1 does nothing" would leave it freed here).
  if (m_nCurrentPagePos == -1) {
    delete object;
    return 0;
  }
  object->SetPDDocument(this);
  const bool pointer = PDIsPointer(object);
  if (!AddObjectToPage(m_nCurrentPagePos, object)) return 0;
  // A new pointer clears the redo stack too, though it gets no undo entry of its own.
  ClearRedoStack();
  if (!pointer) PushToUndoStack(PDObjActionAdded, m_nCurrentPagePos, object);
  return object->GetObjectID();
}

// ---- drawing clears ------------------------------------------------------------

void CPDDocument::ClearDrawing(long page) {
  if (page == -1) return;
  if (CPDAnnotationPage* annotations = GetAnnotationPage(page)) annotations->ClearAllAnnotationTable();
  SetModifiedFlag(1);
  NotifyViews(nullptr, kNotifyPageCleared, static_cast<unsigned long>(page));
  ClearRedoStack();
  ClearUndoStack();
}

// Leaves the history in place: undoing the add of a mark cleared here finds no live object in
// ApplyStackEntry and has no effect.
void CPDDocument::ClearMyDrawing(long page) {
  if (page == -1) return;
  if (CPDAnnotationPage* annotations = GetAnnotationPage(page)) annotations->ClearMyAnnotationTable();
  SetModifiedFlag(1);
}

void CPDDocument::ClearAllDrawing() {
  for (CPDAnnotationPage* a : m_annotationPages) a->ClearAllAnnotationTable();
  SetModifiedFlag(1);
  NotifyViews(nullptr, kNotifyAllCleared, 0);
  ClearRedoStack();
  ClearUndoStack();
}

// The history of annotations is dropped as well, but the document is not marked as modified, in
// line with how single pointers are handled.
void CPDDocument::ClearAllPointers() {
  for (CPDAnnotationPage* a : m_annotationPages) a->DeleteAllPointers();
  NotifyViews(nullptr, kNotifyPointersCleared, 0);
  ClearRedoStack();
  ClearUndoStack();
}

bool CPDDocument::ClearAllAnnotations(long page) {
  CPDAnnotationPage* annotations = GetAnnotationPage(page);
  if (annotations == nullptr) return false;
  // Counted before the deletion, so that views are told only when the page really held something.
  // The result is true for an empty page too and false just when there is no annotation layer.
  const bool held = annotations->GetPointerObjectCount() > 0 || annotations->GetAnnotationTableCount() > 0;
  annotations->DeleteAllPointers();
  annotations->ClearAllAnnotationTable();
  // The session endpoint, named as sender, is not told.
  if (held) NotifyViews(GetRemoteViewAsView(), kNotifyPageCleared, static_cast<unsigned long>(page));
  return true;
}

// ---- commands and page switching -----------------------------------------------

int CPDDocument::HandleCommand(int command, unsigned long param) {
  (void)param;
  // 1 means the command was taken, 0 that it is not one of the document's own.
  switch (command) {
    case 10101:
      NewDocument(param);
      return 1;
    // Claimed without any action here, so the caller sees them as handled.
    case 10129:
    case 10313:
    case 10324:
      return 1;
    case 10142:
      ClearAllPointers();
      return 1;
    case 10311:
      Undo();
      return 1;
    case 10312:
      Redo();
      return 1;
    default:
      return 0;
  }
}

// Outside a presentation just the position counts: with 3 pages, position 2 cannot go forward and
// position 0 cannot go back. In a presentation the next or previous shown slide must lie within
// the document and in the right direction. Failing that, an animation on the current page still
// allows a step, even on the last slide.
bool CPDDocument::CanSwitchPage(unsigned char forward) {
  const long p = m_nCurrentPagePos;
  const long n = static_cast<long>(GetPageCount());
  if (!IsPresentation()) return forward ? p < n - 1 : p > 0;
  CPDWbPage* page = GetCurrentPage();
  if (page == nullptr) return false;
  if (forward) {
    const long next = GetNextShowSlide(p);
    if (p < next && next < n) return true;
  } else {
    const long prev = GetPrevShowSlide(p);
    if (prev >= 0 && prev < p) return true;
  }
  return page->HasAnimationExist(forward);
}

// 0 stands for no remote view.
unsigned long CPDDocument::GetUserId() {
  PDRemoteEndpoint* remote = GetRemoteView();
  return remote != nullptr ? remote->GetUserId() : 0;
}

void CPDDocument::DeleteLocalPointer() {
  const unsigned long me = GetUserId();
  for (CPDAnnotationPage* a : m_annotationPages) {
    // Stops at the first page that reports a deletion; later pages are not searched.
    if (a->DeleteLocalPointer(me)) return;
  }
}

// Views receive the address of the member itself, not a copy.
void CPDDocument::UpdateSessionCtrlInfo() {
  NotifyViews(nullptr, 10022, reinterpret_cast<unsigned long>(&m_oSessionCtrl));
}

// ---- information page, embedded-object pages -------------------------------------

CPDWbPage* CPDDocument::NewInfoPage() {
  // The former page is destroyed, so pointers from an earlier call are dead. The document owns the
  // new one, and the result is null if memory runs out.
  delete m_pInfoPage;
  m_pInfoPage = new (std::nothrow) CPDWbPage(this);
  if (m_pInfoPage != nullptr) m_pInfoPage->SetPageNo(0xFFFF);
  return m_pInfoPage;
}

bool CPDDocument::AddInfoTextItem(tagPDInfoTextItem* item) {
  if (item == nullptr) return false;
  // The list owns the item from here on and the caller must not delete it.
  m_infoItems.emplace_back(item);
  return true;
}

tagPDInfoTextItem* CPDDocument::GetInfoTextItemAt(unsigned short i) const {
  return i < m_infoItems.size() ? m_infoItems[i].get() : nullptr;
}

// Searches by the item's own byIndex, not by its position in the list as GetInfoTextItemAt does.
// With duplicates the first one added wins.
tagPDInfoTextItem* CPDDocument::GetInfoTextItemByIndex(unsigned char index) const {
  for (const auto& item : m_infoItems) {
    if (item->byIndex == index) return item.get();
  }
  return nullptr;
}

// Reduces the download to quarters, 0 to 4: 300 of 1000 gives 1.2, so level 1, shown as 25
// percent. The viewer is told only when the level changes.
void CPDDocument::UpdateHMFDataDownloadRate(CPDNodeBase* node) {
  if (node == nullptr) return;
  double downloaded = 0, total = 0;
  node->OnDownloadSize(downloaded, total);
  tagPDPageOffsetItem* item = GetPageOffsetItem(static_cast<long>(node->GetNodeID()));
  if (item == nullptr) return;
  // A total of zero or one that is not finite keeps this value and so counts as complete.
  uint16_t level = 4;
  // Sizes the node reports are not trusted to be numbers or in order.
  if (total > 0 && std::isfinite(total)) {
    const double quarters = downloaded * 4 / total;
    // Compared before the cast, so a value too large for 16 bits is never converted. A negative
    // amount or NaN fails both tests and gives 0.
    level = quarters >= 4 ? 4 : quarters > 0 ? static_cast<uint16_t>(quarters) : 0;
  }
  if (item->wDownloadLevel == level) return;
  item->wDownloadLevel = level;
  // Only the page shown of the document shown has a progress on screen.
  PDDocHost* app = GetApp();
  if (app != nullptr && app->GetActiveDocument() == this &&
      static_cast<long>(node->GetNodeID()) == GetCurrentPageNo()) {
    TellViewerPageDownload(static_cast<long>(node->GetNodeID()), 25u * level);
  }
}

bool CPDDocument::IsCurrentPageIsHMFObjectPage() const {
  // The current page counts while synchronizing, the focused page otherwise.
  const int pos = m_nSynchronize != 0 ? m_nCurrentPagePos : m_nFocusPagePos;
  const tagPDPageOffsetItem* item = pos >= 0 ? GetPageOffsetItem(pos) : nullptr;
  if (item == nullptr) return false;
  const tagUPDRect16& f = item->rcFrame;
  // A frame exactly one unit wide and high is the mark of an embedded-object page.
  return f.right - f.left == 1 && f.bottom - f.top == 1;
}

// Converts page twips to pixels in place, at 15 twips to the pixel (96 per inch), then applies
// zoom and the view's extent factors. With zoom 1.5 and factors of 1, a left of 300 becomes 20 *
// 1.5 = 30, and a top of -300 also becomes 30. Calling it twice would scale twice.
void CPDDocument::CalculateObjectRect(Rect& rect) {
  // A current context mapped in pixels takes the values as they are.
  const GraphicContext* gc = DvGetCurrentGC();
  if (gc != nullptr && gc->GetMapMode() == GraphicContext::kMapPixels) return;
  const double zoom = DvGetZoomFactor();
  double extX = 1, extY = 1;
  DvGetViewExtFactor(extX, extY);
  const auto toPixels = [zoom](long twips, double ext) {
    return static_cast<int16_t>(static_cast<long>(static_cast<double>(twips) / 15.0 * zoom * ext + 0.5));
  };
  // The vertical axis of page twips points up.
  rect.left = toPixels(rect.left, extX);
  rect.right = toPixels(rect.right, extX);
  rect.top = toPixels(-static_cast<long>(rect.top), extY);
  rect.bottom = toPixels(-static_cast<long>(rect.bottom), extY);
}

bool CPDDocument::IsExistAnnotationOnCurrentPage(unsigned char kind) {
  const CPDAnnotationPage* marks = FindAnnotationPage(GetCurrentPageNo());
  // Without an annotation page the answer is false.
  return marks != nullptr && marks->IsExistAnnotation(IsPresenter(), kind, GetUserId());
}

unsigned short CPDDocument::DumpShareTableOfPage(CPDArchive& ar) {
  DumpObjectTableAvailable();
  unsigned short written = 0;
  for (CPDObjectTable* table : m_sharingTables) {
    // Flag 0 means not yet written. The flag is set after a successful write, so a table that
    // failed keeps 0 and can be tried again by a later call, while written ones are passed over.
    if (table == nullptr || table->GetFlag() != 0) continue;
    if (!table->SerializeToArchive(ar, PDSER_BY_DOCUMENT)) continue;
    table->SetFlag(1);
    ++written;
  }
  return written;
}

bool CPDDocument::ExportCurrentPageToClipboard() {
  PDLog::DebugInfo(L"Export current page to clipboard");
  return false;
}

bool CPDDocument::IsPagePasteAvailable(unsigned char*) const { return false; }
