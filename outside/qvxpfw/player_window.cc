#include "outside/qvxpfw/player_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/key_event.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace qvxpfw {

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;

std::string FormatPlayTime(uint32_t ms) {
  const uint32_t s = ms / 1000;
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", s / 60, s % 60);
  }
  return text;
}

// A title strip over the plug-in's view; the note (waiting, failed) follows
// the title in red.
class PlayerWindow::PanelView : public platform::ui::View {
 public:
  PanelView(std::string title, bool main) : title_(std::move(title)), main_(main) {
    auto body = std::make_unique<platform::ui::View>();
    body_ = AddSubview(std::move(body));
  }
  bool main() const { return main_; }
  const std::string& title() const { return title_; }
  const std::string& note() const { return note_; }
  platform::ui::View* body() const { return body_; }
  void SetNote(const std::string& note) {
    if (note == note_) return;
    note_ = note;
    SetNeedsDisplay();
  }
  void Draw(platform::gfx::Context& context, const Rect&) override {
    const Rect b = bounds();
    context.SetFillColor(Color::FromRgba8(228, 230, 235));
    context.FillRect(Rect(0, 0, b.size.width, kTitleHeight));
    context.SetFillColor(Color::FromRgba8(190, 192, 198));
    context.FillRect(Rect(0, kTitleHeight - 1, b.size.width, 1));
    context.FillRect(Rect(b.size.width - 1, 0, 1, b.size.height));
    platform::gfx::Font font;
    font.size = 11;
    font.bold = true;
    context.DrawText(title_, Point(6, 13), font, Color::FromRgba8(40, 40, 48));
    if (!note_.empty()) {
      const double after = 6 + platform::gfx::TextMeasurer::Current().Width(title_, font) + 8;
      font.bold = false;
      context.DrawText(note_, Point(after, 13), font, Color::FromRgba8(190, 30, 30));
    }
  }

 protected:
  void FrameChanged(const Rect&) override {
    const Rect b = bounds();
    // One pixel for the separator on the right.
    body_->SetFrame(Rect(0, kTitleHeight, std::max(0.0, b.size.width - 1),
                         std::max(0.0, b.size.height - kTitleHeight)));
  }

 private:
  std::string title_;
  bool main_;
  std::string note_;
  platform::ui::View* body_ = nullptr;
};

// The played part in blue over grey, the times and the status on the
// right; a click jumps to the time under it.
class PlayerWindow::SeekBarView : public platform::ui::View {
 public:
  std::function<void(uint32_t)> on_seek;
  // Redraws when the shown seconds or the played part's whole pixels change,
  // not on every tick.
  void SetTime(uint32_t now, uint32_t end) {
    if (now == now_ && end == end_) return;
    const bool text_changed = now / 1000 != now_ / 1000 || end != end_;
    const double old_played = PlayedPixels();
    now_ = now;
    end_ = end;
    if (text_changed || PlayedPixels() != old_played) SetNeedsDisplay();
  }
  void SetStatus(const std::string& s) {
    status_ = s;
    SetNeedsDisplay();
  }
  // The track: the left part of the bar, the texts to its right.
  Rect Track() const {
    const Rect b = bounds();
    const double w = std::max(0.0, b.size.width - kTextWidth - 2 * kMargin);
    return Rect(kMargin, b.size.height / 2 - 3, w, 6);
  }
  bool MouseDown(const platform::ui::MouseEvent& e) override {
    const Rect track = Track();
    if (end_ == 0 || track.size.width <= 0 || e.location.x > track.origin.x + track.size.width + kMargin) {
      return false;
    }
    const double f = std::clamp((e.location.x - track.origin.x) / track.size.width, 0.0, 1.0);
    if (on_seek) on_seek(static_cast<uint32_t>(f * end_ + 0.5));
    return true;
  }
  void Draw(platform::gfx::Context& context, const Rect&) override {
    const Rect b = bounds();
    context.SetFillColor(Color::FromRgba8(245, 245, 247));
    context.FillRect(b);
    const Rect track = Track();
    context.SetFillColor(Color::FromRgba8(200, 200, 200));
    context.FillRect(track);
    context.SetFillColor(Color::FromRgba8(40, 100, 220));
    context.FillRect(Rect(track.origin.x, track.origin.y, PlayedPixels(), track.size.height));
    platform::gfx::Font font;
    font.size = 11;
    std::string text = FormatPlayTime(now_) + " / " + FormatPlayTime(end_);
    if (!status_.empty()) text += "  " + status_;
    context.DrawText(text, Point(track.origin.x + track.size.width + kMargin, b.size.height / 2 + 4), font,
                     Color::FromRgba8(40, 40, 48));
  }

