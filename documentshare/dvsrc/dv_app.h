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

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/dvsrc/dv_advance_page_dlg.h"
#include "documentshare/dvsrc/dv_print_job.h"
#include "documentshare/dvsrc/dv_save_file.h"
#include "documentshare/dvsrc/dv_share_file_info.h"
#include "documentshare/dvsrc/qvx_doc_view.h"
#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_host.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_app.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_streaming_host.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/point.h"

// The current page of the active document: size in twips, turn in degrees.
struct DvCurrentPageInfo {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t degree = 0;
};

// Slide information of a document, as UI message 1003 carries it.
struct PDSlideInfo {
  int32_t nCurPage;     // position of the current page, 0 when none
  int32_t nPageCount;
  uint8_t bCanPrev;     // may step back
  uint8_t bCanNext;     // may step forward
  uint8_t bCanSwitch;   // may switch pages at all
};

// The tab of UI message 1001 (by address). The title belongs to the
// viewer and lives for the call only.
struct PDTabItemRecord {
  uint32_t dwAppType;
  const wchar_t* pTitle;
  uint32_t dwDocID;
  uint32_t dwReserved1;
  uint32_t dwReserved2;
};

// One participant of the session's user list.
struct DvUserInfo {
  uint32_t dwUserID;
  uint32_t dwValue1;
  uint32_t dwValue2;
  uint32_t dwMute;
};

// The UI's record of a listed document.
// The agenda settings from the UI: flags bit 0 automatic advance, bit 1
// return to beginning; UTF-8 texts.
struct tagAgendaSettingParam {
  uint32_t dwFlags;
  uint16_t wInterval;
  uint32_t dwReserved;
  const char* pszPath;
  const char* pszName;
};

struct PD_DOC_INFO {
  char title[1024];  // the tab title in UTF-8, terminated
  uint32_t docId;
  uint32_t position;  // 1-based place in the document list
  uint8_t enabled;
  uint8_t visible;
};

class CPDDoc;
class CPDDocument;
class CPDDocumentHeader;
class CDvRemoteView;
class CDvWbSortView;
class CDvWbView;
class CPDIDObject;
class CPDObject;
class CPDView;
class CPDWbPage;
class GraphicContext;
struct PDPixelImage;
class IQVXPlaySink;

class CDvApp : public CPDObject, public CPDNodeBase, public IQVXDocView, public PDDocHost {
 public:
  CDvApp();
  ~CDvApp() override;
  CDvApp(const CDvApp&) = delete;
  CDvApp& operator=(const CDvApp&) = delete;

  // What text drawing reads of the active document.
  using ActiveDoc = PDActiveDoc;

  static const std::wstring& GetActiveDocOriginalType() { return PDGetActiveDocOriginalType(); }
  static void SetActiveDocOriginalType(std::wstring type) { PDSetActiveDocOriginalType(std::move(type)); }
  static const ActiveDoc& GetActiveDoc() { return PDGetActiveDoc(); }
  static void SetActiveDoc(ActiveDoc doc) { PDSetActiveDoc(doc); }
  // Makes the document active, with the page view's drawing held while it
  // changes; a disabled document is refused silently.
  void SetActiveDoc(CPDDoc* doc);
  // The cursors asked for, by id, in order.
  void SetCursor(int cursor) { PDRequestCursor(cursor); }
  // Back to no active document (for tests).
  static void Reset() { PDResetActiveDoc(); }

  // The shared documents, in tab order. A document the viewer made
  // (CreateDocument) is owned by it; one added from outside stays the
  // caller's. A title kept for the document before it came takes effect
  // now. 0 for null or a document already listed.
  int AddDocument(CPDDocument* doc);
  // In a practice session, the face of a document coming at position: one
  // below the practice count is enabled except for panelists, any other is
  // shown to panelists only; the view is updated when that changed it.
  void InitializeDocFace(CPDDoc* doc, long position);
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
  // The document list is the tab item list: its count and the document id
  // of an entry (0 out of range). Clearing keeps nothing of its own to free:
  // the entries' texts are the documents' tab titles.
  unsigned short GetItemCount() const { return GetDocumentCount(); }
  unsigned long GetItemData(unsigned short index) const;
  void ClearAllTabItemList() {}
  // A report of the zoom and synchronisation state to the user interface.
  virtual void NotifyUIZoomState();
  // Whether the local user is the presenter.
  bool IsPresenter() const { return m_bPresenter; }
  void SetPresenter(int on);

  virtual bool HasActiveDoc() const { return GetActiveDocument() != nullptr; }
  // The active document's current page: its size in twips and the turn
  // of its document. False when there is no active document, current page
  // or page header.
  virtual bool GetCurrentPageInfo(DvCurrentPageInfo& info) const;
  // The page view's rectangle in pixels (6002); without a callback the
  // page view's own client rectangle, so that a headless host can draw.
  virtual bool GetWbViewRect(Rect& rect) const;

  // The thumbnail canvas: whether it shows (6027, false without an
  // answer), its rectangle (6011, left as it was), and the drawing focus on
  // it (6089 and 6090; refused without an answer).
  virtual bool IsSortVisible() const;
  virtual bool GetWbSortViewRect(Rect& rect) const;
  virtual bool WbSortViewLockFocus();
  virtual void WbSortViewUnLockFocus();

