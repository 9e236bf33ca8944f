// The viewer application object: one per module. It owns the three
// built-in documents (information 0x10000, application sharing 0x20000,
// quick start 0xFFE0000 while shared) and the list of shared documents,
// decides which document is active, owns the page view, the thumbnail view
// and the conference data view, routes commands, and is what recorded
// playback sees as IQVXDocView. Every request to the user interface leaves
// through one stored callback. Main thread only; nothing is locked.
//
// What text drawing reads of the active document (its original type,
// versions and the document itself) is kept process-wide, so that drawing
// code without a viewer can still be given a document to draw for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/pd_comm_standins.h"
#include "documentshare/HMF-SDK/HMFRuntime/pd_node_base.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/qvx2_player/doc_share/qvx_doc_view.h"
#include "documentshare/zpdf/pdcore/pd_object.h"
#include "platform/base/run_loop.h"

// The current page of the active document: size in twips, turn in degrees.
struct DvCurrentPageInfo {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t degree = 0;
};

class CPDDoc;
class CPDDocument;
class CPDDocumentHeader;
class CDvRemoteView;
class CDvWbSortView;
class CDvWbView;
class IQVXPlaySink;

class CDvApp : public CPDObject, public CPDNodeBase, public IQVXDocView {
 public:
  CDvApp();
  ~CDvApp() override;
  CDvApp(const CDvApp&) = delete;
  CDvApp& operator=(const CDvApp&) = delete;

  // What text drawing reads of the active document.
  struct ActiveDoc {
    bool present = false;
    int originalVersion = 0;  // 100 and more: documents of the newer presentation format
    int headerVersion = 0;    // 9 and below: advances written by older writers
    CPDDoc* document = nullptr;  // the document shown, with its font space
  };

  static const std::wstring& GetActiveDocOriginalType() { return ActiveType(); }
  static void SetActiveDocOriginalType(std::wstring type) { ActiveType() = std::move(type); }
  static const ActiveDoc& GetActiveDoc() { return Active(); }
  static void SetActiveDoc(ActiveDoc doc) { Active() = doc; }
  // Makes the document active, with the page view's drawing held while it
  // changes; a disabled document is refused silently.
  void SetActiveDoc(CPDDoc* doc);
  // The cursors asked for, by id, in order.
  void SetCursor(int cursor) { Cursors().push_back(cursor); }
  static std::vector<int>& Cursors() {
    static std::vector<int> cursors;
    return cursors;
  }
  // Back to no active document (for tests).
  static void Reset() {
    ActiveType().clear();
    Active() = ActiveDoc{};
    Cursors().clear();
  }

  // The shared documents, in tab order. A document the viewer made
  // (CreateDocument) is owned by it; one added from outside stays the
  // caller's. A title kept for the document before it came takes effect
  // now. 0 for null or a document already listed.
  int AddDocument(CPDDocument* doc);
  // Applies and drops the first kept title for the document.
  void RenameTabtitlefromStack(CPDDocument& doc);
  // Out of the list (not deleted); no longer active.
  void RemoveDocument(CPDDocument* doc);
  unsigned short GetDocumentCount() const { return static_cast<unsigned short>(m_documents.size()); }
  CPDDocument* GetDocumentAt(unsigned short index) const {
    return index < m_documents.size() ? m_documents[index] : nullptr;
  }
  // The information, application-sharing and quick-start documents, then
  // the list in order: the first with that id; null when none.
  CPDDocument* GetDocByDocID(unsigned long docId) const;
  // The same search over the list only.
  CPDDocument* GetDocumentFromDocID(unsigned long docId) const;

  // The text of a document's entry in the document list (its tab title).
  std::wstring GetItemTextByData(unsigned long docId) const;
  // Whether a panelist opened the document (0: no).
  virtual int IsOpenByPanelist(unsigned long /*docId*/) const { return 0; }
  // A command for the page view's command chain, and a report of the zoom
  // and synchronisation state to the user interface.
  virtual void OnWbViewCommand(int /*command*/, unsigned long /*value*/) {}
  virtual void NotifyUIZoomState() {}
  // Whether the local user is the presenter.
  bool IsPresenter() const { return m_bPresenter; }
  void SetPresenter(bool on) { m_bPresenter = on; }

