#include "tools/qvxrec/doc_presenter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <mutex>

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_palette.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_user.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/dvsrc/pd_media_types.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_records.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_app.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "embedded/inlayplayer/sync_records.h"
#include "platform/base/encoding.h"
#include "platform/base/process_clock.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/point.h"
#include "platform/ui/view.h"

namespace qvxrec {
namespace {

// Document notifications the view's senders answer.
constexpr unsigned long kNotifyCurrentPage = 10001;
constexpr unsigned long kNotifyNewDocument = 10013;
constexpr unsigned long kNotifyNewPage = 10014;
constexpr unsigned long kNotifyAnimationStep = 10045;
constexpr unsigned long kNotifySwitchDocument = 10300;
// The animation event's action for the next step of a build.
constexpr uint8_t kActionNextStep = 5;

// The session's ids: conference handle, this user, the server's user and
// the channel.
constexpr unsigned short kConference = 1;
constexpr unsigned long kNode = 0x5101;
constexpr unsigned long kUser = 2;
constexpr unsigned long kServerUser = 1;
constexpr unsigned long kChannel = 0x600;
// The host's command that starts recording.
constexpr unsigned long kStartRecording = 0;

// The root of the object tree the session's documents join, so that an
// embedded object's path starts with its document's id.
class TreeRoot : public CPDNodeBase {
 public:
  TreeRoot() : CPDNodeBase(nullptr) {}
};

// The command target of the view: the viewer takes the session's commands.
class Target : public CPDObject {
 public:
  int OnCommand(int, unsigned long) override { return 1; }
};

std::vector<unsigned char> EnrolRecord(unsigned long user, unsigned long type) {
  CDvWinUser u;
  u.SetUserID(user);
  u.SetUserType(type);
  u.SetNodeID(user + 1000);
  CPDMemArchive ar;
  u.SerializeToArchive(ar);
  return std::vector<unsigned char>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

// The annotation tools of the page view, by the type the UI gives them.
constexpr int32_t kPointerTool = 1;
constexpr int32_t kTextTool = 3;
constexpr int32_t kRectangleTool = 7;
constexpr int32_t kHighlighterTool = 11;
constexpr int32_t kPenTool = 12;
constexpr char kTextFace[] = "DejaVu Sans";

// Where a page point in twips lies on the presenter's page view: the
// nearest pixel at the view's zoom (15 twips a pixel at zoom 1). The tools
// hand the viewer pixels, so what is recorded is on the pixel grid.
int16_t ViewPixel(int16_t twips) {
  const long pixel = std::lround(static_cast<double>(twips) * DvGetZoomFactor() / 15.0);
  return static_cast<int16_t>(std::clamp<long>(pixel, INT16_MIN, INT16_MAX));
}

// A stored document's pages read their shape groups, formats and drawing
// records by kind (each shape kind as the base shape: nothing is drawn
// here).
void RegisterDocumentObjects() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterDrawingObjects();
    RegisterFormatObjects();
    RegisterShapeObjects();
    PDPageRegisterKinds();
    RegisterLargeObject();
    RegisterNodeHMFObjects();
  });
}

}  // namespace

// The presenter's own screen for an animated page, so that its time line
// plays as on the presenter's machine (its steps, and the animation
// context it sends with them, follow what has played): a page view that
// keeps the timer it is asked for and takes no notification, and a viewer
// whose contexts are bitmaps of the page's size, a pixel for 15 twips.
class DocPresenter::PageScreen : public PDViewer {
 public:
  PageScreen(CPDDocument& doc, CPDWbPage* page) : doc_(doc), page_(page), before_(PDGetViewer()) {
    const tagUPDRect16 frame = page->GetPageFrame();
    width_ = std::max(1, (frame.right - frame.left) / 15);
    height_ = std::max(1, (frame.bottom - frame.top) / 15);
    screen_ = std::make_unique<platform::gfx::BitmapContext>(width_, height_);
    PDSetViewer(this);
    doc_.AddView(&view_);
    page_->InitializeShapeGroupXP();
    page_->InitializeAnimationXP();
    page_->SetCurrentSnapShot(CreateSnapShot(&view_), 0);
    auto* background = CreateMemoryGC(&view_);
    GraphicContext* handle = background;
    page_->DrawRealBackground(&handle, 0);
    page_->SetRealBackgroundBitmap(background);
    page_->StartTimer();
  }
  ~PageScreen() override {
    if (CPDTimeLine* tl = page_->GetPageTimeLine()) {
      tl->DestroyTimer();
      tl->FinishAnimation();
    }
    page_->InvalidSnapShot(1);
    doc_.RemoveView(&view_);
    if (PDGetViewer() == this) PDSetViewer(before_);
  }
  PageScreen(const PageScreen&) = delete;
  PageScreen& operator=(const PageScreen&) = delete;

