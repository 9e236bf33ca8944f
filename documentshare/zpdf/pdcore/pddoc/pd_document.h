// One shared document of the viewer: a node of the communication tree and a
// document base with views. It owns its header, pages, the page offset
// items, the document's sharing-object and large-object tables and two
// private temporary files (the sharing-object file and the page file),
// which go with it.
//
// Sharing-object file: tables one after another from offset 0, each an
// object-table header (set 64), an index of (u32 id, i32 offset from the
// table start) per object, then the objects; each header's next-table
// offset is the absolute offset of the next table, -1 for the last.
// Page file: page records chained by their headers' next-page offsets.
//
// Defined in pd_document.cc and pd_document_tables.cc (library pddoc).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/model/pd_stack.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_runtime_font.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDAnnotationPage;
class CPDObjectTable;
class CPDWbPage;
class CPDWbPageHeader;
class CPDDocumentHeader;
class CPDDataBlock;
class CPDFileArchive;
class PDRemoteEndpoint;
class CPDAnimContext;
class CPDIDObject;
struct Rect;

class CFFSpace;
struct tagPDObjStackItem;
struct tagPDAnimationEventPDU;

// What an undo or redo entry did to its page.
enum tagPDObjAction : uint32_t {
  PDObjActionRemoved = 0,  // the object was removed; applying it adds it back
  PDObjActionAdded = 1,    // the object was added; applying it removes it
  PDObjActionRotated = 2,  // the page was rotated; the object id holds the rotation to go back to
};

// The record of notifications 10010 (object added) and 10012 (deleted).
struct tagNS_OBJDELETE {
  int nPageNo;
  CPDIDObject* pObject;
  uint32_t dwDocID;
};

// A build action of a page remembered for replay and for newcomers.
struct tagPDAnimatingItem {
  uint8_t byKind;  // 1 action item, 0 marker item (actions 10 and 11)
  uint8_t byUsed;  // nonzero: performed on this side
  uint32_t dwPage;
  uint32_t dwShapeGroupID;  // 0xFFFFFFFF none
  int32_t nStep;            // -1 none
  uint8_t byAction;
};

// The build position a page was left at.
struct tagPDAnimatingStatus {
  uint32_t dwPage;
  uint32_t dwShapeGroupID;
  int32_t nStep;
};

// Zoom of a page while it is the current or focus page.
class CPDZoomContext : public CPDObject {
 public:
  CPDZoomContext() = default;
  CPDZoomContext(const CPDZoomContext&) = default;
  CPDZoomContext& operator=(const CPDZoomContext&) = default;
  ~CPDZoomContext() override = default;
  float GetZoomFactor() const { return m_fZoom; }
  void SetZoomFactor(float zoom) { m_fZoom = zoom; }

 private:
  // Two words that are copied with the context and otherwise unused.
  [[maybe_unused]] uint32_t m_dwWord1 = 0;
  [[maybe_unused]] uint32_t m_dwWord2 = 0;
  float m_fZoom = 1.0f;
};

// The document's zoom and scroll origin.
class CDvZoomContext : public CPDObject {
 public:
  CDvZoomContext() = default;
  CDvZoomContext(const CDvZoomContext&) = default;
  CDvZoomContext& operator=(const CDvZoomContext&) = default;
  ~CDvZoomContext() override = default;
  long GetOrgX() const { return m_nOrgX; }
  void SetOrgX(long x) { m_nOrgX = static_cast<int32_t>(x); }
  long GetOrgY() const { return m_nOrgY; }
  void SetOrgY(long y) { m_nOrgY = static_cast<int32_t>(y); }
  double GetZoomFactor() const { return m_dZoom; }
  void SetZoomFactor(double zoom) { m_dZoom = zoom; }
  int GetFitToWindow() const { return m_nFitToWindow; }
  void SetFitToWindow(int fit) { m_nFitToWindow = fit; }

 private:
  int32_t m_nOrgX = 0;
  int32_t m_nOrgY = 0;
  double m_dZoom = 1.0;
  int32_t m_nFitToWindow = -1;
};

// One known page of an open document.
struct tagPDPageOffsetItem {
  CPDWbPageHeader* pPageHeader = nullptr;  // owned; deleted by ClearAllPageOffsetItems
  uint32_t dwEntityID = 0;
  uint8_t bReady = 0;
  uint16_t wPageNo = 0;
  tagUPDRect16 rcFrame{};
  int32_t lPageOffset = 0;
  CPDZoomContext oCurrentZoom;
  CPDZoomContext oFocusZoom;
  uint8_t bHasNode = 0;
  uint16_t wDownloadLevel = 0;
  uint8_t bActivated = 0;
  uint32_t dwRecordFlags = 33;
};

// A sharing-object table that travels as a shared-data block.
struct tagPDSharingObjectTableDataBlockItem {
  uint16_t wTableID = 0;
  uint32_t dwEntityID = 0;
  uint8_t bReady = 0;
};

// A text item of the information page; the first byte is its index.
struct tagPDInfoTextItem {
  uint8_t byIndex = 0;
  std::wstring strText;
  uint32_t dwObjectID = 0;  // the text run that shows it
  uint16_t wPageNo = 0;     // the page of that run
};

// The hidden slides of a document, as handed to the session endpoint with
// notification 10360. The array belongs to whoever filled the record.
struct tagDVSlideStatusPdu {
  uint32_t dwDocID = 0;
  uint16_t wSlideCount = 0;
  uint8_t byRecordProperty = 17;
  uint16_t wRecordCount = 0;
  uint16_t* pSlides = nullptr;
};

// The page record of notifications 10014 and 10026 (document, position).
struct tagPDBackgroundPage {
  uint32_t dwDocID;
  uint32_t dwPage;
};

class CPDDocument : public CPDNodeBase, public CPDDoc {
 public:
  static constexpr unsigned long kQuickStartDocID = 0xFFE0000;

  explicit CPDDocument(PDDocHost* app = nullptr);
  ~CPDDocument() override;
  CPDDocument(const CPDDocument&) = delete;
  CPDDocument& operator=(const CPDDocument&) = delete;

  // Releases everything the document owns; the destructor calls it.
  void Destroy();

