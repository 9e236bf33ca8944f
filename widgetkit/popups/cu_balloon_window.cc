#include "widgetkit/popups/cu_balloon_window.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/ui/screen.h"
#include "widgetkit/cu_segment_view.h"
#include "widgetkit/popups/cu_presenter_window.h"
#include "widgetkit/tnd_drawing.h"

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;

namespace {

CUBalloonWindow* g_current = nullptr;
// Closed balloons waiting for a later turn to go.
std::vector<std::unique_ptr<CUBalloonWindow>>& Closed() {
  static auto* closed = new std::vector<std::unique_ptr<CUBalloonWindow>>();
  return *closed;
}
// The open ones the library owns.
std::vector<std::unique_ptr<CUBalloonWindow>>& Open() {
  static auto* open = new std::vector<std::unique_ptr<CUBalloonWindow>>();
  return *open;
}

const Color kYellow{1, 1, 0, 1};

}  // namespace

CUBalloonContentView::CUBalloonContentView(const Rect& frame) : View(frame) {
  SetFlipped(false);
  auto field = std::make_unique<platform::ui::Label>(Rect(10, 2, frame.width() - 10, frame.height() - 20));
  field->SetAutoresizingMask(View::kFillSuperview);
  field_ = static_cast<platform::ui::Label*>(AddSubview(std::move(field)));
}

void CUBalloonContentView::SetTextFieldFrame(bool arrow_on_top) {
  field_->SetFrame(Rect(10, arrow_on_top ? 10 : 2, bounds().width() - 10, bounds().height() - 20));
}

void CUBalloonContentView::SetStringValue(const std::string& text) {
  text_ = text;
  field_->SetStringValue(text);
  field_->SetTextColor(dark_ ? Color::White() : Color::Black());
}

void CUBalloonContentView::setRovantaStyle(bool on) {
  dark_ = on;
  if (on) field_->SetTextColor(Color::White());
  SetNeedsDisplay();
}

int CUBalloonContentView::GetArrowDirection() {
  const Rect s = Screen::MainFrame();
  arrow_direction_ = arrow_point_.x < s.x() + s.width() - 20 ? 0 : 1;
  return arrow_direction_;
}

void CUBalloonContentView::DrawBackground(platform::gfx::Context& ctx) {
  const double w = bounds().width(), h = bounds().height();
  const Color fill = dark_ ? Color{0, 0, 0, 0.75} : Color{1, 1, 0.87890625, 1};
  ctx.Save();
  ctx.SetFillColor(fill);
  ctx.SetStrokeColor(Color::Black());
  const platform::gfx::Path box = widgetkit::RoundedRectPath(Rect(0, arrow_on_top_ ? 10 : 0, w, h - 10), 5, 5);
  box.AddTo(ctx);
  ctx.FillPath();
  box.AddTo(ctx);
  ctx.StrokePath();
  if (has_arrow_) {
    // Pieces by side: the filled triangle, then the two outer edges.
    const double x = arrow_on_left_ ? 16 : w - 16, s = arrow_on_left_ ? 1 : -1;
    const double join = arrow_on_top_ ? (arrow_on_left_ ? 11 : 13) : h - 13;
    const double tip = arrow_on_top_ ? 0 : h, edge = arrow_on_top_ ? 10 : h - 10;
    ctx.BeginPath();
    ctx.MoveTo({x, join});
    ctx.LineTo({x, tip});
    ctx.LineTo({x + s * 11, join});
    ctx.ClosePath();
    ctx.FillPath();
    ctx.BeginPath();
    ctx.MoveTo({x, edge});
    ctx.LineTo({x, tip});
    ctx.LineTo({x + s * 9, edge});
    ctx.StrokePath();
  }
  ctx.Restore();
}

void CUBalloonContentView::Draw(platform::gfx::Context& ctx, const Rect&) { DrawBackground(ctx); }

CUBalloonWindow* CUBalloonWindow::initWithString_customTimer_timerInterval_hasArrow_arrowOnTop(
    const std::string* text, Point p, bool custom_timer, int seconds, bool has_arrow, bool arrow_on_top) {
  auto owned = std::unique_ptr<CUBalloonWindow>(new CUBalloonWindow());
  CUBalloonWindow* b = owned.get();
  b->preInit(text, p, has_arrow, true, arrow_on_top);
  Open().push_back(std::move(owned));
  b->StartTimer(custom_timer ? seconds : 4);
  b->content_->setBHasArrow(has_arrow);
  b->start_tick_ = widgetkit::SystemTickCount();
  return b;
}