 private:
  static constexpr double kMargin = 8;
  static constexpr double kTextWidth = 300;
  double Fraction() const { return end_ == 0 ? 0.0 : std::min(1.0, static_cast<double>(now_) / end_); }
  double PlayedPixels() const { return std::round(Track().size.width * Fraction()); }
  uint32_t now_ = 0;
  uint32_t end_ = 0;
  std::string status_;
};

namespace {

// Offers the key to the views under view that take keys, depth first.
bool OfferKey(platform::ui::View* view, const platform::ui::KeyEvent& e) {
  for (platform::ui::View* v : view->subviews()) {
    if (v->AcceptsFirstResponder() && v->KeyDown(e)) return true;
    if (OfferKey(v, e)) return true;
  }
  return false;
}

}  // namespace

// Lays out the panels and the seek bar, again whenever its size changes,
// and takes the play keys no channel view handled.
class PlayerWindow::RootView : public platform::ui::View {
 public:
  std::function<bool(const platform::ui::KeyEvent&)> on_key;
  SeekBarView* bar = nullptr;
  std::vector<PanelView*> panels;
  bool AcceptsFirstResponder() const override { return true; }
  bool KeyDown(const platform::ui::KeyEvent& e) override {
    if (on_key && on_key(e)) return true;
    // A shortcut the player does not take is offered to the main panel's
    // views (the shared document's print and save), wherever the focus.
    if ((e.modifiers & platform::ui::kShortcut) == 0) return false;
    for (PanelView* p : panels)
      if (p->main() && OfferKey(p->body(), e)) return true;
    return false;
  }
  void Layout() {
    const Rect b = bounds();
    const double h = std::max(0.0, b.size.height - kSeekBarHeight);
    if (bar != nullptr) bar->SetFrame(Rect(0, h, b.size.width, kSeekBarHeight));
    std::vector<bool> main;
    for (PanelView* p : panels) main.push_back(p->main());
    const std::vector<Rect> frames = LayOut(main, b.size);
    for (size_t i = 0; i < panels.size(); ++i) panels[i]->SetFrame(frames[i]);
  }

 protected:
  void FrameChanged(const Rect&) override { Layout(); }
};