  virtual bool HasActiveDoc() const { return false; }
  // False when there is no active document, current page or page header.
  virtual bool GetCurrentPageInfo(DvCurrentPageInfo& info) const {
    (void)info;
    return false;
  }
  // The page view's rectangle in pixels (6002); without a callback the
  // page view's own client rectangle, so that a headless host can draw.
  virtual bool GetWbViewRect(Rect& rect) const;

  // The thumbnail canvas: whether it shows (6027, false without an
  // answer), its rectangle (6011, left as it was), and the drawing focus on
  // it (refused by default).
  virtual bool IsSortVisible() const;
  virtual bool GetWbSortViewRect(Rect& rect) const;
  virtual bool WbSortViewLockFocus() { return false; }
  virtual void WbSortViewUnLockFocus() {}

  // ---- documents the session opens, switches and closes ----------------------------
  // Stand-ins: a document made here belongs to the application; the calls
  // that change what is shown are noted, in order, as "Name id".
  CDvAppContext& GetAppContext() { return m_oContext; }
  bool GetPresenter() const { return m_bPresenter; }
  // A new document of the context's application type, listed; the active
  // one when makeActive. Null when none can be made.
  virtual CPDDocument* CreateDocument(unsigned char openedByPanelist, bool makeActive);
  // The document to show once it arrives (0: none).
  unsigned long GetOpenActiveDocID() const { return m_dwOpenActiveDocID; }
  void SetOpenActiveDocID(unsigned long id) { m_dwOpenActiveDocID = id; }
  // Opens a file received before the meeting under docId when its header
  // matches; false when there is none.
  virtual bool OpenCourseMaterialFile(unsigned long /*docId*/, CPDDocumentHeader& /*header*/) {
    return false;
  }
  virtual void RenameTabItem(unsigned long docId, const wchar_t* text, int flag);
  virtual void RenameTabtitlefromStack(CPDDocument* /*doc*/) {}
  // Closes the document (id 0: the active one); 0 for an unknown id and
  // for the information and application-sharing documents, 1 when closed.
  virtual int ClearCurrentDocument(unsigned long docId, int notifySession);
  virtual bool IsRovanta() const { return m_bRovanta; }
  void SetRovanta(bool on) { m_bRovanta = on; }
  // Tells the user interface that a document or page changed; the record
  // starts with the document id.
  // UI message 1017 with the conference data view's node id and the
  // record (u32 document id, u16 focus page position, u32 percentage).
  virtual void NotifyChangeDocPage(int kind, const void* record);
  virtual void SetCurrentDocumentByDocID(unsigned long docId);
  virtual void SwitchDocument(unsigned long docId, int flag);
  virtual void ResetComboxContent() { m_calls.push_back("ResetComboxContent"); }
  // Shown states and roles the received documents ask about.
  bool GetAgendaState() const { return m_bAgenda; }
  void SetAgendaState(bool on) { m_bAgenda = on; }
  bool IsDocUploadIndicator() const { return m_bOnline; }
  void SetDocUploadIndicator(bool on) { m_bOnline = on; }
  bool IsPractiveSession() const { return m_bPractice; }
  void SetPractiveSession(bool on) { m_bPractice = on; }
  bool IsPanelist() const { return m_bPanelist; }
  void SetPanelist(bool on) { m_bPanelist = on; }
  // A document being opened (status not 0) and the one being imported.
  int GetOpeningDocStatus() const { return m_nOpening; }
  void SetOpeningDocStatus(int status) { m_nOpening = status; }
  CPDDocument* GetImportingDoc() const { return m_pImporting; }
  void SetImportingDoc(CPDDocument* doc) { m_pImporting = doc; }
  int GetDeleteDocStatus() const { return m_nDeletePending; }
  void SetDeleteDocStatus(int status) { m_nDeletePending = status; }
  // Automatic advance: its dialog (null when none), its type and the
  // document whose pages advance.
  struct CPDAdvancePageDlg {
    int attendeeAdvance = 0;
    int GetAttendeeAdvance() const { return attendeeAdvance; }
    void SetAttendeeAdvance(int on) { attendeeAdvance = on; }
  };
  CPDAdvancePageDlg* GetAdvancePageDlg() { return m_pAdvanceDlg; }
  void SetAdvancePageDlg(CPDAdvancePageDlg* dlg) { m_pAdvanceDlg = dlg; }
  int GetAdvanceType() const { return m_nAdvanceType; }
  void SetAdvanceType(int type) { m_nAdvanceType = type; }
  CPDDoc* GetAdvanceDoc() const { return m_pAdvanceDoc; }
  void SetAdvanceDoc(CPDDoc* doc) { m_pAdvanceDoc = doc; }
  void SetAdvanceDocByID(unsigned long docId);
  // Whether the document is one of the open documents.
  bool IsDoc(const CPDDoc* doc) const { return doc != nullptr && GetDocumentPosition(doc) >= 0; }
  virtual void StartAutoAnimation(CPDDocument* doc, int from, int restart);
  // A command through the page view's command chain, whose last link is
  // HandleCommand; HandleCommand answers 1 for every command.
  int OnCommand(int command, unsigned long value) override;
  int HandleCommand(int command, unsigned long value) override;
  // The information and quick-start documents, a document's place in the
  // list (-1 when not listed), and the viewer's own states.
  virtual bool IsInfoDoc(const CPDDoc* doc) const;
  virtual bool IsQsDoc(const CPDDoc* doc) const;
  int GetDocumentPosition(const CPDDoc* doc) const;
  bool IsProspect() const { return m_bProspect; }
  void SetProspect(bool on) { m_bProspect = on; }
  bool IsFullScreen() const { return m_bFullScreen; }
  void SetFullScreen(bool on) { m_bFullScreen = on; }
  // A document every client received as a file before the meeting.
  virtual bool IsPreDownloadDoc(unsigned long /*docId*/) const { return false; }
  // What the members that are still stand-ins were asked, as "Name id".
  const std::vector<std::string>& GetCalls() const { return m_calls; }
  void ClearCalls() { m_calls.clear(); }
  // A message for the user interface: an internal code (mapped to its
  // message id as the module's global sender maps it) or a message id, two
  // values and the data pointer, through the module-to-UI callback. The
  // result word the UI set, 0 without a callback.
  virtual int SendUiMessage(int code, long value1, long value2, void* data);
  // ---- what the page view asks of the viewer application -----------------
  // Each is a UI message or a viewer state; the stand-in answers "nothing".
  virtual CDvWbView* GetWbView() const { return m_pWbView.get(); }
  virtual bool IsSupportShareContentCentered() const { return false; }
  // The document being imported (0: none).
  virtual unsigned long GetCurrentImportingDocID() const { return 0; }
  // 6004: the canvas frame; 6007: scroll the canvas to a point (pixels).
  virtual void SetWbCanvasFrame(const Rect& frame);
  virtual void WbViewScrollPointTo(int16_t v, int16_t h);
  // 6001 and 6013: refresh the page view and the thumbnail view (through
  // the callback when there is one).
  virtual void SetFocusToTativeFrame();
  // 6005: the canvas size in pixels; false (and 0 x 0) without a callback.
  virtual bool GetWbCanvasFrameSize(int& width, int& height) const;
  // 1012: the zoom in percent.
  virtual void NotifyUIZoomChange(int /*percent*/) {}
  // 6017: show the laser pointer at a view point; (-1, -1) hides it.
  virtual void DrawLaserPointer(int x, int y);
  // Whether document snapshots go to the service; SendPDSnapshot takes the
  // image handle (0: an empty snapshot) and releases it.
  virtual bool ShouldSendSnapshot() const { return false; }
  virtual void SendPDSnapshot(unsigned long image);
  // 2 is the laser pointer.
  virtual int GetCurrentToolType() const { return 0; }
  virtual CDvRemoteView* GetRemoteView() const { return m_pRemoteView.get(); }
  virtual void ResetTextTool() {}
  virtual void SetSynchronizeFlag(int flag) { m_bSynchronize = flag != 0; }
  // With the synchronise flag set: clears it and tells the active
  // document's views 10300 with the id; 0 when the flag was clear.
  virtual int SyncDocument(unsigned long docId);
  // The fit mode of the application context.
  virtual void SetAppFitToWindow(int fit) { m_oContext.SetFitToWindow(fit); }
  virtual void UpdateUICtrl(unsigned long /*flags*/) {}
  // 1601: non-zero when every participant may share; false without one.
  virtual bool GetAnyoneCanShareFlag() const;
  // The session-control masks of the presenter and the attendees.
  virtual unsigned long GetPresenterSessionMask() const { return 0; }
  virtual unsigned long GetAttendeeSessionMask() const { return 0; }
  virtual void PlaySystemBeep() {}
  // The local user's node name.
  virtual std::wstring GetNodeName() const { return m_strNodeName; }
  void SetNodeName(std::wstring name) { m_strNodeName = std::move(name); }

