// A started facade inside an offscreen window's host view, on a manual
// clock, with a fake engine that logs like the module stand-in and can be
// told what to do on a tick and how to paint.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_mgr_sink.h"
#include "documentshare/pdui/tests/pd_mod_logging.h"
#include "documentshare/pdui/pd_ui_mgr.h"
#include "platform/base/run_loop.h"
#include "platform/ui/window.h"

namespace pdui_test {

// Each hook is optional and, in the overrides that log, runs after the logging base has been
// called, so a test can steer the engine without losing the call from its log.
class FakeEngine : public LoggingPDMod {
 public:
  using LoggingPDMod::LoggingPDMod;
  ~FakeEngine() override {
    if (on_destroy) on_destroy();
  }
  // The answer is fixed before on_tick runs, so the hook can change the engine's state but not
  // what this tick returns.
  int OnWbViewOnTimer() override {
    const int answer = LoggingPDMod::OnWbViewOnTimer();
    if (on_tick) on_tick(*this);
    return answer;
  }
  // While ticks_wanted is set the base is not asked at all; once it is clear, the base still has
  // its say.
  bool WbViewTimerMaySleep() override { return !ticks_wanted && LoggingPDMod::WbViewTimerMaySleep(); }
  void WbCanvasPaint(platform::gfx::Context* context, Rect rect) override {
    LoggingPDMod::WbCanvasPaint(context, rect);
    // A null context is logged by the base but not painted on, since the hook takes a reference.
    if (paint && context) paint(*context, rect);
  }
  int SelectViewMode(int docID, int mode, int flag) override {
    const int answer = LoggingPDMod::SelectViewMode(docID, mode, flag);
    if (on_view_mode) on_view_mode(*this, mode);
    return answer;
  }
  platform::gfx::BitmapContext* CreateDocAsCG(int docID, const char* path, int page, int width, int height,
                                              const char* type, int* rotation) override {
    platform::gfx::BitmapContext* made = LoggingPDMod::CreateDocAsCG(docID, path, page, width, height, type, rotation);
    // The base call is made even when page_picture supplies the result; the hook also gets the
    // rotation pointer and may fill it in.
    return page_picture ? page_picture(page, rotation) : made;
  }
  int SaveAsForPDF(int docID, const char* folder, const char* name, const char* pdfPath) override {
    const int answer = LoggingPDMod::SaveAsForPDF(docID, folder, name, pdfPath);
    // The null check comes first because the hook takes a std::string, which must not be built
    // from a null pointer.
    if (write_pdf_pages && folder) write_pdf_pages(folder);
    return answer;
  }
  std::function<platform::gfx::BitmapContext*(int page, int* rotation)> page_picture;
  std::function<void(const std::string& folder)> write_pdf_pages;
  std::function<void(FakeEngine&)> on_tick;
  bool ticks_wanted = false;  // the engine has something to tick
  std::function<void(FakeEngine&, int mode)> on_view_mode;
  std::function<void(platform::gfx::Context&, Rect)> paint;
  std::function<void()> on_destroy;
  // Annotation records as the tools hand them over.
  int OnAnnoObjectCreate(MACPDToolType tool, void* a, void* b, void* c) override {
    const int answer = LoggingPDMod::OnAnnoObjectCreate(tool, a, b, c);
    if (on_annotation) on_annotation(tool, a, b, c);
    return answer;
  }
  std::function<void(MACPDToolType, void*, void*, void*)> on_annotation;
};

// A tool that logs the messages the manager hands it.
class RecordingTool : public CPDAnnotationTool {
 public:
  // The log is borrowed, so it has to outlive the tool.
  explicit RecordingTool(std::vector<std::string>* log) : m_log(log) {}
  int OnMessage(unsigned long code, long x, long y, unsigned char flags) override {
    m_log->push_back("OnMessage " + std::to_string(code) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(flags));
    return 0;
  }

