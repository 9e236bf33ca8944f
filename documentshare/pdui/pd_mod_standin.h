// Stand-in for the document engine module until the viewer application
// lands: every operation the UI bridge calls is logged with its arguments
// ("SetHost 1") and answers a value that tests may set by name (0 unless
// set). A test's fake engine derives from it and overrides what it acts
// on (painting, ticks); CreatePDModInstance builds the fake then.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "documentshare/pdui/pd_ui_types.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/context.h"
#include "platform/gfx/point.h"

// Only pointers to these types are used below, so declaring them is enough.
class IPDMgrSink;
class IQVXPlaySink;

namespace platform::ui {
class View;
}

// Module start record.
struct tagPDData {
  IPDMgrSink* sink = nullptr;
  platform::ui::View* parentView = nullptr;
  void* conferenceEngine = nullptr;
  uint16_t conferenceHandle = 0;
  uint32_t sessionHandle = 0;
  uint32_t nodeID = 0;
  // Copying the record copies only the pointers, so the caller's text must stay alive for as long
  // as someone reads it through record().
  const char* nodeName = nullptr;
  const char* serverAddress = nullptr;
  uint32_t unused = 0;
  uint8_t isHost = 0;
  uint8_t isPresenter = 0;
  int32_t meetingType = 0;
  int16_t pointerType = 0;
};

// Void operations only log. Most operations with a result go through Call, which logs and then
// looks the result up in answers; a few read Answer directly and leave no trace in calls. The
// operations are virtual, so a derived engine can replace some and keep the logging of the rest,
// and the virtual destructor lets the owner delete it through a CPDMod pointer.
class CPDMod {
 public:
  using Factory = std::function<CPDMod*(const tagPDData&, PDCallBack)>;

  // The module for the record; the caller owns it.
  static CPDMod* CreatePDModInstance(const tagPDData& record, PDCallBack callback);
  // Null restores the plain stand-in.
  static void SetFactoryForTesting(Factory factory);

  CPDMod(const tagPDData& record, PDCallBack callback);
  virtual ~CPDMod();

  // Start, end and state.
  virtual void KillPendingDocOpenTimer() { Log("KillPendingDocOpenTimer"); }
  virtual void SetExitMeetingFlag(int flag) { Log("SetExitMeetingFlag", flag); }
  // Reads the answer without logging, so CallsNamed does not find this query.
  virtual bool GetOpeningDocStatus() { return Answer("GetOpeningDocStatus") != 0; }
  virtual void SetMeetingType(long type) { Log("SetMeetingType", type); }
  virtual void SetHost(bool on) { Log("SetHost", on); }
  virtual void SetPresenter(bool on) { Log("SetPresenter", on); }
  virtual void SetPanelist(bool on) { Log("SetPanelist", on); }
  virtual void SetSessionCtrlInfo(long a, long b) { Log("SetSessionCtrlInfo", a, b); }
  // Not tied to SetPresenter, which only logs: a test that wants true sets answers["IsPresenter"]
  // to a nonzero value. This query is not logged either.
  virtual bool IsPresenter() { return Answer("IsPresenter") != 0; }