  CPDWbPage* page() const { return page_; }
  void* view() { return &view_; }
  void Tick() { page_->OnTimerXP(&view_, CPDTimeLine::kTimerID, 0); }

  GraphicContext* CreateGC(void* view) override {
    return view != nullptr ? new GraphicContext(screen_.get(), Rect(), 0) : nullptr;
  }
  GraphicContext* CreateMemoryGC(void* view) override {
    if (view == nullptr) return nullptr;
    platform::gfx::BitmapContext* bitmap = CreateGCBitmap(nullptr, width_, height_);
    if (bitmap == nullptr) return nullptr;
    bitmap->SetFillColor(platform::gfx::Color::White());
    bitmap->FillRect(platform::gfx::Rect(0, 0, width_, height_));
    return new GraphicContext(bitmap, Rect(), 1);
  }
  void ReleaseGC(void*, GraphicContext* gc) override { delete gc; }
  // The page drawn plain on white.
  unsigned long CreateSnapShot(void* view) override {
    GraphicContext* gc = CreateMemoryGC(view);
    if (gc == nullptr) return 0;
    GraphicContext* handle = gc;
    page_->Draw(&handle);
    auto* bitmap = dynamic_cast<platform::gfx::BitmapContext*>(gc->GetCurrentGC());
    const unsigned long image = bitmap != nullptr ? PDNewImageHandle(bitmap->Snapshot()) : 0;
    delete gc;
    return image;
  }
  bool WbViewLockFocus() override { return true; }
  platform::gfx::Context* GetScreenPtr(void*) override { return screen_.get(); }
  tagPDRect GetFocusPageRect() override { return {0, 0, width_, height_}; }

 private:
  class View : public CDvWbView {
   public:
    int OnDocNotify(unsigned long code, unsigned long param) override { return CPDView::OnDocNotify(code, param); }
    unsigned long CreateTimer(unsigned long, unsigned long, void*) override { return 1; }
    unsigned long DeleteTimer(unsigned long) override { return 0; }
  };
  PDFloatRect Rect() const { return PDFloatRect{0, 0, float(width_), float(height_)}; }

  CPDDocument& doc_;
  CPDWbPage* page_;
  PDViewer* before_;
  int width_ = 1, height_ = 1;
  std::unique_ptr<platform::gfx::BitmapContext> screen_;
  View view_;
};

// The viewer's answers to the embedded objects: their views go into the
// session's page canvas, every object is shown, and a media type is
// played when the player's decoders open it.
class DocPresenter::CommApp final : public CPDCommApp {
 public:
  CommApp(CDvApp& app, platform::ui::View& canvas) : app_(app), canvas_(canvas) {}

  CDvAppContext* GetAppContext() override { return &app_.GetAppContext(); }
  bool GetHost() override { return app_.GetHost(); }
  bool GetActiveDocID(unsigned long& id) override {
    CPDDoc* doc = app_.GetActiveDocument();
    if (doc == nullptr) return false;
    id = doc->GetDocID();
    return true;
  }
  void* GetValidWbHWnd() override { return &canvas_; }
  bool IsSupportHMF() override { return true; }
  void NotifyUIZoomState() override {}
  bool IsSupportShareContentCentered() override { return false; }
  void GetPageOrigin(double& x, double& y) override { x = y = 0; }
  CDvViewRect GetClientRect(void*) override {
    const platform::gfx::Rect frame = canvas_.frame();
    CDvViewRect out;
    out.right = static_cast<int16_t>(std::clamp<double>(frame.size.width, 0, INT16_MAX));
    out.bottom = static_cast<int16_t>(std::clamp<double>(frame.size.height, 0, INT16_MAX));
    return out;
  }
  int GetSupportMediaFormat(const char* ext) override { return ::GetSupportMediaFormat(ext); }
  // Nothing is filtered and no alert has anyone to see it: an object
  // whose file does not open stays unpublished.
  bool IsNeedFilterMediaFormat(const char*) override { return false; }
  void ShowWMAAlert(int) override {}