  // ---- documents the session opens, switches and closes ----------------------------
  // A document made here belongs to the application.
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
  virtual bool OpenCourseMaterialFile(unsigned long docId, CPDDocumentHeader& header);
  virtual void RenameTabItem(unsigned long docId, const wchar_t* text, int flag);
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
  // Asks the user interface to select the document's tab (internal
  // code 3); 0 for an unknown document, else the UI's answer.
  virtual int SetCurrentDocumentByDocID(unsigned long docId);
  virtual void SwitchDocument(unsigned long docId, int flag);
  virtual void ResetComboxContent();
  // Shown states and roles the received documents ask about.
  bool GetAgendaState() const { return m_bAgenda; }
  void SetAgendaState(bool on) { m_bAgenda = on; }
  bool IsDocUploadIndicator() const { return m_bOnline; }
  void SetDocUploadIndicator(bool on) { m_bOnline = on; }
  bool IsPractiveSession() const { return m_bPractice; }
  void SetPractiveSession(int on);
  bool IsPanelist() const { return m_bPanelist; }
  void SetPanelist(int on);
  // A document being opened (status not 0) and the one being imported.
  int GetOpeningDocStatus() const { return m_nOpening; }
  int GetDocLoadingStatus() const { return GetOpeningDocStatus(); }
  // Deletes every retired quick-start document.
  void CleanUpQSDoc();
  void SetOpeningDocStatus(int status) { m_nOpening = status; }
  CPDDocument* GetImportingDoc() const { return m_pImporting; }
  void SetImportingDoc(CPDDocument* doc) { m_pImporting = doc; }
  int GetDeleteDocStatus() const { return m_nDeletePending; }
  void SetDeleteDocStatus(int status) { m_nDeletePending = status; }
  // Automatic advance: its dialog (null when none), its type and the
  // document whose pages advance.
  using CPDAdvancePageDlg = ::CPDAdvancePageDlg;
  CPDAdvancePageDlg* GetAdvancePageDlg() { return m_pAdvanceDlg; }
  void SetAdvancePageDlg(CPDAdvancePageDlg* dlg) { m_pAdvanceDlg = dlg; }
  int GetAdvanceType() const { return m_nAdvanceType; }
  void SetAdvanceType(int type) { m_nAdvanceType = type; }
  CPDDoc* GetAdvanceDoc() const { return m_pAdvanceDoc; }
  void SetAdvanceDoc(CPDDoc* doc) { m_pAdvanceDoc = doc; }
  void SetAdvanceDocByID(unsigned long docId);
  // Whether the document is one of the open documents.
  bool IsDoc(const CPDDoc* doc) const { return doc != nullptr && GetDocumentPosition(doc) >= 0; }
  // The advanced document only: the countdown covers the focus page's
  // timer-triggered animations, which start; background: it is not the
  // active document.
  virtual void StartAutoAnimation(CPDDocument* doc, int background, int start);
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
  virtual bool IsPreDownloadDoc(unsigned long docId) const;
  // A message for the user interface: an internal code (mapped to its
  // message id as the module's global sender maps it) or a message id, two
  // values and the data pointer, through the module-to-UI callback. The
  // result word the UI set, 0 without a callback.
  virtual int SendUiMessage(int code, long value1, long value2, void* data);
  // ---- what the page view asks of the viewer application -----------------
  // Each is a UI message or a viewer state.
  virtual CDvWbView* GetWbView() const { return m_pWbView.get(); }
  // Shared content is centred on the newer UI design line.
  virtual bool IsSupportShareContentCentered() const { return IsRovanta(); }
  // The document being imported (0: none).
  virtual unsigned long GetCurrentImportingDocID() const;
  // 6004: the canvas frame; 6007: scroll the canvas to a point (pixels).
  virtual void SetWbCanvasFrame(const Rect& frame);
  virtual void WbViewScrollPointTo(int16_t v, int16_t h);
  // 6001 and 6013: refresh the page view and the thumbnail view (through
  // the callback when there is one).
  virtual void SetFocusToTativeFrame();
  // 6005: the canvas size in pixels; false (and 0 x 0) without a callback.
  virtual bool GetWbCanvasFrameSize(int& width, int& height) const;
  // 1012: the zoom in percent.
  virtual void NotifyUIZoomChange(int percent);
  // 6017: show the laser pointer at a view point; (-1, -1) hides it.
  virtual void DrawLaserPointer(int x, int y);
  // Whether document snapshots go to the service; SendPDSnapshot takes the
  // image handle (0: the page view's own page buffer) and releases it.
  virtual bool ShouldSendSnapshot() const;
  virtual void SendPDSnapshot(unsigned long image);
  // 2 is the laser pointer.
  virtual int GetCurrentToolType() const;
  virtual CDvRemoteView* GetRemoteView() const { return m_pRemoteView.get(); }
  virtual void ResetTextTool();
  virtual void SetSynchronizeFlag(int flag) { m_bSynchronize = flag != 0; }
  // With the synchronise flag set: clears it and tells the active
  // document's views 10300 with the id; 0 when the flag was clear.
  virtual int SyncDocument(unsigned long docId);
  // The fit mode of the application context.
  virtual void SetAppFitToWindow(int fit) { m_oContext.SetFitToWindow(fit); }
  virtual void UpdateUICtrl(unsigned long flags);
  // 1601: non-zero when every participant may share; false without one.
  virtual bool GetAnyoneCanShareFlag() const;
  // The session-control masks of the presenter and the attendees.
  // (the rights kept for the agenda).
  virtual unsigned long GetPresenterSessionMask() const { return s_dwPresenter; }
  virtual unsigned long GetAttendeeSessionMask() const { return s_dwAttendee; }
  virtual void PlaySystemBeep();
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
  // The view timer may sleep after a tick that found nothing to do; the
  // engine wakes it through wake when something wants ticks again.
  bool WbViewTimerMaySleep();
  void SetWbViewTimerWake(std::function<void()> wake) { m_fnWakeWbViewTimer = std::move(wake); }
  void WakeWbViewTimer() {
    if (m_fnWakeWbViewTimer) m_fnWakeWbViewTimer();
  }
  // Turns the active document's current page by 90 degrees (1 clockwise,
  // 0 the other way) with an undo record; 0 when refused (no document or
  // page, the information or quick-start document, a presentation).
  int SetDocumentRotate(int clockwise);
  // The same from the current page's turn, stored for page; no undo record.
  int RotatePage(int page, int clockwise);
  // The turn of the active document's current page; 0 without one.
  int GetDocRotationDegree();
  // Tag values of a document's placeholders, by document id and name (the
  // name is stored bracketed). 0 for a null name or value, else 1.
  int SetTagValue(unsigned long docId, const wchar_t* name, const wchar_t* value);
  // The value's length in characters; 0 when none matches.
  unsigned long GetTagValueLength(unsigned long docId, const wchar_t* name) const;
  // Writes at most size characters of the value, always terminated (size 0
  // writes nothing); 0 for a null buffer or name or when none matches.
  int GetTagValue(unsigned long docId, const wchar_t* name, wchar_t* out, size_t size) const;
  void ClearTagValueList() { m_tags.clear(); }