  // ---- node, versions, small state ----------------------------------------
  unsigned long GetNodeID() const override;
  // Kinds 1 (the node) and 2 (the document).
  bool QueryNodeInterface(QueryNode kind, void** out) override;
  // The page view's window changed (full screen and back): the document's
  // nodes move into the new one and take its size.
  void OnWbViewChange();
  const CPDCommDisp* DispatchCommData(const CPDCommDisp* data) override;
  // Records of types 300 to 398; handled stays 1 when taken: published
  // data (option 2) whose items are large-object id lists.
  virtual void OnParamData(const CPDCommDisp* data, int& handled);
  unsigned char GetVersion() override;
  unsigned char GetOriginalDocVersion() override;
  void SetVersion(unsigned char version);
  void SetOriginalDocVersion(unsigned char version);

  CPDDocumentHeader* GetPDDocumentHeader() const { return m_pHeader; }
  // Takes the header over, deleting the previous one.
  void SetPDDocumentHeader(CPDDocumentHeader* header);
  // A fresh default header in place of the present one.
  void NewDocumentHeader();
  unsigned long GetPageCount() const;

  bool IsFromSwitchDoc() const { return m_bFromSwitch != 0; }
  int GetCurrentPagePos() const { return m_nCurrentPagePos; }
  void SetCurrentPagePos(int pos) { m_nCurrentPagePos = pos; }
  int GetFocusPagePos() const { return m_nFocusPagePos; }
  void SetFocusPagePos(int pos) { m_nFocusPagePos = pos; }
  bool IsImporting() const { return m_bImporting != 0; }
  void SetImportingStatus(unsigned char on) { m_bImporting = on ? 1 : 0; }
  // Object records of its pages that were dropped as unreadable (a field
  // that runs past its record): counted, so that playback can say so.
  void NoteUnreadObject() { ++m_nUnreadObjects; }
  unsigned long UnreadObjects() const { return m_nUnreadObjects; }
  int GetSynchronizeFlag() const { return m_nSynchronize; }
  void SetSynchronizeFlag(int flag) { m_nSynchronize = flag; }
  int GetAppType() const { return m_nAppType; }
  void OnSetAppType(int type) { m_nAppType = type; }
  unsigned long GetJobID() const { return m_dwJobID; }
  void SetJobID(unsigned long id) { m_dwJobID = static_cast<uint32_t>(id); }
  bool IsOpenedByMe() const { return m_bOpenedByMe != 0; }
  void SetOpenedByMe(unsigned char on) { m_bOpenedByMe = on ? 1 : 0; }
  long GetRosterState() const { return m_nRosterState; }
  void SetRosterState(long state);
  int GetThumbnailState() const { return m_nThumbnailState; }
  void SetThumbnailState(int state) { m_nThumbnailState = state; }
  unsigned char GetIsSlideName() const { return m_bSlideName; }
  void SetIsSlideName(unsigned char on) { m_bSlideName = on; }
  unsigned long GetTriggerType() const { return m_dwTriggerType; }
  void SetTriggerType(unsigned long type) { m_dwTriggerType = static_cast<uint32_t>(type); }
  int GetLastViewedSlideIndex() const { return m_nLastViewedSlide; }
  void SetLastViewedSlideIndex(int index) { m_nLastViewedSlide = index; }
  unsigned char IsShowAnimation() const { return m_bPresentationSettings; }
  void SetPresentationSettings(unsigned char on) { m_bPresentationSettings = on; }
  unsigned long GetDocRecordFlags() const { return m_dwRecordFlags; }
  void SetSyncFlag(unsigned char on) { m_bSyncFlag = on; }
  unsigned char GetInClearCourse() const { return m_bInClearCourse; }
  void SetInClearCourse(unsigned char on) { m_bInClearCourse = on; }
  void SetOpenedByPanelist(unsigned char on) { m_bOpenedByPanelist = on; }
  unsigned long GetCourseMaterialData() const { return m_dwCourseMaterial; }
  void SetCourseMaterialData(unsigned long v) { m_dwCourseMaterial = static_cast<uint32_t>(v); }
  bool GetPreDownloadFlag() const { return m_bPreDownload != 0; }
  void SetPreDownloadFlag(unsigned char on) { m_bPreDownload = on ? 1 : 0; }
  CPDWbPage* GetWorkingPage() const { return m_pWorkingPage; }
  void SetWorkingPage(CPDWbPage* page) { m_pWorkingPage = page; }
  CPDWbPage* GetImportingPage() const { return m_pImportingPage; }
  // Takes the page over.
  void SetImportingPage(CPDWbPage* page);
  CPDWbPage* GetInfoPage() const { return m_pInfoPage; }
  CPDRuntimeFont& GetRuntimeFont() { return m_oRuntimeFont; }
  // The text-output space, created on first use; null when it cannot be.
  CFFSpace* GetFFSpace();
  int IntialCacheData();
  // Frees the space's fonts and glyph cache (when the viewer leaves the
  // document).
  int ClearUpCacheData();
  const PDUTF16String& GetOriginalFileName() const { return m_strOriginalFileName; }
  void SetOriginalFileName(const PDUTF16String& name) { m_strOriginalFileName = name; }

  // The loaded current page (owned) and its number, -2 without one.
  CPDWbPage* GetCurrentPage();
  void SetCurrentPage(CPDWbPage* page);
  // A page going away by other hands: forgotten as current or working page,
  // never deleted here.
  void DetachPage(const CPDWbPage* page);
  long GetCurrentPageNo();
  // The meeting's remote view among the views, as its endpoint or as a view.
  PDRemoteEndpoint* GetRemoteView();
  CPDView* GetRemoteViewAsView();