  // Documents and pages.
  virtual int NewWhiteBoard() { return Call("NewWhiteBoard"); }
  virtual int NewPage() { return Call("NewPage"); }
  virtual int SelectDocument(int docID) { return Call("SelectDocument", docID); }
  virtual int GetDocAppType(int docID) { return Call("GetDocAppType", docID); }
  // The result is null whatever answers holds; a test that needs another one overrides this.
  virtual void* ClearCurrentDocument(int docID) { Log("ClearCurrentDocument", docID); return nullptr; }
  virtual void CloseDocument(int docID) { Log("CloseDocument", docID); }
  virtual void* GetDocByDocID(int docID) {
    // The number set as the answer becomes the pointer's value: 0 gives null, and 5 gives a
    // non-null token that can be compared but must not be dereferenced. It passes through an int,
    // so a real 64-bit address would not survive the trip.
    return reinterpret_cast<void*>(static_cast<intptr_t>(Call("GetDocByDocID", docID)));
  }
  virtual void SetSiteLevelEnableSaveInSharing(bool on) { Log("SetSiteLevelEnableSaveInSharing", on); }
  virtual int SaveFile() { return Call("SaveFile"); }
  virtual int SaveAsFile() { return Call("SaveAsFile"); }
  virtual int Undo() { return Call("Undo"); }
  virtual int Redo() { return Call("Redo"); }
  virtual int SelectPage(int docID, int page) { return Call("SelectPage", docID, page); }
  virtual int DocumentRotate(int angle) { return Call("DocumentRotate", angle); }
  virtual int SynchronizeDisplays() { return Call("SynchronizeDisplays"); }
  virtual int GetPageCount(int docID) { return Call("GetPageCount", docID); }
  virtual int GetCurrentDocID() { return Call("GetCurrentDocID"); }
  virtual int QsSetFrameSize(int docID, Rect frame) {
    // Edges are logged in the order top, left, bottom, right: document 3 with a frame 800 wide and
    // 600 high at the origin gives "QsSetFrameSize 3 0 0 600 800".
    return Call("QsSetFrameSize", docID, frame.top, frame.left, frame.bottom, frame.right);
  }
  // The answer is looked up under the name and the item together, as in "GetMenuCapbility 7", so a
  // test can switch items one by one.
  virtual void GetMenuCapbility(int item, bool* available);
  // A null title is logged as empty text, because a null char pointer must not be written to a
  // stream.
  virtual int SetDocTabTitle(int docID, const char* title) { return Call("SetDocTabTitle", docID, title ? title : ""); }
  virtual int SetGroupTags(int docID, const char* tag, const char* value) { return Call("SetGroupTags", docID, tag, value); }
  virtual bool CanceImporingDoc() { return Call("CanceImporingDoc") != 0; }
  virtual bool CheckOpenPendingDocTimerFinished() { return Call("CheckOpenPendingDocTimerFinished") != 0; }
  virtual void* GetCurrentImportingDoc() {
    // The answer serves as a token here too, as in GetDocByDocID; unset means null, no document
    // being imported.
    return reinterpret_cast<void*>(static_cast<intptr_t>(Call("GetCurrentImportingDoc")));
  }

  virtual int Goto(int docID, int step) { return Call("Goto", docID, step); }
  virtual int SaveAllFiles(const char* path, int type) { return Call("SaveAllFiles", path ? path : "", type); }
  virtual int PDClearAnnotation(int docID, int type) { return Call("PDClearAnnotation", docID, type); }
  // Only whether value is present is logged, as 1 or 0, since an address would differ from run to
  // run. Nothing is written through it.
  virtual int ReEnroll(bool on, long* value) { return Call("ReEnroll", on, value != nullptr); }
  virtual int ImportSnapShot(const char* path) { return Call("ImportSnapShot", path ? path : ""); }
  virtual int GetDocCurrentPageIsHMFObjectPage(int docID) { return Call("GetDocCurrentPageIsHMFObjectPage", docID); }
  virtual int GetSaveAllFileState() { return Call("GetSaveAllFileState"); }
  virtual int SetQVX2Status(unsigned long a, unsigned long b, unsigned long c) { return Call("SetQVX2Status", a, b, c); }
  // Recorded playback: binds the viewer to the playback adapter's sink.
  virtual int QVX2_Initialize(IQVXPlaySink* sink) { return Call("QVX2_Initialize", sink != nullptr); }
  // The cast makes the log show a number; a signed char would be written to the stream as a
  // character.
  virtual int CaptureSnapshot(signed char on) { return Call("CaptureSnapshot", int(on)); }
  virtual bool IsAgendaDoc(unsigned long docID) { return Call("IsAgendaDoc", docID) != 0; }
  virtual int SetPractiveSession(bool on) { return Call("SetPractiveSession", on); }
  virtual int SetPracticeDocInfo(long a, long b) { return Call("SetPracticeDocInfo", a, b); }
  virtual int ShareWebContent(const char* url, int kind) { return Call("ShareWebContent", url ? url : "", kind); }
  virtual int ApplyGroupTags(int docID, unsigned long tags) { return Call("ApplyGroupTags", docID, tags); }
  virtual int SetParameters(long a, int b) { return Call("SetParameters", a, b); }
  virtual int SetAgendaParam(tagAgendaSettingParam* param, int count) {
    // The entries behind param are not read; the log holds its presence and the count.
    return Call("SetAgendaParam", param != nullptr, count);
  }
  // The info record is left as the caller passed it, even when the answer is set to report
  // success. A test that needs its fields overrides this and fills them.
  virtual int GetDocInfo(unsigned long docID, PD_DOC_INFO&) { return Call("GetDocInfo", docID); }
  virtual int ReceiveMediaStreamingMessage(unsigned long message, unsigned param, void* p1, void* p2) {
    return Call("ReceiveMediaStreamingMessage", message, param, p1 != nullptr, p2 != nullptr);
  }
  virtual int QsSetProperty(long docID, long page, const char* name, MACPDQsOption kind, void* value) {
    return Call("QsSetProperty", docID, page, name ? name : "", kind, value != nullptr);
  }
  virtual int QsGetProperty(long docID, long page, const char* name, MACPDQsOption kind, void** value) {
    // The pointer behind value is not written, so the caller's variable must have a usable start
    // value.
    return Call("QsGetProperty", docID, page, name ? name : "", kind, value != nullptr);
  }
  // Share-file record of a quick-start share: path, title, a value, the
  // document id (the engine writes 0xFFE0000 for the quick-start one).
  struct ShareFileInfo {
    // Both texts are borrowed: the record does not free them, and they must live through the call
    // it is passed to.
    const char* path = nullptr;
    const char* title = nullptr;
    int32_t value = 0;
    int32_t docID = 0;
  };
  // The record is passed by reference so that an engine can write docID back. This version writes
  // nothing, so docID stays at what the caller put there, 0 by default.
  virtual int ShareQuickStart(ShareFileInfo& info) {
    return Call("ShareQuickStart", info.path ? info.path : "", info.title ? info.title : "");
  }
  virtual int ShareQuickStartWithoutHMFFile(ShareFileInfo& info) {
    // The path is left out of the entry, so a test can check only the title here.
    return Call("ShareQuickStartWithoutHMFFile", info.title ? info.title : "");
  }

