// The module facade: the one object through which the plug-in's UI bridge
// drives the document viewer. It owns the viewer application, builds it
// from the start record, binds the conference data view to its engine
// and forwards the UI's requests, converting the UI's UTF-8 strings to the
// viewer's wide strings and back. Main thread only.
//
// Beside it, the tab-title stack: titles the UI sets for documents before
// the module exists, applied when such a document is added to the viewer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_palette.h"
#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "platform/gfx/context.h"

class IArmNodeController;

// The module start record, filled by the UI bridge (pointer fields are
// pointer-sized).
struct tagPDData {
  void* pHostSink = nullptr;               // kept by the bridge
  void* pParentView = nullptr;             // used by the bridge
  IArmNodeController* pEngine = nullptr;   // null in recorded playback
  uint16_t wConfHandle = 0;
  uint32_t dwSessionHandle = 0;
  uint32_t dwNodeID = 0;
  const char* pszNodeName = nullptr;       // UTF-8
  const char* pszServerAddress = nullptr;  // UTF-8
  uint32_t dwReserved = 0;
  uint8_t bHost = 0;
  uint8_t bPresenter = 0;
  int32_t nMeetingType = 0;                // handed over later through SetMeetingType
  uint32_t dwPointerType = 0;              // its low 16 bits are the pointer colour index
};

// 0 previous, 1 next.
enum MACPDStep : int32_t { kPDStepPrevious = 0, kPDStepNext = 1 };

namespace platform::gfx {
class BitmapContext;
struct Point;
}  // namespace platform::gfx
class IQVXPlaySink;

// The module-to-UI callback (the same shape the viewer application sends
// its UI messages through).
using PDCallBack = CDvApp::Callback;
using MACPDToolType = int32_t;
using MACPDQsOption = int32_t;

// Operations are virtual so that the UI bridge's tests can watch them
// through a subclass. Where the viewer's operation answers nothing, the
// facade answers 0.
class CPDMod {
 public:
  using Factory = std::function<CPDMod*(tagPDData&, PDCallBack)>;

  // The caller owns the facade.
  static CPDMod* CreatePDModInstance(tagPDData& data, CDvApp::Callback callback);
  // A test's own module in place of the facade; null restores the facade.
  static void SetFactoryForTesting(Factory factory);
  CPDMod(tagPDData& data, CDvApp::Callback callback);
  virtual ~CPDMod() = default;
  CPDMod(const CPDMod&) = delete;
  CPDMod& operator=(const CPDMod&) = delete;

  CDvApp& GetApp() { return m_oApp; }
  virtual int QVX2_Initialize(void* playSink);

  // ---- roles and settings -------------------------------------------------
  virtual int SetHost(bool on);
  virtual int SetPresenter(bool on);
  virtual bool IsPresenter() const;
  virtual int SetMeetingType(int type);

  // ---- documents -------------------------------------------------------------
  virtual unsigned short GetDocCount() const;
  // 0 when there is no such document.
  virtual unsigned long GetDocIDByIndex(int index) const;
  // Empty when there is no such document.
  virtual std::string GetDocTitle(int docID) const;
  virtual CPDDocument* GetDocByDocID(unsigned long docID) const;

  // ---- tags ----------------------------------------------------------------------
  // type is the document id; 0 for a null name or value, else 1.
  virtual int SetTagValue(unsigned int type, const char* name, const char* value);
  // Writes at most size bytes of the value (of the bracketed name) as UTF-8
  // into out, always terminated (nothing for size 0); an unset tag gives an
  // empty string. 1.
  virtual int GetTagValue(unsigned int type, const char* name, char* out, size_t size);

