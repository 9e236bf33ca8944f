// The document-sharing plug-in's one facade towards its host: it owns the
// engine module and the UI manager, creates both when playback starts
// (QVXInitialize with the host's view) and tears both down again, routes
// the views' events to one or the other, and forwards the host's commands.
// One process-wide instance. Main thread only, except SetVolume and
// SetMuted, which only post notifications.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/pdui/pd_print_job.h"
#include "documentshare/pdui/pd_ui_types.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_host.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/context.h"
#include "platform/gfx/point.h"
#include "platform/gfx/image.h"
#include "platform/ui/controls.h"

class CPDMod;
class CPDUIMgr;
class IPDMgrSink;
struct tagPDData;

namespace platform::ui {
class View;
class Window;
struct KeyEvent;
struct MouseEvent;
}  // namespace platform::ui

// Names and keys of the volume and mute notifications.
inline constexpr char kPDSetVolumeNotification[] = "TNDQVXSetVloumeNotification";
inline constexpr char kPDSetVolumeValueKey[] = "TNDQVXSetVloumeNotificationValueKey";
inline constexpr char kPDSetMutedNotification[] = "TNDQVXSetMutedNotification";
inline constexpr char kPDSetMutedValueKey[] = "TNDQVXSetMutedNotificationValueKey";

class CPDBundle final : public IPDQvxHost {
 public:
  static CPDBundle* GetInstance();

  // Start and end. hostView is a platform::ui::View* as a pointer-wide
  // handle; the second argument is not used.
  CPDBundle* QVXInitialize(uintptr_t hostView, uintptr_t second);
  int QVXUninitialze();
  int Initialize(tagPDData& record);
  // 0 after teardown, -1 when a document is opening and it is put off.
  int Uninitialize();
  bool isQVXMode() const { return m_bQVXMode; }
  bool isSkipDraw() const { return m_bSkipDraw && m_bQVXMode; }
  CPDBundle* disalbeSkipDraw();

  CPDMod* GetPDMod() const { return m_pPDMod.get(); }
  CPDUIMgr* GetPDUIMgr() const { return m_pPDUIMgr.get(); }
  IPDMgrSink* GetPDMgrSink() const { return m_pSink; }
  // The view the facade made inside the host's view (null until started).
  platform::ui::View* GetWrapperView() const { return m_pWrapperView.get(); }

  // Back to the state of a new process (tests share the one instance).
  void ResetForTesting();

  // Message 6031: the teardown runs on the run loop once the engine's call
  // that sent it has returned.
  void PostDeferredUninitialize();

  // Host notifications; nothing without a host sink.
  int OnUINotify(unsigned int id, long value1, long value2, void* data);
  int OnDownloadInfo(int32_t a, int32_t b, int16_t c, int32_t d);
  int OnSendSnapshot(void* p, void* q);
  int OnQsAction(long a, long b);
  int OnWillUINotify(unsigned int id, long value1, long value2, void* data);
  int OnUpdateDrawTooUI();
  int PDAdvanceHandleEvent(unsigned int id, long value1, long value2, void* data);
  int PDUpdateQSAfterSwitch(int docID);

  // Volume (0 to 255) and mute, posted on the default notification centre.
  void SetVolume(unsigned long volume) override;
  void SetMuted(bool muted) override;

  // Events from the views.
  void OnWbViewMouseDown(const platform::ui::MouseEvent* event, platform::ui::View* view);
  void OnWbViewRightMouseDown(const platform::ui::MouseEvent* event, platform::ui::View* view);
  void OnWbViewMouseUp(int x, int y, unsigned modifierFlags);
  void OnWbViewMouseMoved(int x, int y);
  void OnWbViewMouseDragged(int x, int y);
  void OnWbViewKeyDown(unsigned short key);
  void OnSortViewKeyDown(unsigned short key);
  void PDWbSortCanvasMouseDown(int x, int y);
  // The view timer's tick: true when the timer may sleep until woken (the
  // play is paused and the engine has nothing to tick).
  bool OnWbViewOnTimer();
  // In playback the view timer sleeps after a tick with nothing to do; live,
  // it ticks on. A record, a command or the engine wakes it.
  void SetWbViewTimerMaySleep(bool may_sleep) override;
  void WakeWbViewTimer() override;
  void OnPDWbSize();
  void OnWbViewScrollAdjust(int x, int y);
  void OnWbSortViewScrollAdjust(int x, int y);
  void PDWbCanvasPaint(platform::gfx::Context* context, Rect rect);
  void PDWbSortCanvasPaint(platform::gfx::Context* context, LongRect rect);
  void PDWbViewRefresh();