  // ---- saving, pending documents, posted messages, print-to-PDF ----------
  // Saving. Document id 0 is the active document; the information document
  // is never saved. A stored document is written beside its path and
  // renamed over it; a save whose free space cannot be read is refused as
  // a full disk.
  enum tagSaveFileType : int { kSaveFileTypeHMF = 0, kSaveFileTypePDF = 1 };
  int FileSave(int docId);
  // 1 when saved or when the user cancelled; 0 when the write failed or
  // the disk is full.
  int FileSaveAs();
  // Every document into folder, each under its tab title made one safe
  // file-name component; 0 after a full disk.
  int SaveAllFiles(const char* folder, int type);
  int SaveAsForPDF(int docId, const char* folder, const char* name, const char* pdfPath);
  int SaveAllFilesForPDF(const char* folder, const char* pdfFolder);
  int GetSaveAllFileState();
  // Messages 6020 and 6030: the UI's answer, -1 without a callback.
  int GetFileFromSavePanel(int docId, tagPDSaveFile& file, const char* title);
  int GetFileWithPath(tagPDSaveFile& file, const char* folder, const char* name);
  void SetSiteLevelEnableSaveInSharing(long on) { m_nSiteLevelSaveInSharing = on; }
  long GetSiteLevelEnableSaveInSharing() const { return m_nSiteLevelSaveInSharing; }
  // The tab title as a single file-name component: no slash, never "." or
  // "..", never empty, at most kMaxSaveNameBytes bytes of whole characters.
  static constexpr size_t kMaxSaveNameBytes = 200;
  static std::string SafeFileNameComponent(const std::string& title);

  // Pending documents: a queued file gets its (empty) tab at once and is
  // opened by a 1 s timer, one per tick, in document-id order.
  struct PendingDocStruct {
    std::wstring path;
    unsigned long dwOpenStyle = 0;
    CPDDocument* pDoc = nullptr;  // the prepared document, not owned here
  };
  // path is the share-file record's UTF-8 path.
  int SavePDOpenDocumentParams(const char* path, unsigned long dwOpenStyle, int severalDocuments, int agenda);
  static void OpenPendingDocTimerCallback(void* timer, void* info);
  void OpenPendingDocument();
  void KillPendingDocOpenTimer();
  void ClearPendingDocArray() { m_pendingDocs.clear(); }
  size_t GetPendingDocCount() const { return m_pendingDocs.size(); }
  bool HasPendingDocTimer() const { return m_pendingDocTimer.IsActive(); }
  int GetSeveralDocumentsFlag() const { return m_nSeveralDocuments; }
  // False while the pending-document timer opens a file.
  static inline bool m_bOpenPendingDocTimerFinished = true;
  // Cleared when a pending-document timer is destroyed, set when one is
  // made; a PDF file's page loop also stops once it is clear.
  static inline bool gOpenPendingDocTimerValid = true;
  static void ResetPendingFlagsForTesting() {
    m_bOpenPendingDocTimerFinished = true;
    gOpenPendingDocTimerValid = true;
  }
  // The document a running open fills (null when none).
  CPDDocument* GetCurrentImportingDoc() const { return m_pCurrentImportingDoc; }
  void SetCurrentImportingDoc(CPDDocument* doc) { m_pCurrentImportingDoc = doc; }
  // Posted messages: "CloseDocument" closes its document on a later tick,
  // once no open or conversion fills it.
  void PostMessage(const char* text, long docId);
  static void HandlePostMessageTimerCallback(void* timer, void* info);
  void HandlePostMessage();
  size_t GetPostedMessageCount() const { return m_postedMessages.size(); }
  // The user closes a tab (0: the active document): a document still being
  // opened is only marked for deletion; one that may be saved and is
  // modified or has no readable file asks first; the close is posted.
  void CloseDocument(int docId);
  // Closes the document for good (message 1021, then the close).
  virtual void RealCloseDocument(int docId);

  // Print-to-PDF. The conversion step of an open: 2 while the conversion
  // runs, 1 after a reported failure, 0 when the job could not be set up.
  int OpenDocumentByPrinting(const char* path);
  int postOpenDocument(int ret);
  // The job's end, on the main thread: 0 handled, -1 without a viewer.
  static int PDFFinishedHandler(void* handlerCallRef, void* event, void* userData);
  // Imports the finished job's archives: 1 imported, 0 nothing to import.
  int OpenDocument(IDvPrintJob* job, unsigned long* docIdOut, const wchar_t* path, int shareFlag);
  // Always -9874: the event goes on to the other handlers.
  static int AppEventHandler(pid_t process, const std::string& bundlePath);
  void SetExitMeetingFlag(int flag);
  int GetExitMeetingFlag() const { return m_nExitMeeting; }
  void SetPDFHandlerStatus(int status) { m_nPDFHandlerStatus = status; }
  int GetPDFHandlerStatus() const { return m_nPDFHandlerStatus; }
  const std::string& GetPrintedFilePath() const { return m_strPrintedFile; }
  // Makes the jobs of later conversions (none: no conversion starts).
  using PrintJobFactory = std::function<std::unique_ptr<IDvPrintJob>()>;
  void SetPrintJobFactory(PrintJobFactory factory) { m_printJobFactory = std::move(factory); }
  // The path's application is an Office 2004 one: never here, where no
  // application carries creator codes.
  virtual bool IsOffice2004(const std::string& /*path*/) const { return false; }
  // Adds the pages of one printed archive to doc, spreading budget progress
  // steps over them; stops after the page in work once the document is
  // closed or the module shuts down.
  virtual void ImportPrintArchive(std::span<const uint8_t> pdf, CPDDocument* doc, int budget) {
    ImportPDFData(pdf, doc, budget);
  }
  // Waits for the background step of printing by script.
  void JoinPrintStep() { m_printStep.Join(); }

  // ---- new documents, re-enrolment and the viewer's steps of a page change ----
 public:
  // A new list document of application type 0 titled from the opening file
  // name (the text after "://", else the name less a trailing ".extension"
  // that is still there), typed by the opening extension unless "hmf", its
  // pages titled from the slide names given last (which it consumes). The
  // conference data view is left out of its notifications unless
  // keepSessionView. Null when none could be made.
  CPDDoc* NewDocument(unsigned char switchTo, unsigned long* docIdOut, int keepSessionView,
                      unsigned long courseFlags, unsigned char activate);
  // The name and extension (without its dot) of the file being opened.
  void SetOpeningFile(std::wstring name, std::wstring ext) {
    m_strOpeningFileName = std::move(name);
    m_strOpeningFileExt = std::move(ext);
  }
  // After a move between sessions: every document closed and the built-in
  // ones made anew; attendee, not panelist, default rights. 1.
  int ReEnroll(int breakOut);
  // What the viewer does after a document's current page changed: slide
  // information (1003), the page view scrolled to its origin, the control
  // state, and both views refreshed.
  virtual void OnCurrentPageChanged(CPDDocument& doc);
 public:
  // ---- thumbnail keys ----
  // A key of the thumbnail canvas (a Windows-style virtual key code) for
  // the thumbnail view; 0 without one.
  int OnSortViewKeyDown(unsigned short key);
 public:
  // ---- the viewer the document engine's pages reach ----
  // Makes this application the viewer the pages draw, build and animate
  // through (their screen and off-screen contexts, snapshots, the cached
  // page image, drawing focus, page moves), until it is destroyed or
  // another viewer takes the place (dv_app_page_services.cc).
  void InstallPageServices();