 private:
  CDvApp& app_;
  platform::ui::View& canvas_;
};

DocPresenter::DocPresenter()
    : app_(std::make_unique<CDvApp>()), target_(std::make_unique<Target>()) {
  RegisterDocumentObjects();
  view_ = std::make_unique<CDvRemoteView>(*app_);
  if (PDGetRootNode() == nullptr) {
    root_ = std::make_unique<TreeRoot>();
    PDSetRootNode(root_.get());
  }
  canvas_ = std::make_unique<platform::ui::View>();
  comm_ = std::make_unique<CommApp>(*app_, *canvas_);
  CPDComm::SetApp(comm_.get());
  CPDComm::SetRemoteView(view_.get());
  app_->SetPresenter(true);
  // The viewer's messages to its UI that the meeting's host takes: those of
  // the media-streaming session.
  streaming_ = std::make_unique<StreamSession>([app = app_.get()](unsigned long message, unsigned long param,
                                                                  void* p1, void* p2) {
    app->ReceiveMediaStreamingMessage(message, param, p1, p2);
  });
  app_->SetCallback([session = streaming_.get()](unsigned int id, long value1, long value2, void* p1, void*,
                                                 void* result, void*) {
    session->OnUiMessage(id, value1, value2, p1, result);
  });
  view_->SetCmdTarget(target_.get());
  view_->SetArmEngine(&engine_);
  // The connection sequence as the conference service confirms it.
  view_->Initialize(L"recording", kConference, 0, kNode, L"recording", L"qvxrec");
  view_->ConnectConfirm(0, kNode);
  view_->ConferenceJoinConfirm(kConference, nullptr, 0, kNode);
  view_->ApeAttachConfirm(DocRecordingEngine::kApeHandle, 0, kUser);
  tagArmSessionResource resource{1, nullptr, 1, kChannel};
  view_->ApeEnrollConfirm(DocRecordingEngine::kApeHandle, 0, 1, &resource);
  // The server and this presenter join the session's roster.
  std::vector<std::vector<unsigned char>> records = {EnrolRecord(kServerUser, CDvUser::kServer),
                                                     EnrolRecord(kUser, CDvUser::kPresenter)};
  std::vector<ARMApeMember> members = {
      {0, kServerUser, records[0].data(), static_cast<uint32_t>(records[0].size())},
      {0, kUser, records[1].data(), static_cast<uint32_t>(records[1].size())}};
  ARMApeRoster roster{};
  roster.m_dwSessionHandle = 0;
  roster.m_wMemberCount = static_cast<uint16_t>(members.size());
  roster.m_pMembers = members.data();
  view_->ApeRosterChanged(DocRecordingEngine::kApeHandle, 0, 1, 0, 0, &roster);
  view_->SetPresenterID(kUser);
  view_->QvxDoCommand(kStartRecording, 0, 0);
}

DocPresenter::~DocPresenter() {
  screen_.reset();
  if (doc_ != nullptr) {
    doc_->RemoveView(view_.get());
    app_->RemoveDocument(doc_.get());
  }
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{});
  if (doc_ != nullptr) app_->GetWbView()->RemoveDoc(doc_.get());
  doc_.reset();
  app_->SetCallback(CDvApp::UiCallback());
  streaming_.reset();
  if (CPDComm::GetApp() == comm_.get()) CPDComm::SetApp(nullptr);
  if (CPDComm::GetRemoteView() == view_.get()) CPDComm::SetRemoteView(nullptr);
  view_->SetArmEngine(nullptr);
  view_.reset();
  comm_.reset();
  canvas_.reset();
  if (root_ != nullptr && PDGetRootNode() == root_.get()) PDSetRootNode(nullptr);
  root_.reset();
  // The main loop goes back to the clock it had before the session's.
  if (clock_ != nullptr) {
    platform::RunLoop::Main().SetClock(callers_clock_);
    platform::SetProcessClock(callers_process_clock_);
  }
}