  // ---- what the module facade drives ------------------------------------
  // The module-to-UI callback: (message id, value 1, value 2, pointer 1,
  // pointer 2, result pointer, pointer 3). Ids 6001-6095 ask the module's
  // own views and panels; lower ids go on to the host. Stored as one
  // callable so a test can record; empty means none.
  using Callback = void (*)(unsigned int, long, long, void*, void*, void*, void*);
  using UiCallback = std::function<void(unsigned int, long, long, void*, void*, void*, void*)>;
  void SetCallback(Callback callback) {
    m_fnCallback = callback != nullptr ? UiCallback(callback) : UiCallback();
  }
  void SetCallback(UiCallback callback) { m_fnCallback = std::move(callback); }
  bool HasCallback() const { return static_cast<bool>(m_fnCallback); }
  // One call of the callback with every slot given; false without one.
  bool CallUi(unsigned int id, long value1, long value2, void* p1, void* p2, void* result, void* p3) const;
  // The views are made with the viewer; kept for the facade's start-up.
  void CreateViews() {}
  CDvWbSortView* GetSortView() const { return m_pSortView.get(); }
  void SetHost(bool on) { m_bHost = on; }
  bool GetHost() const { return m_bHost; }
  void SetMeetingType(int type) { m_oContext.SetMeetingType(type); }
  int GetMeetingType() const { return m_oContext.GetMeetingType(); }
  // Binds recorded playback: the sink (an IQVXPlaySink, not owned) is kept,
  // the conference data view goes into playing mode, the context takes
  // presenter 0 and online work mode 1, and the sink is given this viewer.
  // False for a null sink, and nothing changes then.
  bool QVX2_Initialize(void* playSink);
  IQVXPlaySink* GetPlaySink() const { return m_pPlaySink; }
  // Input of the page canvas, as page-view messages: 1 when handled.
  int OnWbViewKeyDown(unsigned short key);
  int OnWbViewMouseDown(int x, int y, unsigned int modifiers);
  int OnWbViewMouseUp(int x, int y, unsigned int modifiers);
  int OnWbViewMouseMoved(int x, int y);
  int OnWbViewOnTimer();
  // Turns the active document's current page by 90 degrees (1 clockwise,
  // 0 the other way) with an undo record; 0 when refused (no document or
  // page, the information or quick-start document, a presentation).
  int SetDocumentRotate(int clockwise);
  // The same from the current page's turn, stored for page; no undo record.
  int RotatePage(int page, int clockwise);
  // The turn of the active document's current page; 0 without one.
  int GetDocRotationDegree();
  // Tag values by type and name.
  void SetTagValue(unsigned int type, const std::wstring& name, const std::wstring& value);
  // Writes at most size characters, always terminated (size 0 writes
  // nothing); the stored value's length.
  unsigned long GetTagValue(unsigned int type, const std::wstring& name, wchar_t* out, size_t size) const;
  void ClearTagValueList() { m_tags.clear(); }

