#include "outside/qvxpfw/player_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/ui/key_event.h"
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
      font.bold = false;
      context.DrawText(note_, Point(12 + 8.0 * static_cast<double>(title_.size()), 13), font,
                       Color::FromRgba8(190, 30, 30));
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
  void SetTime(uint32_t now, uint32_t end) {
    if (now == now_ && end == end_) return;
    const bool text_changed = now / 1000 != now_ / 1000 || end != end_;
    const double old_fraction = Fraction();
    now_ = now;
    end_ = end;
    if (text_changed || Fraction() != old_fraction) SetNeedsDisplay();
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
    context.FillRect(Rect(track.origin.x, track.origin.y, track.size.width * Fraction(), track.size.height));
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
  uint32_t now_ = 0;
  uint32_t end_ = 0;
  std::string status_;
};

// Lays out the panels and the seek bar, again whenever its size changes,
// and takes the play keys no channel view handled.
class PlayerWindow::RootView : public platform::ui::View {
 public:
  std::function<bool(const platform::ui::KeyEvent&)> on_key;
  SeekBarView* bar = nullptr;
  std::vector<PanelView*> panels;
  bool AcceptsFirstResponder() const override { return true; }
  bool KeyDown(const platform::ui::KeyEvent& e) override { return on_key && on_key(e); }
  void Layout() {
    const Rect b = bounds();
    const double h = std::max(0.0, b.size.height - kSeekBarHeight);
    if (bar != nullptr) bar->SetFrame(Rect(0, h, b.size.width, kSeekBarHeight));
    std::vector<PanelView*> main, side;
    for (PanelView* p : panels) (p->main() ? main : side).push_back(p);
    if (main.empty()) {
      // Side by side, equal widths, full height.
      Columns(side, Rect(0, 0, b.size.width, h));
      return;
    }
    const double side_w = side.empty() ? 0.0 : std::floor(b.size.width * kSideColumnShare);
    Columns(main, Rect(0, 0, b.size.width - side_w, h));
    // The side column: equal heights, one panel under another.
    const double each = side.empty() ? 0.0 : h / static_cast<double>(side.size());
    for (size_t i = 0; i < side.size(); ++i) {
      side[i]->SetFrame(Rect(b.size.width - side_w, each * static_cast<double>(i), side_w, each));
    }
  }

 protected:
  void FrameChanged(const Rect&) override { Layout(); }

 private:
  static void Columns(const std::vector<PanelView*>& views, const Rect& area) {
    if (views.empty()) return;
    const double w = area.size.width / static_cast<double>(views.size());
    for (size_t i = 0; i < views.size(); ++i) {
      views[i]->SetFrame(Rect(area.origin.x + w * static_cast<double>(i), area.origin.y, w, area.size.height));
    }
  }
};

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

platform::ui::View* PlayerWindow::channel_panel(size_t index) const {
  return index < root_->panels.size() ? root_->panels[index] : nullptr;
}

platform::ui::View* PlayerWindow::seek_bar() const { return root_->bar; }

Rect PlayerWindow::SeekTrackInWindow() const { return root_->bar->ConvertRectToWindow(root_->bar->Track()); }

}  // namespace qvxpfw