  // ---- navigation (pd_document_nav.cc) ------------------------------------
  bool IsPresentation() const { return m_nAppType == 1; }
  bool IsDocView() const { return m_nAppType == 2; }
  bool IsWhiteBoard() const { return m_nAppType == 3; }
  CPDView* GetWbView() const { return FindViewOfType(1); }
  CPDView* GetSortView() const { return FindViewOfType(3); }
  CDvSessionCtrlContext& GetSessionCtrlContext() { return m_oSessionCtrl; }
  bool IsPresenter() const { return m_oSessionCtrl.IsPresenter(); }
  void SetPresenter(unsigned char on);
  long GetNextShowSlide(long index) const;
  long GetPrevShowSlide(long index) const;
  long GetTheFirstShowSlide() const;
  long GetTheLastShowSlide() const;
  bool IsPPTType() const;
  unsigned long GetActivePageCount() const;
  long GetActivePageNo(unsigned long index) const;
  long GetLastActivePage() const;
  long FindNextActivePage(long page) const;
  long GetThumbnailPageNo(long page) const;
  // -1 for an unknown command.
  long CalcNewPagePos(long from, unsigned long command, unsigned long param) const;
  bool HandleChangeCurrentCmd(unsigned long command, unsigned long param);
  bool HandleChangeFocusCmd(unsigned long command, unsigned long param);
  void ChangeCurrentPage(int page, unsigned char playSteps);
  void ChangeFocusPage(int page);
  // Upper 16 bits nonzero: next page with the lower half as its param;
  // else the page in the lower half. Nothing is redrawn.
  void ChangeCurrentPageInBackground(unsigned long request);
  void SynchronizeCurrentWithFocus();
  void SynchronizeFocusWithCurrent();
  void SynchronizeZoomCurrentWithFocus(long page);
  void SynchronizeZoomFocusWithCurrent(long page);
  // 10111 zoom in, 10112 zoom out; false for another command.
  bool HandleChangeFocusZoomCmd(long page, unsigned long command);
  void ChangeFocusPageZoom(long page, double zoom);
  // A negative zoom selects fit mode -zoom.
  void ChangeCurrentPageZoom(long page, double zoom);
  // The fit mode of the last zoom change, 0 once a factor is set; the zoom
  // sender and the recorder send a fit mode in place of the factor.
  void SetFit(long mode) { m_nFit = mode; }
  long GetFit() const { return m_nFit; }
  double GetDocZoomFactor() const { return m_oZoom.GetZoomFactor(); }
  bool HandleDocZoomIn();
  bool HandleDocZoomOut();
  bool OnDocZoomContextChanged();
  void SynchronizeViewport(long page, long x, long y, double zoom);

  // ---- zoom and page offset items -----------------------------------------
  CDvZoomContext& GetZoomContext() { return m_oZoom; }
  void SetDocZoomFactor(double zoom);
  unsigned short GetPageOffsetItemCount() const;
  tagPDPageOffsetItem* GetPageOffsetItemAt(unsigned short index) const;
  tagPDPageOffsetItem* GetPageOffsetItem(long page) const;
  // Appends a new item for the page (offset -1); null when it cannot be made.
  // The item's frame is filled by the caller, so the callers that make page
  // 0's item of a document opened here re-derive the fit mode once they have
  // set it; a received document keeps the fit it came with.
  tagPDPageOffsetItem* AddPageOffsetItem(unsigned short page);
  // The fit mode a document opened here starts in, from its first page: a
  // page wider than tall shown whole, any other by its width (the newer
  // design line: a whiteboard by its width, anything else whole). Nothing
  // (false) for the quick-start and information documents, which keep the
  // viewer's fit, nor in recorded playback, where the recorded views set it.
  // notify: tell the viewer (10139) when the mode changed.
  bool SetFitToWindowByFirstPage(unsigned char notify);
  CPDZoomContext* GetCurrentPageZoomContext(long page);
  CPDZoomContext* GetFocusPageZoomContext(long page);
  bool SetPageOffset(long page, long offset);
  long GetPageOffset(long page) const;
  bool ClearAllPageOffsetItems();
  // Whether a page offset item exists for the page number.
  bool IsPageOffsetItemExist(long page) const { return GetPageOffsetItem(page) != nullptr; }
  // Each empties its list.
  bool ClearAllPageTitles();
  bool ClearAllInfoTextItems();
  bool ClearAnimatingStatus();
  // Embedded fonts are merged into the runtime font set, never written to
  // temporary files, so there are none to remove.
  bool ClearAllTempFontFiles() { return true; }

  // ---- undo and redo (pd_document_undo.cc) --------------------------------
  static constexpr int kUndoDepth = 10;
  CPDStack<tagPDObjStackItem*, 10>& GetUndoStack() { return m_oUndo; }
  CPDStack<tagPDObjStackItem*, 10>& GetRedoStack() { return m_oRedo; }
  void ClearUndoStack();
  void ClearRedoStack();
  // Push an entry holding a copy of the object; 0 when it could not be
  // made, the stack then as it was. The undo stack keeps the newest ten.
  int PushToUndoStack(tagPDObjAction action, int page, CPDIDObject* object);
  int PushToRedoStack(tagPDObjAction action, int page, CPDIDObject* object);
  // False when empty; else the newest entry's action, page and the object
  // rebuilt from it (null when its record gives none).
  bool PopFromUndoStack(tagPDObjAction& action, int& page, std::unique_ptr<CPDIDObject>& object);
  bool PopFromRedoStack(tagPDObjAction& action, int& page, std::unique_ptr<CPDIDObject>& object);
  bool CanUndo() const { return m_oUndo.GetCount() > 0; }
  bool CanRedo() const { return m_oRedo.GetCount() > 0; }
  void Undo();
  void Redo();
  // Removes an annotation or pointer of the page; false without its
  // annotation page or a page view.
  bool RemoveObject(int page, CPDIDObject* object);
  // The user erased an object: pushed as removed (pointers never), then
  // removed.
  bool HandleDeleteObject(int page, CPDIDObject* object);
  void PushPageRotationToUndoStack(int page, unsigned short degree);
  // 0xFFFF beyond the last page or when the page's header cannot be had.
  unsigned short GetPageRotationDegreeByPageID(unsigned long page);
  CPDAnnotationPage* FindAnnotationPage(long page) const { return GetAnnotationPage(page); }
  // Adds to the page's annotation layer and announces it (10010); the
  // object is taken over in every case (deleted when it cannot be added).
  bool AddObjectToPage(int page, CPDIDObject* object);
  // The local user's new annotation on the current page, made undoable;
  // its id, 0 when it could not be added.
  unsigned long AddAnnotationObject(CPDIDObject* object);
  // How stack entries are allocated; null restores the default.
  using StackItemAllocator = tagPDObjStackItem* (*)();
  static void SetStackItemAllocatorForTesting(StackItemAllocator allocate) { s_allocStackItem = allocate; }
  static tagPDObjStackItem* NewStackItem();