  // ---- viewer object: built-in documents, context, command sets, timer ----
  static constexpr unsigned long kInfoDocID = 0x10000;
  static constexpr unsigned long kASDocID = 0x20000;
  static constexpr unsigned long kQsDocID = 0xFFE0000;
  // Answers 1 and does nothing else.
  int Initialize() { return 1; }
  // Forgets the process-wide viewer pointer (and with it the page view's
  // back pointer).
  void Uninitialize();
  CPDDocument* GetInfoDoc() const { return m_pInfoDoc.get(); }
  CPDDocument* GetASDoc() const { return m_pASDoc.get(); }
  CPDDocument* GetQsDoc() const { return m_pQsDoc.get(); }
  // The active document: the one shown in the views; null when none.
  CPDDoc* GetActiveDocument() const { return Active().document; }
  // Sets the context's application type and fit mode for a command set
  // (1 to 5) and tells the active document's views (10034); other values
  // change nothing.
  void SetCurrentCmdSet(int set);
  // The repeating 0.1 s timer that drains the posted messages; once.
  void StartHandleMessageTimer();
  void StopHandleMessageTimer();
  bool IsHandleMessageTimerActive() const { return m_oMessageTimer.IsActive(); }
  bool GetSynchronizeFlag() const { return m_bSynchronize; }
  // Node of the embedded-object tree; the viewer's own resize.
  void OnSize() override;
  // Asks the UI (6043) for the localised text of a key such as "Info";
  // title is changed only when the UI answers 1. -1 without a callback.
  int GetLocalizedTabTitle(std::wstring& title, const char* key) const;