CUBalloonWindow* CUBalloonWindow::initWithString(const std::string* text, Point p) {
  auto owned = std::unique_ptr<CUBalloonWindow>(new CUBalloonWindow());
  CUBalloonWindow* b = owned.get();
  b->preInit(text, p, true, false, false);
  Open().push_back(std::move(owned));
  b->StartTimer(4);
  b->content_->setBHasArrow(true);
  b->start_tick_ = widgetkit::SystemTickCount();
  return b;
}

void CUBalloonWindow::StartTimer(int seconds) {
  // Common modes: it closes on time under modal panels and mouse tracking.
  timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::seconds(seconds), platform::Duration(0),
                                 [this] { OnTimer(); }, platform::RunLoopMode::kCommon);
}

void CUBalloonWindow::preInit(const std::string* text, Point p, bool has_arrow, bool user_set_arrow,
                              bool arrow_on_top) {
  if (g_current) g_current->Cleanup();
  g_current = this;
  close_on_lost_focus_ = true;
  const Rect v = Screen::RectToYUp(Screen::MainVisibleFrame());
  background_ = kYellow;
  const platform::gfx::Size s = CUStringLayoutMgr::GetStringHoldSizeInWidthAndHeight(text, nullptr, 65535, 65535);
  const double W = std::trunc(s.width + 20), H = std::trunc(s.height + 30);
  const bool on_top = user_set_arrow ? arrow_on_top : p.y - H < 0;
  const double m = has_arrow ? 16 : double(int(W) / 2);
  double x = p.x - m;
  bool on_left = true;
  if (x + W > v.width()) {
    x = p.x - W + m;
    on_left = false;
  }
  const double y = on_top ? p.y + 10 : p.y - H;
  window_ = platform::ui::Window::Create({W, H});
  window_->SetBorderless(true);
  window_->SetBackgroundColor(Color{0, 0, 0, 0});
  window_->SetAlphaValue(1);
  window_->SetOpaque(false);
  window_->SetHidesOnDeactivate(false);
  window_->SetHasShadow(true);
  window_->SetCanBecomeKey(true);
  window_->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey) - 2);
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(x, y, W, H)));
  auto content = std::make_unique<CUBalloonContentView>(Rect(0, 0, W, H));
  content->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  content->SetTextFieldFrame(on_top);
  content->SetArrowPoint(p);
  content->SetStringValue(text ? *text : std::string());
  content->SetArrowOnLeft(on_left);
  content->SetArrowOnTop(on_top);
  content_ = static_cast<CUBalloonContentView*>(window_->content_view().AddSubview(std::move(content)));
  resign_key_ = platform::ScopedObserver(platform::NotificationCenter::Default(),
                                         platform::ui::kWindowDidResignKeyNotification,
                                         [this](const platform::Notification& n) {
                                           if (n.object == window_.get()) resignKeyWindow();
                                         });
}

CUBalloonWindow::~CUBalloonWindow() = default;

Rect CUBalloonWindow::frame() const { return Screen::RectToYUp(window_->screen_frame()); }

void CUBalloonWindow::Cleanup() {
  timer_.Cancel();
  timer_ = {};
  resign_key_.Reset();
  window_->Hide();
  if (g_current == this) g_current = nullptr;
  // This may run inside its own timer or notice: it goes on a later turn.
  auto& open = Open();
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (it->get() != this) continue;
    Closed().push_back(std::move(*it));
    open.erase(it);
    platform::RunLoop::Current().PostTask([] { Closed().clear(); });
    break;
  }
}

void CUBalloonWindow::CloseBallonWindow(const CUBalloonWindow* window) {
  if (g_current && (!window || window == g_current)) g_current->Cleanup();
}

CUBalloonWindow* CUBalloonWindow::currentBallonWindow() { return g_current; }

void CUBalloonWindow::ResetForTesting() {
  if (g_current) g_current->Cleanup();
  Open().clear();
  Closed().clear();
  g_current = nullptr;
}

void CUBalloonWindow::UpdatePos(Point p) {
  if (!content_) return;
  const Point old = content_->GetArrowPoint();
  const Rect f = frame();
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(f.x() + p.x - old.x, f.y() + p.y - old.y, f.width(), f.height())));
  content_->SetArrowPoint(p);
}

void CUBalloonWindow::resignKeyWindow() {
  if (close_on_lost_focus_ && widgetkit::SystemTickCount() - start_tick_ > 60) Cleanup();
}

void CUBalloonWindow::setRovantaStyle(bool on) {
  dark_ = on;
  content_->setRovantaStyle(on);
}