 private:
  std::shared_ptr<void> m_pageServices;  // unregisters itself when it goes

 private:
  // ---- the built-in documents ----
  // The information document (made active, titled) and the application-
  // sharing document, the views bound to the first.
  void MakeBuiltInDocuments();

 public:
  // ---- the recorded play time of a page turn ----
  bool QVX_DatePageTurn(unsigned long docId, unsigned long agoMs) override;
  bool QVX_HoldPageForTurn(unsigned long docId) override;
  bool QVX_ResetView(unsigned long docId) override;
  bool QVX_ShowView(unsigned long docId, int fitMode, long orgX, long orgY, double zoom) override;
  // The fit a received document of this application type is shown in.
  int ReceivedDocumentFit(int appType) const;
  bool QVX_DateAnimEvent(unsigned long docId, unsigned long agoMs) override;

 protected:
  // A message to the module-to-UI callback with every slot (message, two
  // values, pointer 1, pointer 2, result pointer, pointer 3); false, with
  // nothing sent, without a callback.
  virtual bool AskUi(unsigned int id, long value1, long value2, void* p1, void* p2, void* result, void* p3);
  // Free bytes of the volume that holds folder; false when they cannot be
  // read.
  virtual bool GetVolumeFreeBytes(const std::string& folder, uint64_t& bytes) const;
  // Copies a media document's original file into folder as name plus the
  // source's extension (the UI bridge's copy, which the module wires in);
  // 1 when copied. Nothing is copied without it.
  virtual int CopyMediaFile(const char* /*source*/, const char* /*folder*/, const char* /*name*/) { return 0; }

 private:
  enum class SaveOutcome { kSaved, kFailed, kDiskFull };
  // The write step: checks free space, then saves. pdf is the PDF the
  // outside converter makes from the file (options 16), else null.
  SaveOutcome WriteDocumentFile(CPDDocument& doc, const std::string& path, const std::wstring* pdf);
  CPDDocument* FindSaveDoc(int docId) const;
  std::string TabTitleUtf8(CPDDocument& doc) const;
  void EndPrintJob();
  void EndWithViewer();
  int SaveAllInto(const char* folder, const char* pdfFolder);

 public:
  // ---- opening documents, picture and PDF import, snapshots and graphics contexts ----
  // The one entry that turns a file into a shared document: 0 nothing was
  // opened, 1 the open finished, 2 a conversion runs and the document comes
  // later. Refused (0) while another open runs.
  int OpenDocument(const wchar_t* path, unsigned long* docIdOut, const wchar_t* displayName, int shareFlag,
                   unsigned long dwOpenStyle, unsigned long givenDocId, int openFileType);
  int PreOpenDocument(const wchar_t* path);
  // 6038: whether files that carry embedded media may be opened.
  virtual bool CanOpenSupportHMF();
  // One embedded object of the component on a new page (of a new document
  // when newDocument); 1, or 0 when no document or page could be made.
  int ShareHMFObject(const wchar_t* componentName, const wchar_t* filePath, const wchar_t* content,
                     unsigned long fileSize, int appType, int newDocument);
  // Open-file type 3 asks for a stream.
  static bool HMFFindMediaStmCompNameIfSVS(int openFileType) { return openFileType == 3; }
  // A URL or path as an embedded web, Flash, video, audio or recording
  // object; at most kDvWebContentChars characters of it are kept.
  static constexpr size_t kDvWebContentChars = 1024;
  int ShareWebContent(const wchar_t* text, int kind);
  static bool IsPowerPoint2007File(const wchar_t* type);
  void SetCFWDocStatus(int status, unsigned long docId);
  // The texts travel as wide strings valid during the call.
  void ShowAlert(const char* text);
  void ShowAlert(const wchar_t* text);
  void ShowAlertWithModalSessionType(const wchar_t* text, int type);
  void ShowLoadingIndicator(bool show);
  void SetLoadingMaxValue(int max);
  void LoadingIncrementBy(float step);
  void CheckCacheFile();
  // The name (no folder, no extension) and extension (no dot) of the file
  // being opened.
  const std::wstring& GetOpeningFileName() const { return m_strOpeningFileName; }
  const std::wstring& GetOpeningFileExt() const { return m_strOpeningFileExt; }
  // Files received before the meeting: a little-endian count, then each
  // path as a 32-bit length and its UTF-8 bytes. 1 when read, 0 for no
  // data or a list that does not fit its bytes (the old list is then kept).
  int SetCourseMaterials(const uint8_t* data, size_t length);
  size_t GetCourseMaterialSize() const { return m_courseMaterials.size(); }
  // A picture or PDF file loaded into doc, for CPDDocument::OpenFile; the
  // file's first bytes choose the importer (PICT is not read). False when
  // nothing was added.
  virtual bool ImportPictureOrPdfFile(const wchar_t* path, CPDDocument* doc);
  // Picture pages: one new page of doc (null: the active document) holding
  // a general shape with the picture. 1, or 0.
  int AddNewPageFromJpgFile(const wchar_t* path, CPDDocument* doc);
  int AddNewPageFromJpgFile(const void* data, unsigned long length, CPDDocument* doc);
  int AddNewPageFromCGImage(const PDPixelImage& image, int rotation, CPDDocument* doc, int flag);
  // A page per PDF page, each rendered, added and freed before the next;
  // progress 4 steps a page. 0 for no document, a page that cannot render,
  // or a close or shutdown meanwhile (the pages added so far stay).
  int ImportPDFFile(const wchar_t* path, CPDDocument* doc);
  // The same for PDF bytes; budget progress steps for the whole data.
  void ImportPDFData(std::span<const uint8_t> data, CPDDocument* doc, int budget);
  // Cleared while no pending imports may run: a PDF page loop stops before
  // its next page.
  static bool& OpenPendingDocTimerValid() { return gOpenPendingDocTimerValid; }
  // The page (index from 0) drawn with its annotations into a new bitmap
  // context (the caller deletes it), at least as large as width x height
  // and turned as the page is; rotation receives the page's turn. Null for
  // an unknown document, an index out of range or a page that cannot be
  // loaded or drawn. The process zoom is back as it was in every case.
  GraphicContext* CreateDocAsCG(int docId, const char* path, int page, int width, int height,
                                const char* imageType, int* rotation);

