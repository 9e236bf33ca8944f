// The bridge's tests' module: every operation the bridge calls on the
// module is logged with its arguments ("SetHost 1") and answers a value the
// test may set by name (0 unless set). The facade underneath is built as
// usual but none of its operations runs.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/pdui/pd_ui_types.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/context.h"
#include "platform/gfx/point.h"

namespace pdui_test {

// The overrides rest on three helpers: Log appends a line to calls, Answer looks a value up in
// answers, and Call does both. GetOpeningDocStatus, IsPresenter and GetRealZoomFactor use Answer
// alone, so they leave no trace in calls and a test cannot count them.
class LoggingPDMod : public CPDMod {
 public:
  // The base class is built first with the caller's record; m_record is a copy taken after that,
  // so later changes to the caller's record do not show in record().
  LoggingPDMod(tagPDData& record, PDCallBack callback) : CPDMod(record, callback), m_record(record), m_callback(callback) {}

  // Start, end and state.
  void KillPendingDocOpenTimer() override { Log("KillPendingDocOpenTimer"); }
  void SetExitMeetingFlag(int flag) override { Log("SetExitMeetingFlag", flag); }
  bool GetOpeningDocStatus() override { return Answer("GetOpeningDocStatus") != 0; }
  int SetMeetingType(int type) override { return Call("SetMeetingType", type); }
  // A bool is streamed as 1 or 0, so tests compare with "SetHost 1", not "SetHost true".
  int SetHost(bool on) override { return Call("SetHost", on); }
  int SetPresenter(bool on) override { return Call("SetPresenter", on); }
  int SetPanelist(bool on) override { return Call("SetPanelist", on); }
  int SetSessionCtrlInfo(long a, long b) override { return Call("SetSessionCtrlInfo", a, b); }
  bool IsPresenter() const override { return Answer("IsPresenter") != 0; }

  // Documents and pages.
  void NewWhiteBoard() override { Log("NewWhiteBoard"); }
  int NewPage() override { return Call("NewPage"); }
  int SelectDocument(int docID) override { return Call("SelectDocument", docID); }
  int GetDocAppType(int docID) override { return Call("GetDocAppType", docID); }
  int ClearCurrentDocument(int docID) override { return Call("ClearCurrentDocument", docID); }
  void CloseDocument(int docID) override { Log("CloseDocument", docID); }
  // The answer is a number made into a pointer, with 0 as null for no document. It passes through
  // int on the way, so use small marker values; the result is fit for comparing, not for
  // dereferencing.
  CPDDocument* GetDocByDocID(unsigned long docID) const override {
    return reinterpret_cast<CPDDocument*>(static_cast<intptr_t>(Call("GetDocByDocID", docID)));
  }
  void SetSiteLevelEnableSaveInSharing(bool on) override { Log("SetSiteLevelEnableSaveInSharing", on); }
  int SaveFile() override { return Call("SaveFile"); }
  int SaveAsFile() override { return Call("SaveAsFile"); }
  int Undo() override { return Call("Undo"); }
  int Redo() override { return Call("Redo"); }
  int SelectPage(int docID, int page) override { return Call("SelectPage", docID, page); }
  int DocumentRotate(int angle) override { return Call("DocumentRotate", angle); }
  int SynchronizeDisplays() override { return Call("SynchronizeDisplays"); }
  int GetPageCount(int docID) override { return Call("GetPageCount", docID); }
  int GetCurrentDocID() override { return Call("GetCurrentDocID"); }
  // The frame is logged in the order top, left, bottom, right, after the document ID.
  int QsSetFrameSize(int docID, Rect frame) override {
    return Call("QsSetFrameSize", docID, frame.top, frame.left, frame.bottom, frame.right);
  }
  // The answer's key includes the item: answers["GetMenuCapbility 7"] = 1 makes item 7 available
  // and no other. Without an entry *available is not written, so the caller's starting value
  // stands. The return value is 0 in either case.
  int GetMenuCapbility(int item, bool* available) override {
    Log("GetMenuCapbility", item);
    auto it = answers.find("GetMenuCapbility " + std::to_string(item));
    if (available && it != answers.end()) *available = it->second != 0;
    return 0;
  }
  // A null title is logged as an empty string. The separating space is still written, so the entry
  // for document 5 is "SetDocTabTitle 5 " with a space at its end.
  void SetDocTabTitle(int docID, const char* title) override { Log("SetDocTabTitle", docID, title ? title : ""); }
  // The cast to int matters: a signed char would be streamed as a character, not as its number.
  // tag and value are streamed as they come, so both must be non-null.
  int SetGroupTags(signed char kind, const char* tag, const char* value) override {
    return Call("SetGroupTags", int(kind), tag, value);
  }
  void CanceImporingDoc() override { Log("CanceImporingDoc"); }
  // Reads as not finished until the test sets a nonzero answer.
  bool CheckOpenPendingDocTimerFinished() override { return Call("CheckOpenPendingDocTimerFinished") != 0; }
  CPDDocument* GetCurrentImportingDoc() override {
    return reinterpret_cast<CPDDocument*>(static_cast<intptr_t>(Call("GetCurrentImportingDoc")));
  }