  // Opening and saving documents. OpenFile answers 1 opened, 2 still
  // converting, 3 cancelled, else not opened.
  virtual int OpenFile(const char* path, int type, bool byPath) {
    // With no answer set this gives 0, which counts as not opened; a test picks another outcome
    // through answers["OpenFile"].
    return Call("OpenFile", path ? path : "", type, byPath);
  }
  virtual int SavePDOpenDocumentParams(ShareFileInfo& info, unsigned long openStyle, bool many, bool agenda) {
    // The record's title, value and docID do not appear in the entry.
    return Call("SavePDOpenDocumentParams", info.path ? info.path : "", openStyle, many, agenda);
  }
  virtual int SaveAsForPDF(int docID, const char* folder, const char* name, const char* pdfPath) {
    return Call("SaveAsForPDF", docID, folder ? folder : "", name ? name : "", pdfPath ? pdfPath : "");
  }
  virtual int SaveAllFilesForPDF(const char* folder, const char* pdfPath) {
    return Call("SaveAllFilesForPDF", folder ? folder : "", pdfPath ? pdfPath : "");
  }
  // A page picture of about width x height (page 0-based) with the page's
  // rotation in degrees; null when the page cannot be drawn. The caller
  // owns the context.
  virtual platform::gfx::BitmapContext* CreateDocAsCG(int docID, const char* path, int page, int width, int height,
                                                      const char* type, int* rotation) {
    Log("CreateDocAsCG", docID, path ? path : "", page, width, height, type ? type : "");
    // The rotation is set even though no picture is made, so a caller that reads it before
    // checking the result finds a defined value. The null result does not depend on answers.
    if (rotation) *rotation = 0;
    return nullptr;
  }

  // The end of a print-to-PDF job's data, on the main thread: the viewer
  // imports the pages.
  virtual void OnPDFPrintFinished() { Log("OnPDFPrintFinished"); }

  // View mode and zoom.
  virtual int SelectViewMode(int docID, int mode, int flag) { return Call("SelectViewMode", docID, mode, flag); }
  virtual void NotifyUIViewState() { Log("NotifyUIViewState"); }
  virtual int GetZoomFactor() { return Call("GetZoomFactor"); }
  virtual int SetZoom(int zoom, int mode) { return Call("SetZoom", zoom, mode); }
  // Falls back to 1, not 0, so an unset factor means unscaled and can be divided by. Answers are
  // whole numbers: a test that stores 1.5 gets 1, so a fractional factor needs an override.
  virtual double GetRealZoomFactor() { return Answer("GetRealZoomFactor", 1); }

  // Annotation tools.
  virtual int OnAnnoControlNotify(MACPDToolType tool, platform::gfx::Point* a, platform::gfx::Point* b, void* data);
  // The three pointers are unnamed and not logged; only the tool is.
  virtual int OnAnnoObjectCreate(MACPDToolType tool, void*, void*, void*) { return Call("OnAnnoObjectCreate", tool); }