std::vector<Rect> PlayerWindow::LayOut(const std::vector<bool>& main, platform::gfx::Size size) {
  const double w = size.width;
  const double h = std::max(0.0, size.height - kSeekBarHeight);
  std::vector<size_t> mains, sides;
  for (size_t i = 0; i < main.size(); ++i) (main[i] ? mains : sides).push_back(i);
  std::vector<Rect> out(main.size());
  // Side by side in the area, equal widths.
  auto columns = [&](const std::vector<size_t>& which, const Rect& area) {
    const double each = area.size.width / static_cast<double>(which.size());
    for (size_t k = 0; k < which.size(); ++k) {
      out[which[k]] = Rect(area.origin.x + each * static_cast<double>(k), area.origin.y, each, area.size.height);
    }
  };
  if (sides.empty() && mains.empty()) return out;
  if (mains.empty()) {
    // As few rows as keep every panel wide enough (one at the least).
    size_t rows = 1;
    const size_t n = sides.size();
    while (rows < n && w / static_cast<double>((n + rows - 1) / rows) < kMinPanelWidth) ++rows;
    const size_t cols = (n + rows - 1) / rows;
    const double row_h = h / static_cast<double>(rows);
    for (size_t r = 0; r * cols < n; ++r) {
      const std::vector<size_t> row(sides.begin() + static_cast<ptrdiff_t>(r * cols),
                                    sides.begin() + static_cast<ptrdiff_t>(std::min(n, (r + 1) * cols)));
      columns(row, Rect(0, row_h * static_cast<double>(r), w, row_h));
    }
    return out;
  }
  const double side_w = sides.empty() ? 0.0 : std::floor(w * kSideColumnShare);
  columns(mains, Rect(0, 0, w - side_w, h));
  // The side column: equal heights, one panel under another.
  const double each = sides.empty() ? 0.0 : h / static_cast<double>(sides.size());
  for (size_t k = 0; k < sides.size(); ++k) out[sides[k]] = Rect(w - side_w, each * static_cast<double>(k), side_w, each);
  return out;
}

PlayerWindow::PlayerWindow(platform::ui::WindowBackendKind backend, platform::gfx::Size size, Callbacks callbacks) {
  window_ = platform::ui::Window::CreateWithBackend(backend, size, "qvxplayer");
  window_->on_close_request = [close = std::move(callbacks.on_close)] {
    if (close) close();
  };
  auto root = std::make_unique<RootView>();
  root->on_key = std::move(callbacks.on_key);
  auto bar = std::make_unique<SeekBarView>();
  bar->on_seek = std::move(callbacks.on_seek);
  root->bar = static_cast<SeekBarView*>(root->AddSubview(std::move(bar)));
  root->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  root_ = static_cast<RootView*>(window_->content_view().AddSubview(std::move(root)));
  root_->SetFrame(Rect(0, 0, size.width, size.height));
}

PlayerWindow::~PlayerWindow() = default;

platform::ui::View* PlayerWindow::AddChannel(const PluginPolicy& policy, const std::string& bundle) {
  auto panel = std::make_unique<PanelView>(policy.title[0] != '\0' ? policy.title : bundle, policy.main_area);
  PanelView* p = static_cast<PanelView*>(root_->AddSubview(std::move(panel)));
  root_->panels.push_back(p);
  root_->Layout();
  return p->body();
}

void PlayerWindow::SetChannelNote(size_t index, const std::string& note) {
  if (index < root_->panels.size()) root_->panels[index]->SetNote(note);
}

void PlayerWindow::SetStatus(const std::string& status) {
  if (status == status_) return;
  status_ = status;
  root_->bar->SetStatus(status);
}

void PlayerWindow::ShowTime(uint32_t now_ms, uint32_t end_ms) { root_->bar->SetTime(now_ms, end_ms); }

void PlayerWindow::Show() {
  window_->MakeFirstResponder(root_);
  window_->Show();
}

bool PlayerWindow::SavePng(const std::string& path) {
  window_->DisplayIfNeeded();
  return window_->SavePng(path);
}

platform::ui::View* PlayerWindow::channel_view(size_t index) const {
  return index < root_->panels.size() ? root_->panels[index]->body() : nullptr;
}

const std::string& PlayerWindow::channel_title(size_t index) const {
  static const std::string kNone;
  return index < root_->panels.size() ? root_->panels[index]->title() : kNone;
}

const std::string& PlayerWindow::channel_note(size_t index) const {
  static const std::string kNone;
  return index < root_->panels.size() ? root_->panels[index]->note() : kNone;
}

platform::ui::View* PlayerWindow::channel_panel(size_t index) const {
  return index < root_->panels.size() ? root_->panels[index] : nullptr;
}

platform::ui::View* PlayerWindow::seek_bar() const { return root_->bar; }

Rect PlayerWindow::SeekTrackInWindow() const { return root_->bar->ConvertRectToWindow(root_->bar->Track()); }

}  // namespace qvxpfw