  int Goto(int docID, MACPDStep step) override { return Call("Goto", docID, int(step)); }
  int SaveAllFiles(const char* path, int type) override { return Call("SaveAllFiles", path ? path : "", type); }
  int PDClearAnnotation(int docID, int type) override { return Call("PDClearAnnotation", docID, type); }
  // Pointers are logged as 1 or 0 for present or null, because addresses differ between runs.
  // Nothing is stored through value.
  int ReEnroll(bool on, long* value) override { return Call("ReEnroll", on, value != nullptr); }
  int ImportSnapShot(const char* path) override { return Call("ImportSnapShot", path ? path : ""); }
  int GetDocCurrentPageIsHMFObjectPage(int docID) override { return Call("GetDocCurrentPageIsHMFObjectPage", docID); }
  int GetSaveAllFileState() override { return Call("GetSaveAllFileState"); }
  int SetQVX2Status(unsigned long a, unsigned long b, unsigned long c) override { return Call("SetQVX2Status", a, b, c); }
  // Recorded playback: binds the viewer to the playback adapter's sink.
  int QVX2_Initialize(void* sink) override { return Call("QVX2_Initialize", sink != nullptr); }
  int CaptureSnapshot(signed char on) override { return Call("CaptureSnapshot", int(on)); }
  bool IsAgendaDoc(unsigned long docID) override { return Call("IsAgendaDoc", docID) != 0; }
  int SetPractiveSession(bool on) override { return Call("SetPractiveSession", on); }
  int SetPracticeDocInfo(long a, long b) override { return Call("SetPracticeDocInfo", a, b); }
  int ShareWebContent(const char* url, int kind) override { return Call("ShareWebContent", url ? url : "", kind); }
  int ApplyGroupTags(signed char kind, int value) override { return Call("ApplyGroupTags", int(kind), value); }
  int SetParameters(long a, int b) override { return Call("SetParameters", a, b); }
  int SetAgendaParam(tagAgendaSettingParam* param, int count) override {
    return Call("SetAgendaParam", param != nullptr, count);
  }
  // The info structure is left untouched and does not appear in the log; a test controls only the
  // return value.
  int GetDocInfo(unsigned long docID, PD_DOC_INFO&) override { return Call("GetDocInfo", docID); }
  int ReceiveMediaStreamingMessage(unsigned long message, unsigned param, void* p1, void* p2) override {
    return Call("ReceiveMediaStreamingMessage", message, param, p1 != nullptr, p2 != nullptr);
  }
  int QsSetProperty(long docID, long page, const char* name, MACPDQsOption kind, void* value) override {
    return Call("QsSetProperty", docID, page, name ? name : "", kind, value != nullptr);
  }
  // *value is not written even when the answer is nonzero, so the caller's pointer keeps what it
  // held before.
  int QsGetProperty(long docID, long page, const char* name, MACPDQsOption kind, void** value) override {
    return Call("QsGetProperty", docID, page, name ? name : "", kind, value != nullptr);
  }
  int ShareQuickStart(ShareFileInfo& info) override {
    return Call("ShareQuickStart", info.path ? info.path : "", info.title ? info.title : "");
  }
  // Logs the title alone, unlike ShareQuickStart, which logs the path before it.
  int ShareQuickStartWithoutHMFFile(ShareFileInfo& info) override {
    return Call("ShareQuickStartWithoutHMFFile", info.title ? info.title : "");
  }