  // The views' events and painting.
  virtual void WbCanvasPaint(platform::gfx::Context* context, Rect rect) {
    (void)context;
    // Nothing is drawn. The log records which area was asked for, in the order top, left, bottom,
    // right.
    Log("WbCanvasPaint", rect.top, rect.left, rect.bottom, rect.right);
  }
  virtual void WbSortCanvasPaint(platform::gfx::Context* context, LongRect rect) {
    (void)context;
    Log("WbSortCanvasPaint", rect.top, rect.left, rect.bottom, rect.right);
  }
  virtual void OnPDWbSize() { Log("OnPDWbSize"); }
  virtual void OnWbViewScrollAdjust(int x, int y) { Log("OnWbViewScrollAdjust", x, y); }
  virtual void OnWbSortViewScrollAdjust(int x, int y) { Log("OnWbSortViewScrollAdjust", x, y); }
  virtual void OnWbViewMouseDown(int x, int y, unsigned flags) { Log("OnWbViewMouseDown", x, y, flags); }
  virtual void OnWbViewMouseUp(int x, int y, unsigned flags) { Log("OnWbViewMouseUp", x, y, flags); }
  virtual void OnWbViewMouseMoved(int x, int y) { Log("OnWbViewMouseMoved", x, y); }
  // An unsigned short is written as a number, so key 13 gives "OnWbViewKeyDown 13".
  virtual void OnWbViewKeyDown(unsigned short key) { Log("OnWbViewKeyDown", key); }
  virtual void OnSortViewKeyDown(unsigned short key) { Log("OnSortViewKeyDown", key); }
  virtual void PDWbSortCanvasMouseDown(int x, int y) { Log("PDWbSortCanvasMouseDown", x, y); }
  // Each tick adds an entry, so calls grows for as long as a timer runs, unless a test clears it.
  virtual void OnWbViewOnTimer() { Log("OnWbViewOnTimer"); }

  // Automatic page advance.
  virtual int StartAdvancePage(int docID, bool returnToBeginning, int seconds) {
    // The flag is logged as 1 or 0: document 3, returning to the beginning, every 10 seconds gives
    // "StartAdvancePage 3 1 10".
    return Call("StartAdvancePage", docID, returnToBeginning, seconds);
  }
  virtual int StopAdvancePage() { return Call("StopAdvancePage"); }
  virtual int OnTimerHandleAdvancePage() { return Call("OnTimerHandleAdvancePage"); }
  // Gives back the value it was passed and does not look in answers.
  virtual bool SetAdvPageReturnToBeginning(bool on) { Log("SetAdvPageReturnToBeginning", on); return on; }

  // What the stand-in was asked, oldest first; what it answers.
  std::vector<std::string> calls;
  // Keyed by the operation's bare name, whatever its arguments, except for GetMenuCapbility, whose
  // key includes the item. Setting a key for an operation that does not read answers has no
  // effect.
  std::map<std::string, long> answers;
  // Only the calls whose name is name.
  std::vector<std::string> CallsNamed(const std::string& name) const;

  const tagPDData& record() const { return m_record; }
  PDCallBack callback() const { return m_callback; }

 protected:
  // Writes the name and then a space and the value for each argument, so Goto(3, -1) becomes "Goto
  // 3 -1" and a call without arguments is the bare name. Texts are not quoted, so a path with a
  // space looks like two arguments.
  template <typename... A>
  void Log(const char* name, const A&... args) {
    std::ostringstream out;
    out << name;
    ((out << ' ' << args), ...);
    calls.push_back(out.str());
  }
  long Answer(const std::string& name, long fallback = 0) const {
    // Uses find and not the index operator, which would add a zero entry for each name asked about
    // and could not be used in a const method.
    auto it = answers.find(name);
    return it == answers.end() ? fallback : it->second;
  }
  // Logs first, then answers by name alone: with answers["GetPageCount"] set to 12,
  // GetPageCount(3) adds "GetPageCount 3" and gives 12 for any document. The stored long is
  // narrowed to int, so answers should fit one.
  template <typename... A>
  int Call(const char* name, const A&... args) {
    Log(name, args...);
    return static_cast<int>(Answer(name));
  }

 private:
  // A copy, so the caller's record itself may go once the constructor returns, though not what its
  // pointers refer to.
  tagPDData m_record;
  PDCallBack m_callback;
};