  // Snapshots of the shown page for the service.
  enum enumSnapshotCaptureAction : uint32_t { kCaptureNone = 0, kCaptureSet = 1, kCaptureFrame = 3, kCaptureChange = 4 };
  int CaptureSnapshot(int on);
  void SetSnapshotCaptureAction(enumSnapshotCaptureAction action) { m_nCaptureAction = action; }
  enumSnapshotCaptureAction GetSnapshotCaptureAction() const { return m_nCaptureAction; }
  // Message 1019's records: a1 points to the snapshot, a2 to the document.
  struct DvSnapshotRecord {
    const wchar_t* title;
    uint32_t reserved;
    uint32_t pageNo;
    unsigned long image;
    uint32_t flags;
  };
  struct DvSnapshotDocRecord {
    uint32_t docId;
    void* reserved;
  };
  // Drawing contexts for the page view, the pages and the animations.
  GraphicContext* CreateGC(CPDView* view);
  GraphicContext** PrepareGC(CPDView* view, GraphicContext** slot);
  void ReleaseGC(CPDView* view, GraphicContext** slot);
  GraphicContext* CreateMemoryGC(CPDView* view);
  unsigned long CreateSnapShot(CPDView* view);
  void DrawAnnotation(CPDView* view, GraphicContext** gc);
  int PaintOutsidePageBackground(CPDView* view, GraphicContext** slot);
  // Objects whose deletion waits until no drawing can use them. Entries age
  // by the process clock (monotonic), so a change of the wall clock can
  // neither free a page early nor keep it for ever.
  enum : uint8_t { kGCDeletePage = 0, kGCDropEntry = 1 };
  bool AddToGCQueue(CPDObject* object, uint8_t kind);
  bool AddToGCQueue(CPDWbPage* page);
  void CleanGCQueue(unsigned long maxAge);
  size_t GetGCQueueSize() const { return m_gcQueue.size(); }

  // The UI bridge's missing-media alert, through the embedded objects'
  // link with it.
  virtual void ShowWMAAlert(int code);
  // The embedded object of the component put on a page from a file (or a
  // source text): the page's node and the object's (null when none could
  // be made).
  virtual CPDIDObject* CreateHMFObjectOnFile(CPDWbPage& page, const wchar_t* componentName, const wchar_t* filePath,
                                             const wchar_t* content, unsigned long fileSize);

 private:
  // The open's steps by file kind; early receives a result that ends the
  // open at once.
  CPDDocument* NewDocumentForOpen(unsigned long* docIdOut, int shareFlag, unsigned long dwOpenStyle);
  CPDDocument* DocumentForOpen(unsigned long* docIdOut, bool& created, int shareFlag, unsigned long dwOpenStyle);
  void RemoveOpenedDocument(CPDDocument* doc);
  bool OpenStoredDocument(const wchar_t* path, unsigned long* docIdOut, int shareFlag, unsigned long dwOpenStyle,
                          unsigned long givenDocId, int& early);
  bool OpenPictureOrPdf(const wchar_t* path, unsigned long* docIdOut, int shareFlag, unsigned long dwOpenStyle,
                        unsigned long givenDocId, bool pdf);
  bool ShareMediaFile(const wchar_t* path, int openFileType);

 public:
  // ---- tabs, page titles and UI state; thumbnails; page rotation; presenter role and session control ----
  // Whether a module-to-UI callback is set; senders that need an answer
  // from a real UI test it.
  bool HasUiCallback() const { return HasCallback(); }
  // 1001: one tab for the document (title after "://" when it has one);
  // the index and the flag are not used. 1.
  int InsertTabItem(int index, const wchar_t* title, unsigned long docId, int flag);
  // The title of page `index`: the page number zero-padded to the digits
  // of the page count (at least 2), then " : " and the page's title when
  // the document titles its pages with slide names.
  std::wstring GetPageTitle(CPDDocument& doc, int index);
  // 1005 with every page title.
  void SendAllPageTitle(CPDDocument& doc);
  // After a page was added to the active document: record {u32 document
  // id, i32 page index}. 1002 (or every title when the padding grows),
  // then 1003 and the control state.
  void OnComboxAddPage(const void* record);
  // The title " " for the page about to be added.
  void UpdateComboBoxAddExtendPage(CPDDocument& doc);
  // Document by id (0: the active one); 0, the record untouched, for none.
  int GetSlideInfo(long docId, PDSlideInfo* info);
  // Slide names for the next document's pages (taken over), and none.
  void AddSlidesName(std::vector<std::wstring> names) { m_slideNames = std::move(names); }
  void ClearAllSlidesName() { m_slideNames.clear(); }
  const std::vector<std::wstring>& GetSlidesName() const { return m_slideNames; }
  // Command 10138 with {id, fit} for the page layout after a page change.
  // Virtual: the document reaches it through its viewer pointer.
  virtual void OnUpdatePageLayout(unsigned long docId);
  void OnZoomFitToWindow(int fit);
  // Only with a UI callback; entering is refused when the UI answers 1512.
  void FullScreen(int enter);
  // The first attach only: asks the session data and tells the UI (1016).
  void OnSessionAttach(unsigned long value);
  bool IsSessionAttached() const { return m_bSessionAttached; }
  void CloseAdvancePageDlg();
  // 6010: whether the thumbnail view is shown (0 without an answer).
  int IsSlideSort();
  // Whether the active document's pages may be turned now.
  bool GetDocRotationStatus();
  bool IsDocModified();
  // Whether automatic page advance has started (false without its dialog).
  bool IsAdvancePage();
  // The thumbnail canvas: 6012 sets its frame, 6019 scrolls it to a point
  // (v, h), 6013 redraws it.
  virtual void SetWbSortCanvasFrame(const tagMacPDRect& frame);
  virtual void SortViewScrollPointTo(tagMacPDPoint point);
  virtual void PDSortViewRefresh();
  // 6026: the annotation tool back to its default; 6091: the last chosen.
  virtual void ResetCurrentTool();
  virtual void RestoreCurrentTool();

