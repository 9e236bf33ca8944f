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
struct tagAgendaSettingParam;
struct PD_DOC_INFO;

// The module-to-UI callback (the same shape the viewer application sends
// its UI messages through).
using PDCallBack = CDvApp::Callback;
using MACPDToolType = int32_t;
using MACPDQsOption = int32_t;

// Operations are virtual so that the UI bridge's tests can watch them
// through a subclass; those without a body of their own here answer 0 and
// do nothing until the viewer carries them.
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

  // ---- the rest of what the UI bridge calls ------------------------------------------
  virtual void KillPendingDocOpenTimer() { m_oApp.KillPendingDocOpenTimer(); }
  virtual void SetExitMeetingFlag(int flag) { m_oApp.SetExitMeetingFlag(flag); }
  virtual bool GetOpeningDocStatus() { return false; }
  virtual void SetPanelist(bool) {}
  virtual void SetSessionCtrlInfo(long, long) {}
  virtual int NewWhiteBoard() { return 0; }
  virtual int NewPage() { return 0; }
  virtual int SelectDocument(int) { return 0; }
  virtual int GetDocAppType(int) { return 0; }
  virtual void* ClearCurrentDocument(int) { return nullptr; }
  virtual void CloseDocument(int) {}
  virtual void SetSiteLevelEnableSaveInSharing(bool on) { m_oApp.SetSiteLevelEnableSaveInSharing(on ? 1 : 0); }
  virtual int SaveFile() { return m_oApp.FileSave(0); }
  virtual int SaveAsFile() { return m_oApp.FileSaveAs(); }
  virtual int Undo() { return 0; }
  virtual int Redo() { return 0; }
  virtual int SelectPage(int, int) { return 0; }
  virtual int SynchronizeDisplays() { return 0; }
  virtual int GetPageCount(int) { return 0; }
  virtual int GetCurrentDocID() { return 0; }
  virtual int QsSetFrameSize(int docId, Rect frame) { return m_oApp.QsSetFrameSize(docId, &frame); }
  virtual void GetMenuCapbility(int, bool*) {}
  virtual int SetDocTabTitle(int, const char*) { return 0; }
  virtual int SetGroupTags(int, const char*, const char*) { return 0; }
  virtual bool CanceImporingDoc() { return false; }
  virtual bool CheckOpenPendingDocTimerFinished() { return CDvApp::m_bOpenPendingDocTimerFinished; }
  virtual void* GetCurrentImportingDoc() { return nullptr; }
  virtual int SaveAllFiles(const char* folder, int type) { return m_oApp.SaveAllFiles(folder, type); }
  virtual int PDClearAnnotation(int, int) { return 0; }
  virtual int ReEnroll(bool, long*) { return 0; }
  virtual int ImportSnapShot(const char*) { return 0; }
  virtual int GetDocCurrentPageIsHMFObjectPage(int) { return 0; }
  virtual int GetSaveAllFileState() { return m_oApp.GetSaveAllFileState(); }
  virtual int SetQVX2Status(unsigned long, unsigned long, unsigned long) { return 0; }
  virtual int CaptureSnapshot(signed char) { return 0; }
  virtual bool IsAgendaDoc(unsigned long) { return false; }
  virtual int SetPractiveSession(bool) { return 0; }
  virtual int SetPracticeDocInfo(long, long) { return 0; }
  virtual int ShareWebContent(const char*, int) { return 0; }
  virtual int ApplyGroupTags(int, unsigned long) { return 0; }
  virtual int SetParameters(long, int) { return 0; }
  virtual int SetAgendaParam(tagAgendaSettingParam*, int) { return 0; }
  virtual int GetDocInfo(unsigned long, PD_DOC_INFO&) { return 0; }
  virtual int ReceiveMediaStreamingMessage(unsigned long, unsigned, void*, void*) { return 0; }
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
  // 1 opened, 2 still converting, 3 cancelled, else not opened.
  virtual int OpenFile(const char*, int, bool) { return 0; }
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
  virtual platform::gfx::BitmapContext* CreateDocAsCG(int, const char*, int, int, int, const char*, int* rotation) {
    if (rotation != nullptr) *rotation = 0;
    return nullptr;
  }
  // On the main loop, when the print job's listener has ended.
  virtual void OnPDFPrintFinished() {
    if (DvPrintHandlers().archive) CDvApp::PDFFinishedHandler(nullptr, nullptr, nullptr);
  }
  virtual int SelectViewMode(int, int, int) { return 0; }
  virtual void NotifyUIViewState() {}
  virtual int GetZoomFactor() { return 0; }
  virtual int SetZoom(int, int) { return 0; }
  virtual double GetRealZoomFactor() { return 1; }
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
  virtual void OnWbViewScrollAdjust(int, int) {}
  virtual void OnWbSortViewScrollAdjust(int, int) {}
  virtual int OnSortViewKeyDown(unsigned short key) { return m_oApp.OnSortViewKeyDown(key); }
  virtual void PDWbSortCanvasMouseDown(int, int) {}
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