CPDQvxRecord& DocPresenter::recorder() { return *view_->GetQVXRecorder(); }

bool DocPresenter::Ready(std::string* error) const {
  if (doc_ == nullptr) return Fail(error, "no document is shared yet");
  return true;
}

bool DocPresenter::Share(const std::string& path, uint32_t docId, std::string* error) {
  if (doc_ != nullptr) return Fail(error, "a document is shared already");
  auto doc = std::make_unique<CPDDocument>();
  doc->SetDocID(docId);
  std::wstring wide;
  if (!platform::text::Utf8ToWide(path, wide)) return Fail(error, "the path is not UTF-8");
  // Opened before the view sees it: the pages are announced in the order a
  // presenter's client sends them, after the document.
  if (!doc->OpenFile(wide.c_str())) return Fail(error, "\"" + path + "\" does not open as a stored document");
  if (doc->GetPageCount() == 0) return Fail(error, "\"" + path + "\" has no pages");
  doc->SetOpenedByMe(1);
  doc->SetPresenter(1);
  doc_ = std::move(doc);
  // Embedded objects send their files on the main loop's timers, which
  // run on the session's clock from the share on.
  if (CPDDocumentHeader* header = doc_->GetPDDocumentHeader(); header != nullptr && header->GetHMFObjectFlag()) {
    UseSessionClock();
  }
  app_->AddDocument(doc_.get());
  doc_->AddView(view_.get());
  view_->SetMasterDoc(doc_.get());
  // The page view shows it: the annotation tools draw on it.
  app_->GetWbView()->SetMasterDoc(doc_.get());
  CDvApp::SetActiveDoc({true, 0, 0, doc_.get()});
  view_->OnDocNotify(kNotifyNewDocument, docId);
  for (unsigned long page = 0; page < doc_->GetPageCount(); ++page) {
    const tagPDBackgroundPage ref{docId, static_cast<uint32_t>(page)};
    view_->OnDocNotify(kNotifyNewPage, Address(&ref));
  }
  view_->OnDocNotify(kNotifySwitchDocument, docId);
  view_->Crack(0);
  return TurnTo(0, error);
}

bool DocPresenter::TurnTo(uint32_t page, std::string* error) {
  if (!Ready(error)) return false;
  if (page >= doc_->GetPageCount()) {
    return Fail(error, "page " + std::to_string(page) + " is not in the document (" +
                           std::to_string(doc_->GetPageCount()) + " pages)");
  }
  CPDWbPage* loaded = doc_->LoadPage(static_cast<long>(page), 0);
  if (loaded == nullptr) return Fail(error, "page " + std::to_string(page) + " does not load");
  screen_.reset();
  // The page canvas the page's objects stand in, a pixel for 15 twips.
  const tagUPDRect16 frame = loaded->GetPageFrame();
  canvas_->SetFrame(platform::gfx::Rect(0, 0, std::max(1, (frame.right - frame.left) / 15),
                                        std::max(1, (frame.bottom - frame.top) / 15)));
  doc_->SetCurrentPage(loaded);
  doc_->ChangeCurrentPage(static_cast<int>(page), 0);
  // What the page's objects asked for at once (their files' ids) is
  // granted, and their files announced, with the turn.
  if (clock_ != nullptr) platform::RunLoop::Main().RunUntilIdle();
  view_->Crack(0);
  ShowOnScreen(doc_->GetCurrentPage());
  return true;
}