  // Presenter role and session control.
  // Whether the user's role holds every one of the rights bits.
  bool CanDo(unsigned long bits) const;
  // Panelist and neither presenter nor host.
  bool IsOpenByPanelist() const { return m_bPanelist && !m_bPresenter && !m_bHost; }
  // The session number (0 when not valid), also process-wide.
  void SetMeetingSession(int session, unsigned char valid);
  int GetMeetingSession() const { return m_nMeetingSession; }
  // New rights from the presenter; 0.
  int SetSessionCtrlInfo(unsigned long presenterRights, unsigned long attendeeRights);
  // Mode 0 agenda starts, 1 agenda stops, 2 new rights; true when the UI
  // state was refreshed.
  bool SetAgendaPrivilege(int mode, unsigned long presenterRights, unsigned long attendeeRights);
  // 0 presenter rights, 1 attendee rights, 3 raw attendee rights, 4 save
  // right, as the UI shows them for the active document.
  unsigned long GetSessionCtrlInfo(int type);
  int SetPracticeInfo(long docId, long lastIndex);
  long GetLastDocIndex() const { return m_nLastDocIndex; }
  long GetPracticeDocID() const { return m_nPracticeDocID; }
  void ChangeDocStateForPracticeSession();
  // 1020; id 0 is the active document, index 0 the stored last index.
  void NotifySetPracticeDocID(long docId, unsigned long index);
  // 1-based position of the first enabled and visible document at or after
  // list index `first`, else of the nearest before it; 0 for none.
  unsigned long GetNextDocumentPosition(unsigned long first);
  // Op 0 adds, 1 updates, 2 removes records of the user id; others answer
  // the op.
  long ModifyUserInfo(long op, void* record);
  size_t GetUserCount() const { return m_users.size(); }
  const DvUserInfo* GetUserAt(size_t i) const { return i < m_users.size() ? m_users[i].get() : nullptr; }
  // The rights kept around an agenda, back to their start (for tests).
  static void ResetSessionControlForTesting();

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
  // The repeating 0.1 s timer that drains the posted messages; once. It
  // rests while the queue is empty: a post wakes it, to fire 0.1 s later.
  void StartHandleMessageTimer();
  void StopHandleMessageTimer();
  bool IsHandleMessageTimerActive() const { return m_bMessageTimerStarted; }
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
  unsigned long QVX_UnreadObjects(unsigned long docId) override;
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
  // The thumbnail view's vertical origin (x is not used), and a click on
  // its canvas.
  void OnWbSortViewScrollAdjust(int x, int y);
  void PDWbSortCanvasMouseDown(int x, int y);
  int GetDocPageCount();
  int GetDocCurrentPage();
  void SwitchToDocPage(int pos);
  int GetDocAppType(int docId);
  long GetPageCount(int docId);
  bool GetDocCurrentPageIsHMFObjectPage(int docId);
  // No effect; the position back.
  int SetComboxPos(int pos) { return pos; }
  void OnIdle() {}
  // UI wrappers, one message each; without a callback the preset stands.
  void* GetValidWbHWnd() const;
  bool IsSupportHMF() const;
  bool isSupportSVS() const;
  void ResetCurrentTool() const;
  void RestoreCurrentTool() const;
  void PDSortViewRefresh() const;
  int ShowWarningWindow(const void* text) const;
  int ShowWarningWindowforSave(const void* text) const;
  void ShowAlertforSave(const void* text) const;
  int DefaultReplaceFile(const void* text) const;

 private:
  void OnHandleMessageTimer();
  void ArmMessageTimer(platform::Duration first);
  void WakeMessageTimer();
  bool IsSpecialDoc(const CPDDoc* doc) const;
  bool IsOwnDoc(const CPDDoc* doc) const;
  void SendRotationStatus();
  void SendPageChange();
  void NotifyPageAdded(CPDDocument& doc);
  void AttachViews(CPDDoc* doc);
  void UnbindFrom(CPDDoc* doc);

 public:
  // ---- menu capabilities and UI state; tags and document information ----
  // Menu items 1 to 45 for the active document; false for any other item
  // and without an active document.
  using MACPDMenuItem = int;
  void GetMenuCapbility(MACPDMenuItem item, bool* enabled);
  // States 0 to 15 the menu items are built from; 0 (and *state untouched)
  // without an active document.
  long GetAnnotationState(long kind, long* state);
  bool IsASDoc(const CPDDoc* doc) const;
  // Bit 0x1: modified and savable; 0x2: the stored file can be read. Null
  // is the active document.
  unsigned long GetSaveFileState(CPDDoc* doc);
  unsigned long GetSVSDocCount() const;
  int PromptSaveDocument();
  // The active document's undo and redo; 0 without one.
  int Undo();
  int Redo();
  // 1 my annotations, 2 all annotations, 3 my pointer, 4 all pointers;
  // each only while its menu item is enabled.
  enum MACPDClearType : int { kClearMine = 1, kClearAll = 2, kClearMyPointer = 3, kClearAllPointers = 4 };
  int ClearAnnotation(int docId, MACPDClearType type);
  int SetDocTabTitle(int docId, const char* title);

  // Group tags: stored by group and name as the documents spell it; applied
  // to a document only on request. 0 for a null name or value, else 1.
  int SetGroupTags(signed char group, const wchar_t* name, const wchar_t* value);
  // 0 when there is no such document (id 0: the active one), else 1.
  int DvApplyGroupTags(signed char group, long docId);
  // -1, the record untouched, for an id not in the document list.
  int GetDocInfo(unsigned long docId, PD_DOC_INFO& info);
  int EnableDoc(CPDDoc* doc, int enable);
  int VisibleDoc(CPDDoc* doc, int visible);
  // 0-based list positions first to last; 0 when the range is not wholly in
  // the list, else the OR of the results.
  int EnableDocsRange(long first, long last, int enable);
  int VisibleDocsRange(long first, long last, int visible);
  void UpdateView() {}