  // Calls from the annotation tools and the engine.
  int OnAnnoObjectCreate(MACPDToolType tool, void* a, void* b, void* c);
  int OnAnnoControlNotify(MACPDToolType tool, platform::gfx::Point* a, platform::gfx::Point* b, void* data);
  double GetRealZoomFactor();
  // The newer UI design line; not offered on this platform.
  // The newer UI design line (never, outside tests).
  bool IsRovanta() const { return m_bRovanta; }
  void SetRovantaForTesting(bool on) { m_bRovanta = on; }
  int PDSetZoomAtPoint(tagPOINT pt, bool zoomIn);

  // Host commands (0 without what they need).
  int PDSetHost(bool on);
  int PDSetPresenter(bool on);
  int PDSetPanelist(bool on);
  int PDSetSessionCtrlInfo(long a, long b);
  int PDChangeNormalView();
  int PDChangeThumbnailView();
  int PDChangeFullScreenView();
  int PDExitFullScreen();
  int PDNewWhiteBoard();
  int PDNewPage();
  int PDSelectDocument(int docID);
  int PDGetDocAppType(int docID);
  int PDCloseDocument(int docID, bool force);
  int PDSaveFile();
  int PDSaveAsFile();
  int PDUndoAnnotation(long);
  int PDRedoAnnotation(long);
  int PDSelectPage(int docID, int page);
  int PDRotate(int angle);
  int PDSynchronize();
  int PDSetCurrentTool(MACPDToolType tool);
  int PDSelectColorSet(int index);
  int PDSetAnnotOn(MACPDAnnotOn mode);
  int PDSelectFont(void* font);
  int PDGetMenuCapbility(MACPDMenuItem item, bool* available);
  int PDSetZoom(int value, int mode);
  int PDGetPageCount(int docID);
  int PDGetZoomFactor();
  int PDGetViewMode(MACPDViewMode* mode);
  int PDTryCancelImporting();
  int PDGetOpenPendingDocTimerStatus();
  int PDGetCurrentDocID();
  int PDCloseDlgs();
  bool PDCheckCurrentImportingStatus();
  int PDSetTag(int docID, const char* tag, const char* value);
  // docID 0: the active document.
  int StartAdvancePage(int docID, bool returnToBeginning, int seconds);
  int StopAdvancePage();
  // Brings the advance panel up (needs the module and the UI manager).
  int PDStartAdvancePage();
  int OnTimerHandleAdvancePage();
  bool SetAdvPageReturnToBeginning(bool on);
  int PDGoto(int docID, int step);
  int PDSaveAllFile(const char* path, int type);
  int PDClearAnnotation(int docID, int type);
  int PDReEnroll(bool on, long* value);
  // path: the snapshot file (the system's file reference becomes a path).
  int PDImportSnapShot(const char* path);
  int PDGetDocCurrentPageIsHMFObjectPage(int docID);
  int PDGetSaveAllFileState();
  int PDSetQVX2Status(unsigned long a, unsigned long b, unsigned long c);
  int PDCaptureSnapshot(signed char on);
  int PDIsAgendaDoc(unsigned long docID, bool* isAgenda);
  int PDSetDocTabTitle(int docID, const char* title);
  int PDSetPractiveSession(bool on);
  int PDSetPracticeDocInfo(long a, long b);
  int PDShareWebContent(const char* url, int kind);
  int PDApplyTags(int docID, unsigned long tags);
  int PDSetParameters(long a, int b);
  int PDShareQuickStart(const char* path);
  int PDSetAgendaParam(tagAgendaSettingParam* param, int count);
  // -1 without the module.
  int PDGetDocInfo(unsigned long docID, PD_DOC_INFO& info);
  int ReceiveMediaStreamingMessage(unsigned long message, unsigned param, void* p1, void* p2);
  // A quick-start control's property, set or read (name UTF-8).
  int PDQsConfig(long docID, long page, const char* name, MACPDQsOption kind, void* value);
  int PDQsGetProperty(long docID, long page, const char* name, MACPDQsOption kind, void** value);
  // Rows that do nothing on this host.
  int PDSetMeetingType(long) { return 0; }
  int PDSaveDocument(const char*) { return 0; }
  int PDSynchronizeDisplay(bool) { return 0; }
  int PDDocumentRotate(signed char) { return 0; }
  int PDClearAnnotation(long) { return 0; }
  int PDSaveWhiteBoardAsJPEG(unsigned long, unsigned long, const char*) { return 0; }
  // Titles set before the engine exists, applied in order when it starts.
  const std::vector<std::pair<int, std::string>>& PendingTabTitles() const { return m_pendingTitles; }
  int PDSetSaveControl(signed char on);
  bool IsSaveControl() const { return m_bSaveControl; }
  int PDSetProductName(const char* name);
  const std::string& GetProductName() const { return m_productName; }
  bool PDIsFullScreen();
  bool PDIsKeyWindowInFullScreen();
  long GetMeetingType();