  // ---- navigation and views ------------------------------------------------------------
  // Step 1 is the down-arrow key on the page view, 0 the up-arrow key;
  // anything else does nothing and gives 0. The document is not used.
  virtual int Goto(int docID, MACPDStep step);
  // 0 asks for a clockwise turn (1), anything else for the other way (0).
  virtual int DocumentRotate(int direction);
  // The page canvas's paint: the page view draws its page into context.
  virtual void WbCanvasPaint(platform::gfx::Context* context, Rect rect);
  // The thumbnail canvas's paint, then the refresh of both views.
  virtual void WbSortCanvasPaint(platform::gfx::Context* context, LongRect rect);
  virtual int OnWbViewKeyDown(unsigned short key);
  virtual int OnWbViewMouseDown(int x, int y, unsigned int modifiers);
  virtual int OnWbViewMouseUp(int x, int y, unsigned int modifiers);
  virtual int OnWbViewMouseMoved(int x, int y);
  virtual int OnWbViewOnTimer();
  virtual bool WbViewTimerMaySleep() { return m_oApp.WbViewTimerMaySleep(); }
  virtual void SetWbViewTimerWake(std::function<void()> wake) { m_oApp.SetWbViewTimerWake(std::move(wake)); }

  // ---- the rest of what the UI bridge calls ------------------------------------------
  virtual void KillPendingDocOpenTimer() { m_oApp.KillPendingDocOpenTimer(); }
  virtual void SetExitMeetingFlag(int flag) { m_oApp.SetExitMeetingFlag(flag); }
  virtual bool GetOpeningDocStatus() { return m_oApp.GetOpeningDocStatus() != 0; }
  virtual int SetPanelist(bool on) {
    m_oApp.SetPanelist(on ? 1 : 0);
    return 0;
  }
  virtual int SetSessionCtrlInfo(long presenterRights, long clientFlags) {
    m_oApp.SetSessionCtrlInfo(static_cast<unsigned long>(presenterRights), static_cast<unsigned long>(clientFlags));
    return 0;
  }
  virtual void NewWhiteBoard() { m_oApp.ShareWhiteBoard(); }
  // The viewer's own command answers nothing; 0.
  virtual int NewPage() {
    m_oApp.NewPage();
    return 0;
  }
  virtual int SelectDocument(int docID) {
    m_oApp.SwitchDocument(static_cast<unsigned long>(static_cast<uint32_t>(docID)), 1);
    return 0;
  }
  virtual int GetDocAppType(int docID) { return m_oApp.GetDocAppType(docID); }
  virtual int ClearCurrentDocument(int docID) {
    return m_oApp.ClearCurrentDocument(static_cast<unsigned long>(static_cast<uint32_t>(docID)), 1);
  }
  virtual void CloseDocument(int docID) { m_oApp.CloseDocument(docID); }
  virtual void SetSiteLevelEnableSaveInSharing(bool on) { m_oApp.SetSiteLevelEnableSaveInSharing(on ? 1 : 0); }
  virtual int SaveFile() { return m_oApp.FileSave(0); }
  virtual int SaveAsFile() { return m_oApp.FileSaveAs(); }
  virtual int Undo() { return m_oApp.Undo(); }
  virtual int Redo() { return m_oApp.Redo(); }
  virtual int SelectPage(int docID, int page) {
    m_oApp.SelectSlide(docID, page);
    return 0;
  }
  virtual int SynchronizeDisplays() {
    m_oApp.SynchronizeDisplays();
    return 0;
  }
  virtual int GetPageCount(int docID) { return static_cast<int>(m_oApp.GetPageCount(docID)); }
  virtual int GetCurrentDocID() { return static_cast<int>(m_oApp.GetCurrentDocID()); }
  virtual int QsSetFrameSize(int docId, Rect frame) { return m_oApp.QsSetFrameSize(docId, &frame); }
  virtual int GetMenuCapbility(int item, bool* enabled) {
    m_oApp.GetMenuCapbility(item, enabled);
    return 0;
  }
  virtual void SetDocTabTitle(int docID, const char* title) { m_oApp.SetDocTabTitle(docID, title); }
  virtual int SetGroupTags(signed char kind, const char* name, const char* value);
  virtual void CanceImporingDoc() { m_oApp.SetDeleteDocStatus(1); }
  virtual bool CheckOpenPendingDocTimerFinished() { return CDvApp::m_bOpenPendingDocTimerFinished; }
  virtual CPDDocument* GetCurrentImportingDoc() { return m_oApp.GetCurrentImportingDoc(); }
  virtual int SaveAllFiles(const char* folder, int type) { return m_oApp.SaveAllFiles(folder, type); }
  virtual int PDClearAnnotation(int docID, int type) {
    m_oApp.ClearAnnotation(docID, static_cast<CDvApp::MACPDClearType>(type));
    return 0;
  }
  // The pointer is not used.
  virtual int ReEnroll(bool breakOut, long*) {
    m_oApp.ReEnroll(breakOut ? 1 : 0);
    return 0;
  }
  virtual int ImportSnapShot(const char* path) { return OpenFile(path, 1, false); }
  virtual int GetDocCurrentPageIsHMFObjectPage(int docID) { return m_oApp.GetDocCurrentPageIsHMFObjectPage(docID) ? 1 : 0; }
  virtual int GetSaveAllFileState() { return m_oApp.GetSaveAllFileState(); }
  virtual int SetQVX2Status(unsigned long command, unsigned long a, unsigned long b) {
    return m_oApp.QvxDoCommand(command, a, b);
  }
  virtual int CaptureSnapshot(signed char on) { return m_oApp.CaptureSnapshot(on); }
  virtual bool IsAgendaDoc(unsigned long docID) { return m_oApp.IsAgendaDoc(docID); }
  virtual int SetPractiveSession(bool on) {
    m_oApp.SetPractiveSession(on ? 1 : 0);
    return 0;
  }
  virtual int SetPracticeDocInfo(long docID, long lastIndex) {
    m_oApp.SetPracticeInfo(docID, lastIndex);
    return 0;
  }
  virtual int ShareWebContent(const char* address, int kind);
  virtual int ApplyGroupTags(signed char kind, int value) { return m_oApp.DvApplyGroupTags(kind, value); }
  virtual int SetParameters(long id, int value) {
    m_oApp.SetParameters(id, value);
    return 0;
  }
  // 0 when the viewer took the settings, else -1.
  virtual int SetAgendaParam(tagAgendaSettingParam* param, int mode) { return m_oApp.SetAgendaParam(param, mode) ? 0 : -1; }
  virtual int GetDocInfo(unsigned long docID, PD_DOC_INFO& info) { return m_oApp.GetDocInfo(docID, info); }
  virtual int ReceiveMediaStreamingMessage(unsigned long message, unsigned param, void* p1, void* p2) {
    m_oApp.ReceiveMediaStreamingMessage(message, param, p1, p2);
    return 0;
  }
  // The viewer's tag operations.
  virtual unsigned long GetTagValueLength(unsigned int type, const char* name);
  virtual void ClearTagValueList() { m_oApp.ClearTagValueList(); }
  // Nothing; 0.
  virtual int NewInstance() { return 0; }
  // The name is UTF-8; a text (kind 2) read back is UTF-8 too, valid until
  // the next call.
  virtual int QsSetProperty(long docId, long page, const char* name, MACPDQsOption kind, void* value);
  virtual int QsGetProperty(long docId, long page, const char* name, MACPDQsOption kind, void** value);
  // Share-file record of a quick-start share: path, title, a value, the
  // document id (the engine writes 0xFFE0000 for the quick-start one).
  using ShareFileInfo = tagMacPDShareFileInfo;
  // 1 when the quick-start page is shared (its id is in info).
  virtual int ShareQuickStart(ShareFileInfo& info) {
    m_oApp.ShareQuickStart(&info);
    return info.docID != 0 ? 1 : 0;
  }
  virtual int ShareQuickStartWithoutHMFFile(ShareFileInfo& info) {
    m_oApp.ShareQuickStartWithoutHMFFile(&info);
    return info.docID != 0 ? 1 : 0;
  }
  // 1 opened, 2 still converting, 3 cancelled, else not opened; 0 at once
  // while another document is being opened.
  virtual int OpenFile(const char* path, int fileType, bool flag);
  virtual int SavePDOpenDocumentParams(ShareFileInfo& info, unsigned long style, bool several, bool agenda) {
    return m_oApp.SavePDOpenDocumentParams(info.path, style, several ? 1 : 0, agenda ? 1 : 0);
  }
  virtual int SaveAsForPDF(int docID, const char* folder, const char* name, const char* pdfPath) {
    return m_oApp.SaveAsForPDF(docID, folder, name, pdfPath);
  }
  virtual int SaveAllFilesForPDF(const char* folder, const char* pdfFolder) {
    return m_oApp.SaveAllFilesForPDF(folder, pdfFolder);
  }
  // A page picture (page 0-based) with the page's rotation in degrees;
  // null when the page cannot be drawn. The caller owns the context.
  virtual platform::gfx::BitmapContext* CreateDocAsCG(int docID, const char* path, int page, int width, int height,
                                                      const char* imageType, int* rotation);
  // On the main loop, when the print job's listener has ended.
  virtual void OnPDFPrintFinished() {
    if (DvPrintHandlers().archive) CDvApp::PDFFinishedHandler(nullptr, nullptr, nullptr);
  }
  virtual int SelectViewMode(int docID, int mode, int value) {
    m_oApp.SelectViewMode(docID, mode, value);
    return 0;
  }
  virtual void NotifyUIViewState() { m_oApp.NotifyUIZoomState(); }
  virtual int GetZoomFactor() { return static_cast<int>(m_oApp.GetZoomFactor()); }
  virtual int SetZoom(int docID, int zoom) {
    m_oApp.SetZoom(docID, zoom);
    return 0;
  }
  virtual double GetRealZoomFactor() { return static_cast<double>(m_oApp.GetRealZoomFactor()); }
  virtual int OnAnnoControlNotify(MACPDToolType tool, platform::gfx::Point* p1, platform::gfx::Point* p2, void* data) {
    return m_oApp.OnAnnoControlNotify(tool, p1, p2, data);
  }
  virtual int OnAnnoObjectCreate(MACPDToolType tool, void* record, void* a, void* b) {
    return m_oApp.OnAnnoObjectCreate(tool, record, a, b);
  }
  // The page view was laid out again (a resize or a scroll): at a new
  // size the page is fitted again at once, in the frame of the resize.
  virtual void OnPDWbSize() {
    Rect r{};
    if (m_bSizing || !m_oApp.GetWbViewRect(r)) return;
    if (m_bSized && r.right - r.left == m_oWbSize.right - m_oWbSize.left &&
        r.bottom - r.top == m_oWbSize.bottom - m_oWbSize.top) {
      return;
    }
    m_bSized = true;
    m_oWbSize = r;
    // Laying the page out scrolls the view, which comes back here.
    m_bSizing = true;
    m_oApp.OnSize();
    m_bSizing = false;
  }
  virtual void OnWbViewScrollAdjust(int x, int y) { m_oApp.OnWbViewScrollAdjust(x, y); }
  virtual void OnWbSortViewScrollAdjust(int x, int y) { m_oApp.OnWbSortViewScrollAdjust(x, y); }
  virtual int OnSortViewKeyDown(unsigned short key) { return m_oApp.OnSortViewKeyDown(key); }
  virtual void PDWbSortCanvasMouseDown(int x, int y) { m_oApp.PDWbSortCanvasMouseDown(x, y); }
  virtual int StartAdvancePage(int docId, bool returnToBeginning, int seconds) {
    m_oApp.StartAdvancePage(docId, returnToBeginning, seconds);
    return 0;
  }
  virtual int StopAdvancePage() {
    m_oApp.StopAdvancePage();
    return 0;
  }
  virtual int OnTimerHandleAdvancePage() {
    m_oApp.OnTimerHandleAdvancePage();
    return 0;
  }
  virtual bool SetAdvPageReturnToBeginning(bool on) {
    m_oApp.SetAdvPageReturnToBeginning(on);
    return on;
  }

 private:
  CDvApp m_oApp;
  Rect m_oWbSize{};
  bool m_bSized = false;
  bool m_bSizing = false;
};

// Titles kept for documents not yet added: items (text, document id, 1)
// in the order they came, owned by the stack until applied.
extern CPDArrayBase<CItem*, 16> g_aTabRenameStack;
// Keeps a UTF-8 title for the document; an earlier one for it stays too.
void RestoreDocTabTitle(int docID, const char* title);
// Deletes every kept title (tests).
void ClearTabRenameStack();