 private:
  std::vector<std::string>* m_log;
};

// A host sink that logs what it hears.
class SinkFake : public IPDMgrSink {
 public:
  int OnUINotify(unsigned int id, long v1, long v2, void* data) override {
    log.push_back("notify " + std::to_string(id) + " " + std::to_string(v1) + " " + std::to_string(v2));
    if (data) {
      // The id picks the width written: one bool, or four bytes for an int32_t. Put an id in the
      // map that matches the caller's variable; an id in neither map leaves the data as it was,
      // and one in both ends with the int.
      if (auto it = bool_answers.find(id); it != bool_answers.end()) *static_cast<bool*>(data) = it->second;
      if (auto it = int_answers.find(id); it != int_answers.end()) *static_cast<int32_t*>(data) = it->second;
    }
    return 0;
  }
  // Answers to the host queries, by id.
  std::map<unsigned int, bool> bool_answers;
  std::map<unsigned int, int32_t> int_answers;
  int OnDownloadInfo(int32_t a, int32_t b, int16_t c, int32_t d) override {
    log.push_back("download " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
                  std::to_string(d));
    return 0;
  }
  int OnSendSnapshot(void*, void*) override { log.push_back("snapshot"); return 0; }
  int OnQsAction(long, long b) override { log.push_back("qs " + std::to_string(b)); return 0; }
  bool OnMediaStreaming1816(long, long) override { log.push_back("1816"); return true; }
  int32_t OnMediaStreaming1820(long, long) override { log.push_back("1820"); return 0; }
  int32_t OnMediaStreaming1817(long, long) override { log.push_back("1817"); return 0; }
  // The two queries are not logged; their different answers, 18 and 19, tell a test which one was
  // reached.
  int32_t QueryMediaStreaming1818(long, long, void*) override { return 18; }
  int32_t QueryMediaStreaming1819(long, long, void*) override { return 19; }
  std::vector<std::string> log;
};

// Set-up puts the fakes in place before any session exists, and a test then calls Start or
// StartLive itself. Until then engine_ is null and Container has nothing to reach.
class PduiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bundle()->ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    // The factory captures this test object, so TearDown has to remove it. Each session started
    // overwrites engine_, which afterwards points at the newest engine.
    CPDMod::SetFactoryForTesting([this](tagPDData& r, PDCallBack cb) {
      engine_ = new FakeEngine(r, cb);
      return engine_;
    });
    window_ = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {1000, 700});
    // The content view owns the host view; host_ is a plain pointer that is good only until the
    // window is reset.
    host_ = window_->content_view().AddSubview(std::make_unique<platform::ui::View>(platform::gfx::Rect(0, 0, 1000, 700)));
    // Makes the host follow window_->SetSize, which the layout tests rely on.
    host_->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  }
  void TearDown() override {
    // The session is closed first, while its host view still exists. The loop then runs what the
    // closing left queued, and only after that do the factory, the window and the loop go.
    Bundle()->QVXUninitialze();
    platform::RunLoop::Current().RunUntilIdle();
    Bundle()->ResetForTesting();
    CPDMod::SetFactoryForTesting(nullptr);
    window_.reset();
    platform::RunLoop::ResetForTesting();
    // A real viewer leaves its zoom in the process-wide factor.
    DvSetZoomFactor(1.0);
  }

  static CPDBundle* Bundle() { return CPDBundle::GetInstance(); }
  // The host view travels as an integer, so the cast must start from exactly a View pointer.
  void Start() { Bundle()->QVXInitialize(reinterpret_cast<uintptr_t>(host_), 0); }
  // A live host's start, with a sink.
  void StartLive(IPDMgrSink* sink) {
    // The sink may be null, and a test may call this after Start to replace the running session.
    tagPDData record;
    record.pHostSink = sink;
    record.pParentView = host_;
    record.nMeetingType = 1;
    record.dwPointerType = 3;
    Bundle()->Initialize(record);
  }
  CPDUIMgr* Ui() { return Bundle()->GetPDUIMgr(); }
  CPdWbContainerView* Container() { return Ui()->GetPDContainerControl()->GetPDWbContainerView(); }

  platform::ManualClock clock_;
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::View* host_ = nullptr;
  FakeEngine* engine_ = nullptr;  // owned by the facade
};

}  // namespace pdui_test