  // The engine's beep.
  void playSystemBeepSound();

  // Opening documents. PDOpenFile queues the path and answers 2 while a
  // document is opening; without a path it asks with the share panel.
  // Answers 0 when refused, else the engine's result.
  int PDOpenFile(const char* path, int type);
  // Registers documents to open later: 1 when the extension is a shared
  // type (or a chosen file was registered), -1 when not, 0 without the
  // engine or UI manager.
  int PDOpenFileEX(const char* path, int type);
  // The engine's own import: -1 for no path, 0 when refused, else the
  // engine's result.
  int ImportDocument(const char* path, int type);
  // Opens the next queued path; answers the queue's length before.
  int CheckCacheFile();
  const std::deque<std::string>& PendingOpens() const { return m_pendingOpen; }

  // Saves as PDF: the engine writes into a fresh work folder (save_N or
  // saveall_N in this process's private folder), then the exporter
  // program in the application folder is started with the folder, the PDF
  // path and "save" or "saveall". An exporter that is missing or cannot
  // be started is reported with an alert.
  void SaveASDocumentForPDF(int docID, const char* pdfPath);
  void SaveAllDocumentForPDF(const char* pdfPath);
  // The process's private folder of the PDF work folders ("" when it
  // cannot be made).
  static std::string PDFWorkRoot();
  // The exporter started last (0 when none); tests wait for it.
  pid_t LastExporterPidForTesting() const { return m_lastExporter; }

  // A page (1-based) as an 800 x 600 JPEG, 600 x 800 for a page turned a
  // quarter: 0 done, -1 when the page cannot be drawn or the file cannot
  // be written; 0 without engine or UI manager.
  int PDSaveDocAsImage(int docID, const char* jpegPath, int pageNumber);
  // The page as an image (W x H, or H x W turned); a blank 800 x 600 one
  // when the page cannot be drawn; none without the engine.
  std::optional<platform::gfx::Image> PDGetImageFromDoc(int docID, int pageNumber);

  // ---- the shown document as PDF: the document view's menu and keys ----
  // Save as PDF: a save panel for the PDF, then SaveASDocumentForPDF of the
  // document shown.
  void SaveShownDocumentAsPDF();
  // Print: a save panel for the PDF; the document shown is saved into a
  // work folder (print_N) and drawn by the exporter, and the PDF goes
  // through the print-to-PDF road: printed to the virtual printer's queue,
  // whose listener takes the printed job and writes it to the chosen path.
  // Without a print server there is no queue and the exporter's PDF is
  // the file. A print still under way refuses another.
  void PrintShownDocument();
  bool IsPrintingShownDocument() const { return m_pShownPrint != nullptr || m_bPrintDialogUp; }
  // Print through the desktop's print dialog: the document shown is saved
  // and drawn by the exporter as for a save, and the dialog prints those
  // pages, vector, at their own size (to a printer or to a file).
  void PrintShownDocumentInDialog();
  // The view's menu at a point of window: "Print…" (the print dialog),
  // "Save as PDF…".
  void ShowDocumentMenu(platform::ui::Window* window, platform::gfx::Point at);
  // Ctrl+P prints in the print dialog, Ctrl+S saves as PDF; true when the
  // key was one of them.
  bool HandleDocumentKey(const platform::ui::KeyEvent& e);
  // The listener's options for the print's job (its port, mainly).
  void SetShownPrintOptionsForTesting(CAEPrintFile::ListenerOptions options) {
    m_shownPrintOptions = std::move(options);
  }