 protected:
  // Where a document's placeholders take a tag's text, and whether a page
  // shows a web object (no web objects are made yet).
  virtual void ReplaceDocTagText(CPDDocument& doc, const wchar_t* name, const wchar_t* value);
  virtual bool IsWebHMFPage(CPDDocument& /*doc*/, CPDWbPage* /*page*/) const { return false; }

 private:
  bool MediaPage(CPDDocument& doc);
  bool HasMark(CPDDocument& doc, unsigned char kind);

 public:
  // ---- automatic page advance, agenda and the media-streaming session ----
  // Automatic page advance. Document id 0 is the active document; the
  // information document never advances. The UI's one-second timer calls
  // OnTimerHandleAdvancePage while its advance panel runs.
  void StartAdvancePage(int docId, bool returnToBeginning, int interval);
  void SetAdvPageReturnToBeginning(bool on);
  void StopAdvancePage();
  // -1 when nothing advances; 0 (and nothing stops) for another document.
  int StopAdvancePage(unsigned long docId);
  void OnTimerHandleAdvancePage();
  // 1 in *out when the active document may advance now; 0 for a null out.
  int GetAdvanceDocState(long* out);
  // The notice for the session, sent only by a presenter outside an agenda.
  void NotifyAdvancePage(int running, int seconds, int param);
  void ClearAnimationContext(CPDDoc* doc);
  void AdjustAdvanceRemaining(CPDDoc* doc, unsigned long seconds);
  // 6016: the advance panel shows the remaining time.
  void OnResetSpareTime(int seconds);
  // 0 the advance type, 1 the new-quick-start value, 2 the page view's
  // rights refresh; 1.
  int SetParameters(long selector, int value);
  int GetNewQuickStart() const { return m_nNewQuickStart; }

  // The media-streaming session the host runs for streamed-movie objects:
  // counted users, kept open for kMediaStreamingCloseDelay after the last
  // presenter's user let go. Results are the UI's answers.
  static constexpr platform::Duration kMediaStreamingCloseDelay = std::chrono::seconds(1800);
  int StartMediaStreamingSession(int);
  int StopMediaStreamingSession(int);
  int StopMediaStreamingSession();
  static void TimerCallback(void* timer, void* info);
  int ReceiveMediaStreamingMessage(unsigned long message, unsigned long param, void* p1, void* p2);
  // -1 for a null p1, nothing sent.
  int SendMediaStreamingData(unsigned int param, void* p1, void* p2);
  int SendMediaStreamingMessage(unsigned int param, void* p1, void* p2);
  // The adapter the objects' nodes reach the operations above through.
  static std::unique_ptr<IPDMediaStreamingHost> MakeStreamingHost(CDvApp& app);
  int SendMediaStreamingFullscreenMsg(unsigned int param, void* p1, void* p2);
  int NotifySVSObject(unsigned long event, unsigned long param, void* p1, void* p2);
  int GetOnLineWorkMode() const;
  unsigned long GetRefSessionSVS() const { return m_dwRefSessionSVS; }
  bool IsMediaStreamingSessionStarted() const { return m_bMediaStreamingSeesionStarted != 0; }
  bool HasMediaStreamingCloseTimer() const { return m_closeStreamingTimer.IsActive(); }
  // Documents of application type 4 (stream documents).
  int SvsDocumentCount() const;
  // A new role with the session joined: an attendee closes nothing later.
  void OnStreamingRoleChanged(bool presenter);

  // The agenda: a prepared stored document shown outside the sharing, with
  // everybody's rights narrowed while it runs. Settings from the UI: flags
  // bit 0 automatic advance, bit 1 return to beginning; UTF-8 texts.
  using tagAgendaSettingParam = ::tagAgendaSettingParam;
  struct tagAgendaValue {
    uint8_t bAutoAdvance;
    uint8_t bReturnToBeginning;
    uint8_t bAttendeeNavigation;
    uint16_t wInterval;
  };
  // A null param or a non-zero mode stops, else starts; then the zoom and
  // tool state goes to the UI again.
  bool SetAgendaParam(tagAgendaSettingParam* param, int mode);
  // True when the agenda now runs; a null param runs it without a document.
  bool StartAgenda(tagAgendaSettingParam* param);
  // Mode 0 changes nothing, 2 closes the agenda documents, others keep them.
  // False when no agenda runs.
  bool StopAgenda(int mode);
  bool IsAgendaDoc(unsigned long docId) const;
  // The agenda documents' notifications skip the conference data view.
  void AddAgendaDoc(const CPDDoc* doc);
  void RemoveAgendaDoc(const CPDDoc* doc);
  CPDDoc* GetAgendaDocAt(int index) const;
  int GetAgendaDocCount() const { return m_aAgendaDocs.GetCount(); }
  void ClearAgendaDocs() { m_aAgendaDocs.RemoveAll(); }
  void InitAgenda();
  const tagAgendaValue& GetAgendaValue() const { return m_oAgendaValue; }

 public:
  // ---- annotation tool input; quick-start sharing ----
  // A tool's finished gesture, its record in view pixels (laid out as the
  // annotation tools send it: 1 pointer, 3 text with its UTF-8 text and
  // font family as std::string*, 4 to 10 a two-point shape, 11 and 12 a
  // stroke with its gesture points). The record is converted in place to
  // the current page's twips (turned back by the page's turn, less the
  // centring offset) and becomes an annotation object handed to the page
  // view's drawing context. 1 when an object was handed on; 0 without a
  // page view, for a tool that makes nothing, or a text that is not UTF-8.
  int OnAnnoObjectCreate(int32_t tool, void* record, void* extra1, void* extra2);
  // The tools that make nothing: 2 laser pointer, 14 eraser, 15 zoom in,
  // 16 zoom out; p2 may be null (then it is p1). The page view's answer
  // where it gives one, else 0.
  int OnAnnoControlNotify(int32_t tool, platform::gfx::Point* p1, platform::gfx::Point* p2, void* unused);
  // 6014 / 6015: the drawing focus on the page canvas; false without a
  // callback or when the UI does not lock it.
  bool WbViewLockFocus();
  void WbViewUnLockFocus();
  // 6086 / 6087 / 6088: the UI's cached page image of gc; the UI stores
  // the drawing context or the finished image through the given address.
  void WbCacheImageLock(const GraphicContext* gc, void** ctx);
  void WbCacheImageUnlock(const GraphicContext* gc, void** image);
  void WbFreeCacheImage();