  // ---- recorded playback (IQVXDocView) ------------------------------------
  bool QVX_OnInitArm(IArmNodeController* engine) override;
  int QVX_OnDataIndication(unsigned short priority, unsigned char* bytes, unsigned long length,
                           unsigned long sender) override;
  bool QVX_IsDocExist(unsigned long docId) override;
  bool QVX_IsPageExist(unsigned long docId, int page) override;
  bool QVX_IsPageReady(unsigned long docId, int page) override;
  bool QVX_IsHMFObjectExist(unsigned long docId, unsigned long pageId, unsigned long objectId) override;
  bool QVX_SwitchDocument(unsigned long docId, unsigned char flag) override;
  bool QVX_ChangeCurrentPage(unsigned long docId, int page, unsigned char flag) override;
  unsigned long QVX_GetActiveDocID() override;
  int QVX_GetCurrentPagePos(unsigned long docId) override;
  bool QVX_ClearAllAnimatingItems(unsigned long docId, int page) override;
  bool QVX_ClearAllAnnotations(unsigned long docId, int page) override;
  bool QVX_ClearAllDocuments() override;
  bool QVX_CloseDocument(unsigned long docId) override;
  bool QVX_SetZoom(unsigned long docId, int fitMode) override;
  void* QVX_GetNodeByPath(void* path) override;
  int QVX_GetActivePageID(unsigned long docId) override;
  int QVX_EnableQuickStar(unsigned char enable) override;
  // Re-issues a recorded page PDU (type 3) with another parameter into
  // out; 0 and nothing written when the recorded bytes do not read as a
  // page PDU, 1 otherwise (other types write nothing).
  int QVX_GenPDU(CPDMemArchive& out, unsigned char* bytes, unsigned long length, unsigned short* param,
                 unsigned long type) override;
  int QvxConfigure(unsigned long a, unsigned long b, long c, long d, unsigned long e, wchar_t* text);
  int QvxDoCommand(unsigned long status, unsigned long a, unsigned long b);

  // ---- documents and switching --------------------------------------------
  // Makes the document current: views bound, active, redrawn, the page
  // change sent.
  void SetCurrentDocument(CPDDoc* doc);
  // Every list document deleted; the built-in documents stay. 1.
  int ClearAllDocuments();
  // The active document's id, 0 when none.
  unsigned long GetCurrentDocID() const;
  bool IsInfoDoc() const { return IsInfoDoc(GetActiveDocument()); }
  // The page view, the thumbnail view and the conference data view take
  // the document as their master document.
  void BindViews(CPDDoc* doc);
  // The tab the UI shows at index (from 0): the information document, the
  // quick-start document when shared, then the list. Online work mode only.
  int SetCurrentTab(long tab);
  // By print job: the information and sharing documents, then the list.
  CPDDocument* GetDocByJobID(unsigned long job) const;
  void ResetJobID(unsigned long job);
  // What the animation engine asks: a step or page of the document's view
  // (page -1: the next step), the previous and the next page. 0 for null.
  int AsyncSwitchPage(CPDDocument* doc, long page);
  int AsyncPreviousPage(CPDDocument* doc);
  int AsyncNextPage(CPDDocument* doc);
  void AsyncSwitchDoc() {}
  void AsyncEndShow() {}
  // A whiteboard document with one page, shared and shown.
  void ShareWhiteBoard();
  // A page after the last of the active document; a whiteboard when a
  // built-in document or none is shown.
  void NewBlankPage();