  // Opening and saving documents. OpenFile answers 1 opened, 2 still
  // converting, 3 cancelled, else not opened.
  int OpenFile(const char* path, int type, bool byPath) override {
    // The answer depends on the name only: with answers["OpenFile"] = 2 every path is still
    // converting until the test changes the entry.
    return Call("OpenFile", path ? path : "", type, byPath);
  }
  int SavePDOpenDocumentParams(ShareFileInfo& info, unsigned long openStyle, bool many, bool agenda) override {
    return Call("SavePDOpenDocumentParams", info.path ? info.path : "", openStyle, many, agenda);
  }
  int SaveAsForPDF(int docID, const char* folder, const char* name, const char* pdfPath) override {
    return Call("SaveAsForPDF", docID, folder ? folder : "", name ? name : "", pdfPath ? pdfPath : "");
  }
  int SaveAllFilesForPDF(const char* folder, const char* pdfPath) override {
    return Call("SaveAllFilesForPDF", folder ? folder : "", pdfPath ? pdfPath : "");
  }
  // A page picture of about width x height (page 0-based) with the page's
  // rotation in degrees; null when the page cannot be drawn. The caller
  // owns the context.
  platform::gfx::BitmapContext* CreateDocAsCG(int docID, const char* path, int page, int width, int height,
                                                      const char* type, int* rotation) override {
    // The page counts as one that cannot be drawn, whatever answers holds: the call is logged, the
    // rotation is set to 0 and there is no context for the caller to free.
    Log("CreateDocAsCG", docID, path ? path : "", page, width, height, type ? type : "");
    if (rotation) *rotation = 0;
    return nullptr;
  }

  // The end of a print-to-PDF job's data, on the main thread: the viewer
  // imports the pages.
  void OnPDFPrintFinished() override { Log("OnPDFPrintFinished"); }

  // View mode and zoom.
  int SelectViewMode(int docID, int mode, int flag) override { return Call("SelectViewMode", docID, mode, flag); }
  void NotifyUIViewState() override { Log("NotifyUIViewState"); }
  int GetZoomFactor() override { return Call("GetZoomFactor"); }
  int SetZoom(int zoom, int mode) override { return Call("SetZoom", zoom, mode); }
  // Falls back to 1 instead of 0, so an unset zoom means actual size. Answers are of type long, so
  // only whole factors can be set: 1.5 would be stored as 1.
  double GetRealZoomFactor() override { return Answer("GetRealZoomFactor", 1); }

  // Annotation tools.
  int OnAnnoControlNotify(MACPDToolType tool, platform::gfx::Point* a, platform::gfx::Point* b, void* data) override {
    // A null point is logged as 0 0, just like a point at the origin. The return value is fixed at
    // 0 and ignores answers.
    Log("OnAnnoControlNotify", tool, a ? a->x : 0, a ? a->y : 0, b ? b->x : 0, b ? b->y : 0, data != nullptr);
    return 0;
  }
  int OnAnnoObjectCreate(MACPDToolType tool, void*, void*, void*) override { return Call("OnAnnoObjectCreate", tool); }