bool DocPresenter::NextBuildStep(std::string* error) {
  if (!Ready(error)) return false;
  const long pos = doc_->GetCurrentPagePos();
  CPDWbPage* page = doc_->GetCurrentPage();
  CPDShapeGroup* group = page != nullptr ? page->GetCurrentAnimatingShapeGroup() : nullptr;
  while (group != nullptr && group->HasCompletedAllAnimatingSteps()) {
    group = page->GetNextAnimatingShapeGroup(group);
    if (group != nullptr) page->SetCurrentAnimatingShapeGroup(group);
  }
  if (group == nullptr) return Fail(error, "page " + std::to_string(pos) + " has no build step left");
  const unsigned long step = group->GetCurAnimatingStep();
  if (!BuildStep(static_cast<uint32_t>(group->GetObjectID()), static_cast<uint32_t>(step), error)) return false;
  group->GotoAnimatingStepN(step + 1);
  return true;
}

void DocPresenter::UseSessionClock() {
  if (clock_ != nullptr) return;
  clock_ = std::make_unique<platform::ManualClock>();
  clock_->Set(std::chrono::milliseconds(now_));
  callers_clock_ = platform::RunLoop::Main().clock();
  platform::RunLoop::Main().SetClock(clock_.get());
  // The media objects' players read the process clock from their threads.
  callers_process_clock_ = &platform::ProcessClock();
  platform::SetProcessClock(clock_.get());
}

void DocPresenter::ShowOnScreen(CPDWbPage* page) {
  screen_.reset();
  if (page == nullptr || page->GetTimeLineFlag() == 0 || page->GetPageTimeLine() == nullptr) return;
  // From the first animated page on, the session's time is the main
  // loop's clock, which the animations follow.
  UseSessionClock();
  screen_ = std::make_unique<PageScreen>(*doc_, page);
}

CPDWbPage* DocPresenter::AnimatedPage(std::string* error) const {
  if (!Ready(error)) return nullptr;
  if (screen_ == nullptr) {
    Fail(error, "page " + std::to_string(doc_->GetCurrentPagePos()) + " has no animation");
    return nullptr;
  }
  return screen_->page();
}

bool DocPresenter::AnimationStep(std::string* error) {
  CPDWbPage* page = AnimatedPage(error);
  if (page == nullptr) return false;
  page->OnKeyEventXP(screen_->view(), 32, 0, 0);
  view_->Crack(0);
  return true;
}

bool DocPresenter::Press(Point at, std::string* error) {
  CPDWbPage* page = AnimatedPage(error);
  if (page == nullptr) return false;
  const tagPDPoint point{at.x, at.y};
  // The topmost group whose frame holds the point: the session draws
  // nothing, so its groups are found by their frames, edges included.
  CPDShapeGroup* group = nullptr;
  const std::vector<CPDShapeGroup*>& groups = page->GetShapeGroups();
  for (auto it = groups.rbegin(); it != groups.rend() && group == nullptr; ++it) {
    tagPDRect r{};
    if (*it == nullptr) continue;
    (*it)->GetNormalBoundRect(&r);
    if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) group = *it;
  }
  constexpr unsigned short kPress = 2;
  page->OnMouseEventXP(screen_->view(), kPress, 0, point, 0, group);
  view_->Crack(0);
  return true;
}

void DocPresenter::PlayUntil(uint32_t ms) {
  constexpr uint32_t kTick = CPDTimeLine::kTimerPeriodMs;
  if (clock_ == nullptr) {
    now_ = std::max(now_, ms);
    engine_.SetTime(ms);
    return;
  }
  // The main loop runs each step on the session's clock: what its timers
  // and posted tasks send (an object's file, block by block) is recorded
  // at the step's time.
  platform::RunLoop& loop = platform::RunLoop::Main();
  while (now_ + kTick <= ms) {
    now_ += kTick;
    engine_.SetTime(now_);
    loop.RunFor(std::chrono::milliseconds(kTick));
    if (screen_ != nullptr) screen_->Tick();
    view_->Crack(0);
  }
  if (now_ < ms) {
    engine_.SetTime(ms);
    loop.RunFor(std::chrono::milliseconds(ms - now_));
    view_->Crack(0);
    now_ = ms;
  }
  engine_.SetTime(ms);
}