  // ---- recorded playback's message ----
  // A short line over the document view saying why the recorded document
  // cannot be shown (pd_bundle_message.cc); kept until the next start.
  void ShowPlaybackMessage(const std::string& text) override;
  const std::string& GetPlaybackMessage() const { return m_strPlaybackMessage; }

 private:
  void MakeEngine(tagPDData& record);
  CPDBundle() = default;
  int OpenFromPanel(int type, bool& refused);
  // The share type after the video-stream decision; false: the host
  // declined.
  bool DecideVideoStream(const char* path, int& type);
  // The exporter's pid; 0 (alert shown) when it did not start. With
  // failed, it is watched on the run loop: an exporter that fails is told
  // in an alert, failed and the reason it gave in a user's words.
  pid_t StartExporter(const std::string& folder, const char* pdfPath, const char* mode, const char* failed = nullptr);
  struct ExporterWatch {
    pid_t pid = 0;
    int fd = -1;  // the read end of its stderr
    uint64_t source = 0;
    std::string text;  // what it said (its last lines)
    const char* failed = "";
    std::string path;
  };
  void WatchExporter(pid_t pid, int fd, const char* failed, const std::string& pdfPath);
  void ExporterEnded(ExporterWatch* watch);
  void StopWatchingExporters();
  // Whether a PDF can be written at pdfPath; if not, an alert says failed
  // and why.
  bool CheckPdfDestination(const char* pdfPath, const char* failed);
  std::string FreshWorkFolder(const char* prefix, unsigned& counter);
  void ThumbnailCheck();
  void CheckCtrlWithEndModalSession(bool presenter);
  bool Ready() const { return m_pPDMod && m_pPDUIMgr; }

  std::unique_ptr<CPDMod> m_pPDMod;
  std::shared_ptr<void> m_pCommLink;  // the embedded objects' link to the module
  std::unique_ptr<CPDUIMgr> m_pPDUIMgr;
  IPDMgrSink* m_pSink = nullptr;
  bool m_bSaveControl = false;
  std::string m_productName;
  std::deque<std::string> m_pendingOpen;
  bool m_bQVXMode = false;
  bool m_bSkipDraw = false;
  bool m_bRovanta = false;
  bool m_bWbViewTimerMaySleep = false;
  std::unique_ptr<platform::ui::View> m_pWrapperView;
  // A deferred teardown runs only if no start came in between.
  uint64_t m_nStartGeneration = 0;
  std::vector<std::pair<int, std::string>> m_pendingTitles;
  unsigned m_nSaveCounter = 0;
  unsigned m_nSaveAllCounter = 0;
  pid_t m_lastExporter = 0;
  std::vector<pid_t> m_exporters;
  std::vector<std::unique_ptr<ExporterWatch>> m_exporterWatches;
  void ApplyPendingTabTitles();
  // The print of the shown document under way, where its PDF goes, and
  // the observer of its listener's end.
  void EndShownPrint(bool arrived);
  std::unique_ptr<CAEPrintFile> m_pShownPrint;
  std::string m_shownPrintTarget;
  platform::ScopedObserver m_shownPrintEnd;
  std::optional<CAEPrintFile::ListenerOptions> m_shownPrintOptions;
  unsigned m_nPrintCounter = 0;
  bool m_bPrintDialogUp = false;
  // Recorded playback's message: the label lives over the wrapper view.
  std::unique_ptr<platform::ui::Label> m_pPlaybackMessage;
  std::string m_strPlaybackMessage;
};

// The bundle identifier used to find the plug-in's resources.
const char* GetPDBundleIdentifier();