  // ---- drawing clears and document commands (pd_document_undo.cc) --------
  void ClearDrawing(long page);
  void ClearMyDrawing(long page);
  void ClearAllDrawing();
  void ClearAllPointers();
  bool ClearAllAnnotations(long page);
  int HandleCommand(int command, unsigned long param) override;
  bool CanSwitchPage(unsigned char forward);
  // Without the viewer there is no full screen and no background mode.
  CPDView* GetCurrentView() const { return GetWbView(); }
  CPDView* GetFullScreenView() const { return FindViewOfType(1); }
  CPDView* GetCurrentViewWnd() const {
    CPDView* full = GetFullScreenView();
    return full != nullptr ? full : GetWbView();
  }
  bool IsBackgroundMode() const { return false; }
  // The current page shows: its offset item is marked activated and notes
  // whether the page has an embedded-object node, which is told when this
  // is the viewer's active document.
  void OnPageActive();
  // The page no longer shows: its embedded-object node is told.
  void OnPageInactive(CPDWbPage* page);
  // Stores the type and tells the viewer with its command 10327; 0.
  int HandleSetAppType(int type);
  bool IsNormalZoomCurrentPage() const { return true; }
  // Kinds 1 and 2 are the document itself.
  bool QueryNodeInterface(unsigned long kind, void** out) {
    if (out == nullptr || (kind != 1 && kind != 2)) return false;
    *out = this;
    return true;
  }
  unsigned long GetUserId();

  void DeleteLocalPointer();
  // Notification 10022 with the session control context.
  void UpdateSessionCtrlInfo();
  void HandleUpdateSessionCtrlInfo() { UpdateSessionCtrlInfo(); }
  void HandleUserJoin(unsigned long) {}
  void HandleUserLeft(unsigned long) {}
  void UpdateSessionDataToRemote() {}
  void ClearUserAckInfo(unsigned long) {}

  // ---- information page, embedded-object pages (pd_document_undo.cc) ----
  // A new information page (number 0xFFFF) in place of the old one.
  CPDWbPage* NewInfoPage();
  // Takes the item over; false for null.
  bool AddInfoTextItem(tagPDInfoTextItem* item);
  unsigned short GetInfoTextItemCount() const { return static_cast<unsigned short>(m_infoItems.size()); }
  tagPDInfoTextItem* GetInfoTextItemAt(unsigned short i) const;
  tagPDInfoTextItem* GetInfoTextItemByIndex(unsigned char index) const;
  // An information item's or a tag's text replaced on the current page
  // (nothing without one); only the page in view holds page objects.
  void ReplaceInfoItem(unsigned char index, unsigned short* text, unsigned long length);
  void ReplaceTagText(const wchar_t* tag, const wchar_t* text);
  // The quarter of a page's embedded-object data that has arrived, from
  // the page's node (its node id is the page number).
  void UpdateHMFDataDownloadRate(CPDNodeBase* node);
  // The shown page is a 1 by 1 frame: an embedded object stands for it.
  bool IsCurrentPageIsHMFObjectPage() const;
  // A rectangle of page twips to view pixels in place (16-bit values).
  void CalculateObjectRect(Rect& rect);
  // Whether the current page's annotation layer holds marks of the kind for
  // the presenter flag and the local user; false without a layer.
  bool IsExistAnnotationOnCurrentPage(unsigned char kind);
  // Writes the open sharing-object table out to the temporary file, then
  // every sharing-object table not yet written (flag 0) to ar, whole, and
  // flags each written one 1; the number written.
  unsigned short DumpShareTableOfPage(CPDArchive& ar);
  // Pages are not exported to or pasted from the clipboard.
  bool ExportCurrentPageToClipboard();
  bool IsPagePasteAvailable(unsigned char* out) const;

  // ---- build steps, animation contexts (pd_document_anim.cc) --------------
  void SetAnimatingItem(unsigned long page, unsigned long group, long step, unsigned char action, unsigned char used,
                        unsigned char kind);
  void HandleAnimationPDU(unsigned long page, unsigned long group, long step, unsigned char action, unsigned char used,
                          unsigned char kind);
  // Take an item made with new; false for null.
  bool AddAnimatingItem(tagPDAnimatingItem* item);
  bool InsertAnimatingItem(tagPDAnimatingItem* item);
  unsigned short GetAnimatingItemCount() const { return static_cast<unsigned short>(m_animItems.size()); }
  tagPDAnimatingItem* GetAnimatingItemAt(unsigned short i) const;
  unsigned short GetAnimatingItemCount(unsigned long page, unsigned char kind) const;
  bool IsExistAnimatingItem(unsigned long page) const;
  bool ExistNullAnimatingItem() const;
  // remove nonzero: frees every item of the page and kind (0); else marks
  // them used (1).
  int DeleteAnimatingItem(unsigned long page, unsigned char remove, unsigned char kind);
  bool DeleteAnimatingItemByID(unsigned long page, unsigned long group, unsigned char kind);
  void ClearAllAnimatingItem();
  void SetAnimatingItemAction(unsigned long page, unsigned char action);
  void SaveCurrentPageAnimatingStatus(unsigned long page);
  const tagPDAnimatingItem& GetSavedPageAnimatingStatus() const { return m_savedAnimStatus; }
  bool IsUsedAnimationSetp(unsigned long page);
  void SendAnimatingCommand(unsigned long page, unsigned long group, long step, unsigned char action);
  // Moves through the view to the next (or previous) page and shows it
  // fully built; as presenter the last step is recorded and sent. 0.
  int PlayAllContentofNextSlide(unsigned char forward, CPDView* view);
  // Replays the build steps and the context held for a page entering view.
  void HandleAnimatingStep(long page);
  // Restores the stored context of a pending page into its time line. The
  // page stays pending while it has none (a page object made anew by a jump
  // gets one only when it is first drawn). True when it was applied.
  bool ApplyPendingAnimContext(CPDWbPage* page);
  void SetAnimatingStatus(unsigned long page, unsigned long group, long step);
  tagPDAnimatingStatus* GetAnimatingStatus(unsigned long page);
  unsigned char GetAnimationSyncFlag() const { return m_bAnimSync; }
  // Also asks the session whether it shows animations.
  bool IsShowAnimationNow();