bool DocPresenter::Media(uint32_t objectId, MediaScene scene, int32_t position, std::string* error) {
  if (!Ready(error)) return false;
  CPDWbPage* page = doc_->GetCurrentPage();
  CPDNodeHMF* node = nullptr;
  for (unsigned short i = 0; page != nullptr && node == nullptr && i < page->GetObjectTableCount(); ++i) {
    CPDObjectTable* table = page->GetObjectTableAt(i);
    for (unsigned long k = 0; table != nullptr && node == nullptr && k < table->GetItemCount(); ++k) {
      auto* n = dynamic_cast<CPDNodeHMF*>(table->GetItemAt(k)->pObject);
      if (n != nullptr && n->GetNodeID() == objectId) node = n;
    }
  }
  const std::string which = "media object " + std::to_string(objectId);
  if (node == nullptr) {
    return Fail(error, "page " + std::to_string(doc_->GetCurrentPagePos()) + " has no " + which);
  }
  IHMFObjectBase* object = node->GetHMFObject();
  void* runtime = nullptr;
  if (object == nullptr || object->GetHMFInterface(HMF_IID_OBJECT_RUNTIME, &runtime) != 0 || runtime == nullptr) {
    return Fail(error, which + " is not running");
  }
  // The strip's buttons set the player's scene; the presenter's own scene
  // command does the same through the object, which then tells everybody.
  tagVideoStatus state;
  state.nStatus = static_cast<int32_t>(scene);
  state.pos = CVideoPos(position);
  std::vector<uint8_t> record = CSceneRecord::BuildScene(state);
  static_cast<IHMFObjectRuntime*>(runtime)->OnCommandData(record.data(), static_cast<unsigned long>(record.size()),
                                                          kUser, 0);
  // A playing movie changes no scene when it seeks: the seek bar tells
  // everybody the position sought, as a seek scene of its own.
  if (scene == MediaScene::kSeek)
    node->SendCommandDataToAll(record.data(), static_cast<unsigned long>(record.size()), 0);
  view_->Crack(0);
  return true;
}

bool DocPresenter::BuildStep(uint32_t shapeGroup, uint32_t step, std::string* error) {
  if (!Ready(error)) return false;
  const uint32_t page = static_cast<uint32_t>(doc_->GetCurrentPagePos());
  tagPDAnimationEventPDU r{kActionNextStep, page, static_cast<uint32_t>(doc_->GetDocID()), shapeGroup, step,
                           0xFFFFFFFF};
  view_->OnDocNotify(kNotifyAnimationStep, Address(&r));
  view_->Crack(0);
  return true;
}

bool DocPresenter::Draw(int32_t tool, void* record, void* extra1, void* extra2, std::string* error) {
  if (!Ready(error)) return false;
  // The tool's finished gesture goes to the viewer, which makes the object,
  // adds it to the current page and so has the view record it.
  if (app_->OnAnnoObjectCreate(tool, record, extra1, extra2) == 0) {
    return Fail(error, "the viewer made no annotation of it");
  }
  view_->Crack(0);
  return true;
}

bool DocPresenter::DrawStroke(Stroke kind, const std::vector<Point>& points, Colour colour, int16_t width,
                              std::string* error) {
  if (points.size() < 2) return Fail(error, "a stroke needs two points or more");
  tagPDAnnotStroke rec;
  rec.penWidth = width;
  rec.red = colour.red;
  rec.green = colour.green;
  rec.blue = colour.blue;
  rec.pointCount = static_cast<uint32_t>(points.size());
  std::vector<platform::gfx::Point> gesture;
  gesture.reserve(points.size());
  for (const Point& p : points) {
    gesture.push_back({static_cast<double>(ViewPixel(p.x)), static_cast<double>(ViewPixel(p.y))});
  }
  return Draw(kind == Stroke::kPen ? kPenTool : kHighlighterTool, &rec, gesture.data(), nullptr, error);
}