  // ---- view geometry, zoom and UI callback --------------------------------
  // Zoom for the UI's zoom control: 1 or 2 for a fit mode, 10000 for a
  // 1 x 1 page, else the process-wide zoom x 10000; 0 without a document.
  long GetZoomFactor();
  long GetRealZoomFactor() const;
  // zoom 1 or 2 selects that fit mode, any other value is ten-thousandths.
  void SetZoom(int, int zoom);
  void SetFit(long fit);
  long GetCurDocPageZoomFactor();
  void ZoomCurDocPage(long percent);
  // mode 0: normal, any other value full screen.
  void SelectViewMode(long docId, int mode, long);
  void SynchronizeDisplays();
  void SyncViewport(long page);
  void SelectSlide(int, int page);
  void NewPage() { HandleCommand(10102, 0); }
  void OnWbViewScrollAdjust(int x, int y);
  int GetDocPageCount();
  int GetDocCurrentPage();
  void SwitchToDocPage(int pos);
  int GetDocAppType(int docId);
  long GetPageCount(int docId);
  bool GetDocCurrentPageIsHMFObjectPage(int docId);
  int SetComboxPos(int pos) { return pos; }
  void OnIdle() {}
  // UI wrappers, one message each; without a callback the preset stands.
  long GetValidWbHWnd() const;
  bool IsSupportHMF() const;
  bool isSupportSVS() const;
  void ResetCurrentTool() const;
  void RestoreCurrentTool() const;
  void PDSortViewRefresh() const;
  int ShowWarningWindow(const void* text) const;
  int ShowWarningWindowforSave(const void* text) const;
  void ShowAlertforSave(const void* text) const;
  int DefaultReplaceFile(const void* text) const;

 protected:
  // For test doubles of the members that are still stand-ins.
  void NoteCall(std::string call) { m_calls.push_back(std::move(call)); }

 private:
  void OnHandleMessageTimer();
  bool IsSpecialDoc(const CPDDoc* doc) const;
  bool IsOwnDoc(const CPDDoc* doc) const;
  void SendRotationStatus();
  void SendPageChange();
  void NotifyPageAdded(CPDDocument& doc);
  void AttachViews(CPDDoc* doc);
  void UnbindFrom(CPDDoc* doc);

 public:

 private:
  std::vector<CPDDocument*> m_documents;
  bool m_bPresenter = false;
  CDvAppContext m_oContext;
  std::vector<std::unique_ptr<CPDDocument>> m_owned;
  std::vector<std::string> m_calls;
  unsigned long m_dwOpenActiveDocID = 0;
  bool m_bRovanta = false;
  bool m_bAgenda = false;
  bool m_bOnline = false;
  bool m_bPractice = false;
  bool m_bPanelist = false;
  int m_nOpening = 0;
  CPDDocument* m_pImporting = nullptr;
  int m_nDeletePending = 0;
  CPDAdvancePageDlg* m_pAdvanceDlg = nullptr;
  int m_nAdvanceType = 0;
  CPDDoc* m_pAdvanceDoc = nullptr;
  bool m_bProspect = false;
  bool m_bFullScreen = false;
  bool m_bHost = false;
  std::wstring m_strNodeName;
  struct Tag {
    unsigned int type;
    std::wstring name, value;
  };
  std::vector<Tag> m_tags;
  std::unique_ptr<CDvRemoteView> m_pRemoteView;
  std::unique_ptr<CDvWbView> m_pWbView;
  std::unique_ptr<CDvWbSortView> m_pSortView;

  // ---- viewer object data ----
  std::unique_ptr<CPDDocument> m_pQsDoc;
  std::unique_ptr<CPDDocument> m_pInfoDoc;
  std::unique_ptr<CPDDocument> m_pASDoc;
  std::vector<std::unique_ptr<CPDDocument>> m_retiredQsDocs;
  IQVXPlaySink* m_pPlaySink = nullptr;
  UiCallback m_fnCallback;
  bool m_bSynchronize = false;
  platform::ScopedTimer m_oMessageTimer;

  static std::wstring& ActiveType() {
    static std::wstring type;
    return type;
  }
  static ActiveDoc& Active() {
    static ActiveDoc doc;
    return doc;
  }
};