  void SetAnimContext(const CPDAnimContext* context, unsigned long page);
  CPDAnimContext* GetAnimContext(unsigned long page) const;
  bool IsThisPageExistForAnim(unsigned long page) const { return GetAnimContext(page) != nullptr; }
  void ClearAllAnimatingItems(unsigned long page);
  void ClearAnimContexts();
  void ClearAnimationContext();
  const std::vector<uint32_t>& GetPendingAnimPages() const { return m_pendingAnimPages; }
  void* OnAnimEventSend(unsigned long page, unsigned char eventType, const CPDAnimContext* context,
                        unsigned long length);
  void OnAnimEventReceive(unsigned long page, unsigned char eventType, const CPDAnimContext* context,
                          unsigned long length, unsigned char noView);
  // The next animation event taken in was sent agoMs before now: the page
  // it is for plays it at that time (a replayed recording's events).
  void DateNextAnimEvent(unsigned long agoMs);
  void DropAnimEventDate() { m_nextAnimEventTick.reset(); }
  std::optional<uint32_t> NextAnimEventDate() const { return m_nextAnimEventTick; }
  // While an event is being taken in: the tick it was sent at, when dated.
  std::optional<uint32_t> DateOfAnimEventReceived() const { return m_receivedAnimEventTick; }
  // Newcomer synchronisation, in this order.
  void SendSyncFlageToServer();
  void SyncCurrentAnimationStausToRemote();
  void SendSyncCurrentPduToRemote();
  void SyncCurrentXPAnimationToRemote();

  // ---- recording marks (pd_document_anim.cc) -----------------------------
  bool QvxIsDocHeaderRecorded() const { return (m_dwRecordFlags & 0x02) != 0; }
  bool QvxIsDocHeaderCaptured() const { return (m_dwRecordFlags & 0x20) != 0; }
  void QvxSetDocHeaderRecordedFlag(unsigned char on);
  void QvxSetDocHeaderCapturedFlag(unsigned char on);
  bool QvxIsPageRecorded(unsigned long page) const;
  bool QvxIsPageCaptured(unsigned long page) const;
  void QvxSetPageRecordedFlag(unsigned long page, unsigned char on);
  bool QvxSetPageCapturedFlag(unsigned long page, unsigned char on);
  bool QvxIsDocRecorded() const;
  bool QvxIsDocCaptured() const;
  void QvxSetDocRecordedFlag(unsigned char on);
  void QvxSetDocCapturedFlag(unsigned char on);
  bool QvxRecordDocHeader(unsigned long docID, PDRemoteEndpoint* endpoint, unsigned char flag);
  bool QvxRecordLargeObject(PDRemoteEndpoint* endpoint);
  // pageRef: {document id, page number}.
  bool QvxRecordPage(const uint32_t* pageRef, PDRemoteEndpoint* endpoint, unsigned char flag);
  bool QvxRecordDocument(PDRemoteEndpoint* endpoint, unsigned char flag);
  bool QvxRecordDocument(PDRemoteEndpoint* endpoint, unsigned long page, unsigned char flag);
  // Applies a received recording flag word: header, page, the pages from
  // `from` up to `to` (exclusive) or the whole document. The range is
  // walked only over pages the document has. The number of pages marked.
  unsigned long QvxApplyRecordFlagWord(unsigned long word, unsigned long page, unsigned long from, unsigned long to);
  // The stored file's estimated size.
  unsigned long GetDocumentTotalSize();

  // ---- slide status ---------------------------------------------------------
  bool IntializeSlieStatus();
  void ClearAllSlideStatus() { m_slideStatus.clear(); }
  const std::vector<uint32_t>& GetSlideStatusList() const { return m_slideStatus; }
  bool IsPageHidden(long index) const;
  bool HasHideSlides() const;
  bool IsCanSendSlideStatus() const { return m_slideStatus.size() == GetPageCount(); }
  // Rebuilds the list as slideCount shown entries, then gives every listed
  // slide below slideCount the status; nothing without a list.
  bool SetSlideStatus(unsigned long slideCount, const uint16_t* slides, unsigned long listCount, uint32_t status);
  bool SetAllSlideToHide(unsigned long slideCount) { return SetAllSlides(slideCount, 0); }
  bool SetAllSlideToActive(unsigned long slideCount) { return SetAllSlides(slideCount, 1); }
  // Lists the hidden slides in ascending order (the caller frees pSlides
  // with delete[]); false when the list cannot be had.
  bool GetAllSlideStatus(tagDVSlideStatusPdu& record);
  void BeginImportFile() { m_bImporting = 1; }
  void EndImportPPTFile() { m_bImporting = 0; }
  // Ends an import and, in a presentation with hidden slides, sends the
  // slide status.
  void EndImportFile();

  // ---- temporary and thumbnail files --------------------------------------
  // Paths of the two files; empty when they could not be made.
  const std::wstring& GetTempFileName() const { return m_strSharingFile; }
  const std::wstring& GetTempZdfFileName() const { return m_strPageFile; }
  bool IsTempFileExist();
  bool IsTempFileEmpty();
  bool DeleteTempFile();
  bool IsTempZdfFileExist();
  bool IsTempZdfFileEmpty();
  bool DeleteTempZdfFile();
  // The page's thumbnail file, made (exclusively, empty) and remembered on
  // first request; null when it cannot be made.
  const wchar_t* GetThumbnailImageFileName(int page);
  // Negative page: removes every remembered thumbnail and forgets them all
  // (null). Otherwise removes the page's file, keeps its entry and returns
  // its name (null without an entry).
  const wchar_t* DeleteThumbnailImageFile(int page);
  // Removes the file of every remembered thumbnail; the entries stay.
  void ClearAllThumbnailImageFile();
  size_t GetThumbnailEntryCount() const { return m_thumbnails.size(); }

  // ---- large-object tables ------------------------------------------------
  bool AddLargeObjectTable(CPDObjectTable* table);
  unsigned short GetLargeObjectTableCount();
  CPDObjectTable* GetLargeObjectTableAt(unsigned short index);
  CPDObjectTable* GetLargeObjectTableAvailable();
  CPDObjectTable* SetLargeObjectTableAvailable(CPDObjectTable* table);
  CPDObjectTable* NewLargeObjectTableAvailable();
  bool HasLargeObject();
  long GetLargeObjectOffset() const;
  bool IsDocEmbedded() const { return GetLargeObjectOffset() != -1; }
  CPDIDObject* GetLargeObjectByID(unsigned long id, unsigned char* found);
  bool ClearAllLargeObjectTables();
  // Asks the session for the large-object table of a document another
  // participant opened, unless it has one; true when asked.
  bool GetLargeObjectInfo();
  // Publishes the ids of every large-object table (the open one last) of
  // a document this participant opened; true with nothing to publish,
  // false for another participant's document.
  bool SetLargeObjectInfo();
  // Published ids read into new open large-object tables, one a table.
  void GetLargeObjectInfo(const unsigned char* data, unsigned long length);
  // The ids published: per table (the open one last) a u16 count, the u16
  // table id and the u32 object ids; an empty table writes nothing. any
  // tells whether there was a table.
  bool WriteLargeObjectIDs(CPDArchive& ar, bool& any);