bool DocPresenter::DrawRectangle(Point from, Point to, Colour colour, int16_t width, std::string* error) {
  tagPDAnnotRect rec;
  rec.x1 = ViewPixel(from.x);
  rec.y1 = ViewPixel(from.y);
  rec.x2 = ViewPixel(to.x);
  rec.y2 = ViewPixel(to.y);
  rec.penWidth = width;
  rec.red = colour.red;
  rec.green = colour.green;
  rec.blue = colour.blue;
  return Draw(kRectangleTool, &rec, nullptr, nullptr, error);
}

bool DocPresenter::DrawText(Point at, const std::u16string& text, Colour colour, int16_t height,
                            std::string* error) {
  if (text.empty()) return Fail(error, "a text annotation needs its text");
  std::string utf8;
  if (!platform::text::Utf16ToUtf8(text, utf8)) return Fail(error, "the text is not valid UTF-16");
  tagPDAnnotText rec;
  rec.red = colour.red;
  rec.green = colour.green;
  rec.blue = colour.blue;
  rec.x = ViewPixel(at.x);
  rec.y = ViewPixel(at.y);
  rec.height = ViewPixel(height);
  // The text tool's metrics, in twips as the object keeps them.
  rec.ascent = static_cast<int16_t>(height * 4 / 5);
  rec.descent = static_cast<int16_t>(height - rec.ascent);
  std::string face = kTextFace;
  return Draw(kTextTool, &rec, &utf8, &face, error);
}

bool DocPresenter::ShowPointer(Point at, Colour colour, std::string* error) {
  if (!Ready(error)) return false;
  // The pointer takes the colour of the presenter's pointer type: the
  // palette entry of the colour asked for.
  CDvPalette& palette = GetDvPalette();
  const unsigned long word = colour.red | (colour.green << 8) | (static_cast<unsigned long>(colour.blue) << 16);
  palette.AddColor(word);
  const int index = palette.GetColorIndex(word);
  if (index < 0) return Fail(error, "the pointer colour does not fit the palette");
  app_->GetWbView()->SetCurPointerType(static_cast<uint16_t>(index));
  tagPDPointer rec;
  rec.x = ViewPixel(at.x);
  rec.y = ViewPixel(at.y);
  return Draw(kPointerTool, &rec, nullptr, nullptr, error);
}

bool DocPresenter::Zoom(uint32_t percent, std::string* error) {
  if (!Ready(error)) return false;
  if (percent == 0 || percent > 6400) return Fail(error, "zoom " + std::to_string(percent) + "% is out of range");
  const long page = doc_->GetCurrentPagePos();
  // The document tells its views, and the view sends and records the zoom.
  doc_->ChangeCurrentPageZoom(page, percent / 100.0);
  view_->Crack(0);
  return true;
}

bool DocPresenter::ShowViewport(Point at, uint32_t percent, std::string* error) {
  if (!Ready(error)) return false;
  // The document keeps its zoom within a quarter and four times.
  if (percent < 25 || percent > 400) return Fail(error, "viewport zoom " + std::to_string(percent) + "% is out of range");
  CDvZoomContext& zoom = doc_->GetZoomContext();
  if (saved_zoom_ < 0) saved_zoom_ = zoom.GetZoomFactor();
  zoom.SetFitToWindow(0);
  zoom.SetOrgX(at.x);
  zoom.SetOrgY(at.y);
  doc_->SetDocZoomFactor(percent / 100.0);
  return SyncView();
}

bool DocPresenter::FitPage(std::string* error) {
  if (!Ready(error)) return false;
  CDvZoomContext& zoom = doc_->GetZoomContext();
  zoom.SetFitToWindow(1);
  zoom.SetOrgX(0);
  zoom.SetOrgY(0);
  // The tools' pixel grid stays the one the session started with.
  if (saved_zoom_ >= 0) doc_->SetDocZoomFactor(saved_zoom_);
  saved_zoom_ = -1;
  return SyncView();
}

bool DocPresenter::SyncView() {
  // Told to the document's other views, not announced as a zoom change:
  // the page view's own zoom, which places the annotation tools' points,
  // stays as it is.
  app_->GetWbView()->SyncViewport(0);
  view_->Crack(0);
  return true;
}

}  // namespace qvxrec