  // The quick-start document (id 0xFFE0000): not in the document list,
  // but found by GetDocByDocID. A second sharing only shows it again.
  // info's document id is written: 0xFFE0000, or 0.
  void ShareQuickStart(tagMacPDShareFileInfo* info);
  void ShareQuickStartWithoutHMFFile(tagMacPDShareFileInfo* info);
  // 1 when the id is the quick-start document's and its frame changed
  // (the page is then laid out again); else 0.
  int QsSetFrameSize(long docId, const Rect* frame);
  // The document's control properties; 0 without a document of that id.
  int QsSetProperty(long docId, long page, const wchar_t* name, int kind, void* value);
  int QsGetProperty(long docId, long page, const wchar_t* name, int kind, void** value);
  // The quick-start document's tab title: the UI's localisation of
  // "Quick Start" (6043), or that text.
  virtual std::wstring GetQsTabTitle();

 private:
  // The record converted in place and the object built from it; null for
  // a tool that makes nothing.
  CPDObject* BuildAnnotation(int32_t tool, void* record, void* extra1, void* extra2, bool& refused);
  // Announces a new quick-start document to the session, tabs it and
  // tells the UI.
  void AnnounceQsDoc(tagMacPDShareFileInfo* info);
  void ReshowQsDoc(tagMacPDShareFileInfo* info);

 public:

 private:
  std::vector<CPDDocument*> m_documents;
  bool m_bPresenter = false;
  CDvAppContext m_oContext;
  std::vector<std::unique_ptr<CPDDocument>> m_owned;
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
  // kind 0: a document's tag (key: document id); 1: a group tag (key: the
  // group number).
  struct Tag {
    uint32_t kind;
    uint32_t key;
    std::wstring name, value;
  };
  std::vector<Tag> m_tags;
  std::unique_ptr<CDvRemoteView> m_pRemoteView;
  // The document whose next animation event is dated: for the one record
  // played next.
  std::optional<unsigned long> m_datedAnimDoc;
  std::unique_ptr<CDvWbView> m_pWbView;
  std::unique_ptr<CDvWbSortView> m_pSortView;
  // The media-streaming operations, as the objects' nodes reach them.
  std::unique_ptr<IPDMediaStreamingHost> m_pStreamingHost;
  // tabs, page titles and UI state
  bool m_bSessionAttached = false;
  std::vector<std::wstring> m_slideNames;
  // presenter role and session control
  int m_nMeetingSession = 0;
  long m_nLastDocIndex = 0;
  long m_nPracticeDocID = 0;
  std::vector<std::unique_ptr<DvUserInfo>> m_users;
  // The rights kept while an agenda is shown, process-wide.
  static inline int s_bUpdateSession = 1;
  static inline uint32_t s_dwPresenter = 0xFFFFFFFFu;
  static inline uint32_t s_dwAttendee = 0;
  // ---- opening documents, import, snapshots and graphics contexts ----
  std::wstring m_strOpeningFileName;
  std::wstring m_strOpeningFileExt;
  std::wstring m_strSharedMediaPath;
  struct CourseMaterial {
    std::string path;
    uint32_t state = 1;
    bool opened = false;
  };
  std::vector<CourseMaterial> m_courseMaterials;
  std::vector<uint32_t> m_preDownloadDocs;
  int m_nCaptureFlag = 0;
  enumSnapshotCaptureAction m_nCaptureAction = kCaptureNone;
  struct Garbage {
    CPDObject* object;
    uint8_t kind;
    std::chrono::nanoseconds queued;
  };
  // Pages still queued when the viewer goes are deleted with it (before
  // the documents they came from).
  struct GarbageQueue : std::vector<Garbage> {
    GarbageQueue() = default;
    GarbageQueue(const GarbageQueue&) = delete;
    GarbageQueue& operator=(const GarbageQueue&) = delete;
    ~GarbageQueue();
  };
  GarbageQueue m_gcQueue;
  // saving, pending documents, posted messages, print-to-PDF
  long m_nSiteLevelSaveInSharing = 1;
  std::map<uint32_t, std::unique_ptr<PendingDocStruct>> m_pendingDocs;
  platform::ScopedTimer m_pendingDocTimer;
  int m_nSeveralDocuments = 0;
  CPDDocument* m_pCurrentImportingDoc = nullptr;
  std::vector<std::string> m_postedMessages;
  std::vector<uint32_t> m_postedDocIds;
  int m_nExitMeeting = 0;
  int m_nPDFHandlerStatus = 1;
  std::string m_strPrintedFile;
  PrintJobFactory m_printJobFactory;
  CDvPrintStep m_printStep;
  // Lets a print step's posted end know whether the viewer still exists.
  std::shared_ptr<char> m_pAlive = std::make_shared<char>(0);

  // ---- viewer object data ----
  std::unique_ptr<CPDDocument> m_pQsDoc;
  std::unique_ptr<CPDDocument> m_pInfoDoc;
  std::unique_ptr<CPDDocument> m_pASDoc;
  std::vector<std::unique_ptr<CPDDocument>> m_retiredQsDocs;
  IQVXPlaySink* m_pPlaySink = nullptr;
  UiCallback m_fnCallback;
  bool m_bSynchronize = false;
  platform::ScopedTimer m_oMessageTimer;
  bool m_bMessageTimerStarted = false;
  std::function<void()> m_fnWakeWbViewTimer;
  // automatic page advance, agenda and the media-streaming session
  int m_nNewQuickStart = 0;
  // Made with the viewer; m_pAdvanceDlg points at it unless a caller sets
  // another.
  std::unique_ptr<CPDAdvancePageDlg> m_pOwnAdvanceDlg = MakeAdvancePageDlg();
  std::unique_ptr<CPDAdvancePageDlg> MakeAdvancePageDlg() {
    auto dlg = std::make_unique<CPDAdvancePageDlg>(this);
    m_pAdvanceDlg = dlg.get();
    return dlg;
  }
  uint32_t m_dwRefSessionSVS = 0;
  uint8_t m_bMediaStreamingSeesionStarted = 0;
  platform::ScopedTimer m_closeStreamingTimer;
  tagAgendaValue m_oAgendaValue{0, 0, 0, 20};
  CPDArrayBase<int, 16> m_aAgendaDocs;
  // ---- annotation tool input; quick-start sharing ----

  static ActiveDoc& Active() { return PDActiveDocState(); }
};