  // ---- sharing-object tables ----------------------------------------------
  // The tables made anew from the temporary sharing-object file (their
  // objects stay there); the number of tables.
  unsigned short ResetAllSharingObjectTables();
  bool AddSharingObjectTable(CPDObjectTable* table);
  unsigned short GetSharingObjectTableCount();
  CPDObjectTable* GetSharingObjectTableAt(unsigned short index);
  bool IsSharingObjectTableExisting(CPDObjectTable* table);
  CPDObjectTable* GetObjectTableAvailable();
  CPDObjectTable* SetObjectTableAvailable(CPDObjectTable* table);
  CPDObjectTable* NewObjectTableAvailable();
  bool DumpObjectTableAvailable();
  // Takes the table over when true; the caller keeps it when false.
  bool SetRefSharingObjectTable(CPDObjectTable* table);
  bool SetAllRefSharingObjectTables(CPDArrayBase<void*, 16>* tables);
  bool SetAllSharingObjectTables(CPDArrayBase<void*, 16>* tables);
  // Copies owned by the caller.
  bool GetAllSharingObjectTables(CPDArrayBase<void*, 16>& tables);
  bool GetAllRefSharingObjectTables(CPDArrayBase<void*, 16>& tables, CPDWbPageHeader* header);
  bool GetAllRefSharingObjectTableDataBlocks(CPDArrayBase<CPDDataBlock*, 16>& blocks,
                                             CPDArrayBase<unsigned int, 16>& tableIDs, CPDWbPageHeader* header);
  bool ClearAllSharingObjectTables();

  // ---- data-block items ---------------------------------------------------
  // Takes the item over.
  bool AddSharingObjectTableDataBlockItem(tagPDSharingObjectTableDataBlockItem* item);
  unsigned short GetSharingObjectTableDataBlockItemCount() const;
  tagPDSharingObjectTableDataBlockItem* GetSharingObjectTableDataBlockItemAt(unsigned short i) const;
  tagPDSharingObjectTableDataBlockItem* GetSharingObjectTableDataBlockItem(unsigned short id) const;
  unsigned long GetSharingObjectTableDataBlockItemEntityID(unsigned short id) const;
  bool IsSharingObjectTableDataBlockExist(unsigned short id, unsigned long entity) const;
  bool IsSharingObjectTableDataBlockReady(unsigned short id, unsigned long entity) const;
  bool IsSharingObjectTableDataBlockReady() const;
  bool IsHoldOnCBServer(unsigned short id) const;
  bool IsPageDataBlockExist(long page, unsigned long entity) const;
  bool IsPageDataBlockReady(unsigned long entity) const;
  bool ClearAllSharingObjectTableDataBlockItems();
  bool UpdateSharedDataBlock(unsigned long entity, unsigned long handle);
  // Whether the focus page's content and every sharing-object table its
  // header refers to have arrived (true without a focus page), and whether
  // a shared-data entity carries the focus page or one of those tables.
  bool IsFocusPageReady() const;
  bool BelongToFocusPage(unsigned long entity) const;
  // True when the block is the current page's content or one of the tables
  // its header refers to.
  bool BelongToCurrentPage(unsigned long entity) const;
  // False when the content could not be stored; the page is then not ready.
  bool SavePageContentDataBlock(CPDDataBlock* block, long page);
  long ClearCommSharedData();
  long ClearAllCommSharedData();

  // ---- pages and the temporary page file (pd_document_pages.cc) ----------
  void SetPageCount(unsigned long count);
  // The page in view after loading page n from the page file; an empty page
  // numbered -2 (0xFFFE) when its record has not arrived (its data is then
  // asked for); null past the last page or when the file cannot be opened.
  CPDWbPage* LoadPage(long page, unsigned char thumbnail);
  // Tells the viewer the download percentage of a page just loaded into view.
  void NotifyPageDownload(CPDWbPage& page);
  // Message 1017 to the viewer: the document, the page and its percentage.
  void TellViewerPageDownload(long page, uint32_t percent);
  CPDWbPage* GetPage(unsigned short page, unsigned char thumbnail);
  // Quick-start requests by control id to the groups of a page; false
  // without the page.
  bool QsSetProperty(unsigned short page, const wchar_t* name, PDQsOption option, void* value);
  bool QsGetProperty(unsigned short page, const wchar_t* name, PDQsOption option, void* out);
  // Stores the quick-start frame; true only when it changed.
  bool QsSetFrameSize(const tagPDRect* rect);
  tagPDRect GetQsFrameSize() const { return m_rcQsFrame; }
  // Reads a page into a page object of the caller's; the current page stays.
  bool GetNewPage(unsigned short page, CPDWbPage* into);
  // Owned by the caller; null without a record.
  CPDWbPageHeader* LoadPageHeader(long page);
  CPDDataBlock* GetPageContentDataBlock(long page);
  CPDWbPage* NewPage();
  // Appends the importing page, when modified, to the page file.
  bool SaveImportingPage();
  CPDWbPage* GetFocusPage();
  tagPDRect GetFocusPageRect();
  bool SetPageRotationDegreeByPageID(unsigned short page, unsigned short degree);
  bool SetDestSlideStatus(long page, unsigned long status);
  const std::vector<uint32_t>& GetShownPages() const { return m_shownPages; }
  unsigned long GetShownPageCount() const { return m_dwShownCount; }
  unsigned long GetHiddenPageCount() const { return m_dwHiddenCount; }
  bool AddPageTitle(long page, const wchar_t* title);
  const wchar_t* GetPageTitle(int page) const;
  // Takes the page over; a page already held is not added twice.
  bool AddAnnotationPage(CPDAnnotationPage* page);
  unsigned short GetAnnotationPageCount() const { return static_cast<unsigned short>(m_annotationPages.size()); }
  CPDAnnotationPage* GetAnnotationPageAt(unsigned short index) const;
  CPDAnnotationPage* GetAnnotationPage(long page) const;
  CPDAnnotationPage* GetCurrentAnnotationPage();
  void ClearAllAnnotationPages();
  // The last page object taken out of view, kept until the next one is.
  CPDWbPage* GetRetiredPage() const { return m_pRetiredPage; }