  // The views' events and painting.
  void WbCanvasPaint(platform::gfx::Context* context, Rect rect) override {
    (void)context;
    // Nothing is drawn on the context; a test sees only which rectangle was asked for.
    Log("WbCanvasPaint", rect.top, rect.left, rect.bottom, rect.right);
  }
  void WbSortCanvasPaint(platform::gfx::Context* context, LongRect rect) override {
    (void)context;
    Log("WbSortCanvasPaint", rect.top, rect.left, rect.bottom, rect.right);
  }
  void OnPDWbSize() override { Log("OnPDWbSize"); }
  void OnWbViewScrollAdjust(int x, int y) override { Log("OnWbViewScrollAdjust", x, y); }
  void OnWbSortViewScrollAdjust(int x, int y) override { Log("OnWbSortViewScrollAdjust", x, y); }
  int OnWbViewMouseDown(int x, int y, unsigned flags) override { return Call("OnWbViewMouseDown", x, y, flags); }
  int OnWbViewMouseUp(int x, int y, unsigned flags) override { return Call("OnWbViewMouseUp", x, y, flags); }
  int OnWbViewMouseMoved(int x, int y) override { return Call("OnWbViewMouseMoved", x, y); }
  // An unsigned short is streamed as a number, so key code 38 gives "OnWbViewKeyDown 38".
  int OnWbViewKeyDown(unsigned short key) override { return Call("OnWbViewKeyDown", key); }
  int OnSortViewKeyDown(unsigned short key) override { return Call("OnSortViewKeyDown", key); }
  void PDWbSortCanvasMouseDown(int x, int y) override { Log("PDWbSortCanvasMouseDown", x, y); }
  int OnWbViewOnTimer() override { return Call("OnWbViewOnTimer"); }

  // Automatic page advance.
  int StartAdvancePage(int docID, bool returnToBeginning, int seconds) override {
    return Call("StartAdvancePage", docID, returnToBeginning, seconds);
  }
  int StopAdvancePage() override { return Call("StopAdvancePage"); }
  int OnTimerHandleAdvancePage() override { return Call("OnTimerHandleAdvancePage"); }
  // Echoes its argument; an entry in answers has no effect here.
  bool SetAdvPageReturnToBeginning(bool on) override { Log("SetAdvPageReturnToBeginning", on); return on; }

  // What the module was asked, oldest first; what it answers.
  mutable std::vector<std::string> calls;
  // Keyed by the bare method name, so one entry serves all arguments and stays until the test
  // changes it. GetMenuCapbility is the exception, with the item in its key.
  std::map<std::string, long> answers;
  // Only the calls whose name is name.
  std::vector<std::string> CallsNamed(const std::string& name) const {
    std::vector<std::string> out;
    // An entry matches when it is the bare name or starts with the name and a space. The space
    // keeps "ShareQuickStart" from also finding "ShareQuickStartWithoutHMFFile"; rfind from
    // position 0 looks at the start of the entry only.
    for (const std::string& c : calls)
      if (c == name || c.rfind(name + " ", 0) == 0) out.push_back(c);
    return out;
  }

  const tagPDData& record() const { return m_record; }
  PDCallBack callback() const { return m_callback; }

 protected:
  // Writes the name, then a space before each argument: SetZoom(150, 2) becomes "SetZoom 150 2".
  // It is const so that const overrides such as GetDocByDocID can log, which is why calls is
  // mutable.
  template <typename... A>
  void Log(const char* name, const A&... args) const {
    std::ostringstream out;
    out << name;
    ((out << ' ' << args), ...);
    calls.push_back(out.str());
  }
  // The fallback applies only when there is no entry; a stored 0 is returned as 0. Using find
  // keeps a lookup from adding entries to the map.
  long Answer(const std::string& name, long fallback = 0) const {
    auto it = answers.find(name);
    return it == answers.end() ? fallback : it->second;
  }
  // The line is logged before the lookup, and the long answer is narrowed to int, so set values
  // that fit one.
  template <typename... A>
  int Call(const char* name, const A&... args) const {
    Log(name, args...);
    return static_cast<int>(Answer(name));
  }

 private:
  tagPDData m_record;
  PDCallBack m_callback;
};

}  // namespace pdui_test