  // ---- the stored document file (pd_document_file.cc) ---------------------
  // Writes a temporary file beside the path and renames it over the path
  // only when every section was written.
  bool Save(const wchar_t* path, unsigned char flags, const wchar_t* second);
  bool SaveAsOriginal(const wchar_t* path);
  bool SaveAs(const wchar_t*) { return false; }
  // What the session view's ResetDoc asks of its shared document: nothing
  // of a stored document is reset (command 10142 clears its pointers).
  virtual void ResetDoc() {}
  // Taking another document over, opening a temporary file's bytes as a
  // document and opening a file as the information document: nothing to do
  // here; each answers true.
  bool StealDocment(const unsigned char*, unsigned long, const wchar_t*, const wchar_t*) { return true; }
  bool OpenTempFileAsDoc(const unsigned char*, unsigned long, const wchar_t*, const wchar_t*) { return true; }
  bool OpenFileAsInfoDoc(const unsigned char*, unsigned long, const wchar_t*, const wchar_t*) { return true; }
  // Refuses a file whose signature, version or sizes are wrong, or whose
  // chains leave the file or turn back; the document is then empty.
  bool Load(const wchar_t* path);
  // A stored document (".hmf"), its pages announced one by one with the
  // viewer's progress (false when the viewer deletes the document or leaves
  // the meeting meanwhile); a picture or PDF file is imported by the viewer.
  bool OpenFile(const wchar_t* path);
  // Whether the stored file holds embedded objects, as its header says when
  // it can be relied on (version 12 or more, or checked); an older unchecked
  // file has its pages loaded into the page file and answers false, as does
  // a file that cannot be read. The document's path name becomes path.
  bool HasHMFEmbeddedObject(const wchar_t* path);
  // Command 10101: the document starts anew. Page positions 0, the focus
  // page last reported ready forgotten, the views told with 10013 (while
  // recording the page view last, set aside or not), an agenda document
  // announced by the session view, the path name cleared.
  void NewDocument(unsigned long docId);
  // How saving asks a large object (type 191) its large-object type; set
  // by the large-object library when it registers its class. Without it no
  // large object is kept in the stored file.
  using LargeObjectTypeQuery = unsigned char (*)(const CPDIDObject*);
  static void SetLargeObjectTypeQuery(LargeObjectTypeQuery query) { s_largeObjectType = query; }
  using CPDDoc::OpenFile;

  // ---- objects by id ------------------------------------------------------
  CPDIDObject* IsSharingObjectCached(unsigned long id, long& offset);
  CPDIDObject* IsSharingObjectSaved(unsigned long id);
  CPDIDObject* ReadSharingObject(unsigned long id, long offset);
  bool SetSharingObject(unsigned long id, CPDIDObject* object);
  CPDIDObject* GetSharingObjectByID(unsigned long id);
  bool MergeFontForConvert();
  // The ids of the font records of every table in the sharing-object file.
  void CollectStoredFontIDs(std::vector<unsigned long>& ids);
  // Adds to the page's header the sharing tables (open and stored) that
  // hold a font the page shows one of the glyph codes of: the open one at
  // its first such font, each stored one at its first. False when the
  // sharing-object file cannot be opened.
  bool SetRefObjectTablesOfFont(const CPDArrayBase<unsigned short, 16>& codes, CPDWbPage* page);
  // Merges the font object into the runtime font set once; true.
  bool MergeFontByID(unsigned long id);
  const std::vector<uint32_t>& GetMergedFontIDs() const { return m_mergedFonts; }

 private:
  // The focus page when it is the page object held, without loading it.
  CPDWbPage* HeldFocusPage();
  // page is the page object of page number p (or null).
  bool ApplyPendingAnimContext(uint32_t p, CPDWbPage* page);
  CPDView* FindViewOfType(int type) const;
  bool SetAllSlides(unsigned long slideCount, uint32_t status);
  CDvSessionCtrlContext m_oSessionCtrl;
  long m_nFit = 0;
  bool PopFrom(CPDStack<tagPDObjStackItem*, 10>& stack, tagPDObjAction& action, int& page,
               std::unique_ptr<CPDIDObject>& object);
  tagPDObjStackItem* MakeStackItem(tagPDObjAction action, int page, CPDIDObject* object);
  // Applies the newest entry of one stack, pushing its reverse on the other.
  void ApplyStackEntry(bool undo);
  void SendAnimationEvent(const tagPDAnimationEventPDU& record);
  // Page numbers below the page count that have an offset item, ascending.
  std::vector<unsigned long> KnownPages() const;
  static inline StackItemAllocator s_allocStackItem = nullptr;
  std::vector<std::unique_ptr<tagPDAnimatingItem>> m_animItems;
  tagPDAnimatingItem m_savedAnimStatus{};
  std::vector<tagPDAnimatingStatus> m_animStatus;
  std::vector<std::unique_ptr<CPDAnimContext>> m_animContexts;
  std::vector<uint32_t> m_pendingAnimPages;
  std::optional<uint32_t> m_nextAnimEventTick;
  std::optional<uint32_t> m_receivedAnimEventTick;
  std::vector<std::unique_ptr<tagPDInfoTextItem>> m_infoItems;
  uint8_t m_bAnimSync = 0;
  struct ThumbnailEntry {
    std::wstring name;
    int page;
  };
  // A table of the sharing-object file whose start is known.
  struct ChainEntry {
    long offset;
    uint16_t id;
  };

  bool OpenSharingFile(CPDFileArchive& file, unsigned long openMode);
  // Appends a table whole at the end of the sharing-object file, links the
  // previous last table to it and stores it.
  bool AppendSharingTable(CPDObjectTable* table);
  // Learns the chain forward from its last known table, at most as far as
  // there are stored tables; false when it is damaged or ends.
  bool ExtendChain(CPDArchive& ar);
  // Start of the stored table with an id; -1 when the file does not hold it.
  long ChainOffsetOf(CPDArchive& ar, unsigned short id);
  // Whole copies of the stored tables (those the header refers to, or all).
  bool CopyStoredTables(CPDArrayBase<void*, 16>& tables, const CPDWbPageHeader* header);
  // A whole copy of the table at an offset; null when it cannot be read.
  CPDObjectTable* ReadTableCopyAt(CPDArchive& ar, long offset);
  // Appends a record written by write (given the file and the record's
  // offset) at the end of the page file, links the previous last record to
  // it and records it as the page's; caller names the operation in traces.
  bool AppendPageRecord(long page, const wchar_t* caller, const std::function<bool(CPDArchive&, long)>& write);
  // Offset of the page file's last record, walking forward only; -1 when
  // the chain is damaged.
  long LastPageRecordOffset(CPDArchive& ar);

  struct PageTitle {
    std::wstring title;
    uint16_t page;
  };
  bool OpenPageFile(CPDFileArchive& file);
  // The empty document a failed load leaves.
  void ResetLoadedContent();
  // Saves the importing page, then opens the page file; none: it holds no
  // page (true, nothing opened).
  bool OpenPagesToSave(CPDFileArchive& file, bool& none);
  bool SaveAllPagesData(CPDArchive& ar, bool& wrote);
  bool SaveAllShareObjectsData(CPDArchive& ar, bool& wrote);
  bool SaveAllNAVEmbeddedLargeObjectData(CPDArchive& ar, bool& wrote);
  // Every large-object table and then the open one, the last marked so;
  // saving keeps only the embedded kind (above) and does not use it.
  bool SaveAllLargeObjectsData(CPDArchive& ar);
  bool SaveAnnotationPages(CPDArchive& ar, long pageTable, const std::vector<long>* offsets, unsigned char mode,
                           bool& wrote);
  bool SaveAllPageByEaly(CPDArchive& ar, std::vector<long>& offsets, bool& wrote);
  bool SaveAllShareObjectsByEarly(CPDArchive& ar, bool& wrote);
  bool WriteStoredFile(const wchar_t* path, bool early);
  bool LoadSections(CPDArchive& ar, long fileSize);
  // The whole file ("Open File Error!" to the debug lines when it cannot be
  // opened); a sound header of it, or null.
  static bool ReadStoredFile(const wchar_t* path, std::vector<unsigned char>& bytes);
  std::unique_ptr<CPDDocumentHeader> ReadStoredHeader(CPDArchive& ar, long fileSize);
  bool LoadAllPagesData(CPDArchive& ar, long fileSize);
  bool LoadAllShareObjectsData(CPDArchive& ar, long fileSize);
  bool LoadAllLargeObjectsData(CPDArchive& ar, long fileSize);
  bool LoadAnnotationPages(CPDArchive& ar, long fileSize);

  struct LoadedAnnotation {
    uint16_t page;
    long offset;
  };
  static inline LargeObjectTypeQuery s_largeObjectType = nullptr;
  std::vector<PageTitle> m_titles;
  // Annotation records named by the page headers of the file being loaded.
  std::vector<LoadedAnnotation> m_loadedAnnotations;
  std::vector<CPDAnnotationPage*> m_annotationPages;
  std::vector<uint32_t> m_shownPages;
  uint32_t m_dwShownCount = 0;
  uint32_t m_dwHiddenCount = 0;
  CPDWbPage* m_pRetiredPage = nullptr;
  uint8_t m_bFromSwitch = 0;
  int32_t m_nCurrentPagePos = -1;
  int32_t m_nFocusPagePos = -1;
  uint8_t m_bImporting = 0;
  unsigned long m_nUnreadObjects = 0;
  int32_t m_nSynchronize = 1;
  CDvZoomContext m_oZoom;
  int32_t m_nAppType = 2;
  CPDWbPage* m_pInfoPage = nullptr;
  CPDDocumentHeader* m_pHeader = nullptr;
  uint32_t m_dwJobID = 0;
  CPDWbPage* m_pCurrentPage = nullptr;
  CPDWbPage* m_pImportingPage = nullptr;
  CPDWbPage* m_pWorkingPage = nullptr;  // not owned
  std::vector<tagPDPageOffsetItem*> m_pageItems;
  std::vector<CPDObjectTable*> m_largeTables;
  CPDObjectTable* m_pOpenLargeTable = nullptr;
  std::vector<CPDObjectTable*> m_sharingTables;
  std::vector<tagPDSharingObjectTableDataBlockItem*> m_blockItems;
  CPDObjectTable* m_pOpenSharingTable = nullptr;
  std::wstring m_strSharingFile;
  uint8_t m_bSyncFlag = 0;
  uint8_t m_bOpenedByMe = 1;
  int32_t m_nLastFocusPage = -1;
  std::vector<ThumbnailEntry> m_thumbnails;
  std::wstring m_strPageFile;
  // Offset of the page file's last record (-1: empty or unknown).
  long m_lLastPageRecord = -1;
  // The sharing-object file's tables in file order, as far as known.
  std::vector<ChainEntry> m_chain;
  CPDStack<tagPDObjStackItem*, 10> m_oUndo;
  CPDStack<tagPDObjStackItem*, 10> m_oRedo;
  std::unique_ptr<CFFSpace> m_pFFSpace;
  CPDRuntimeFont m_oRuntimeFont;
  std::vector<uint32_t> m_mergedFonts;
  long m_nRosterState = 0;
  int32_t m_nThumbnailState = 0;
  uint8_t m_bSlideName = 0;
  uint32_t m_dwTriggerType = 0;
  uint8_t m_bInClearCourse = 0;
  uint8_t m_bOpenedByPanelist = 0;
  uint32_t m_dwCourseMaterial = 0;
  uint8_t m_bPreDownload = 0;
  uint32_t m_dwRecordFlags = 33;
  uint8_t m_bPresentationSettings = 1;
  int32_t m_nLastViewedSlide = 0;
  std::vector<uint32_t> m_slideStatus;
  CPDZoomContext m_oCurrentPageZoom;
  CPDZoomContext m_oFocusPageZoom;
  uint32_t m_dwNextSharingTableID = 0;
  PDUTF16String m_strOriginalFileName;
  // Format versions when no header is held.
  unsigned char m_byVersion = 14;
  unsigned char m_byOriginalVersion = 0;
  tagPDRect m_rcQsFrame{};
};
