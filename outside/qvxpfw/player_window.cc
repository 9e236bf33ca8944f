#include "outside/qvxpfw/player_window.h"

#include "outside/qvxpfw/view_content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/controls.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/key_event.h"
#include "platform/ui/menu.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_tree_generation.h"
#include "platform/ui/window.h"

namespace qvxpfw {

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;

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

namespace {

const Color kText = Color::FromRgba8(40, 40, 48);
const Color kStrip = Color::FromRgba8(228, 230, 235);
const Color kLine = Color::FromRgba8(190, 192, 198);
const Color kBlue = Color::FromRgba8(40, 100, 220);

platform::gfx::Font UiFont(bool bold = false) {
  platform::gfx::Font font;
  font.size = 11;
  font.bold = bold;
  return font;
}

double TextWidth(const std::string& text, const platform::gfx::Font& font) {
  return platform::gfx::TextMeasurer::Current().Width(text, font);
}

// text cut at a character boundary, with "…", to fit width.
std::string Fitted(const std::string& text, const platform::gfx::Font& font, double width) {
  return platform::gfx::FitTextToWidth(text, font, width);
}

double Fraction(double x, const Rect& track) {
  return track.size.width <= 0 ? 0.0 : std::clamp((x - track.origin.x) / track.size.width, 0.0, 1.0);
}

}  // namespace

// A title strip over the plug-in's view; the note (waiting, failed) follows
// the title in red. A title too long for the panel ends in an ellipsis.
class PlayerWindow::PanelView : public platform::ui::View {
 public:
  PanelView(std::string title, const PluginPolicy& policy) : title_(std::move(title)), policy_(policy) {
    body_ = AddSubview(std::make_unique<platform::ui::View>());
  }
  bool main() const { return policy_.main_area; }
  double share() const { return policy_.panel_share; }
  const PluginPolicy& policy() const { return policy_; }
  // Its place in a layout while placed.
  Slot MakeSlot() const {
    Slot s{main(), share()};
    s.height_for_width = policy_.panel_height;
    s.min_height = policy_.panel_min_height;
    if (policy_.fits_content) {
      s.aspect = content_aspect_;
      s.content_width = content_width_;
    }
    s.holds_nothing = !policy_.main_area && HoldsNothing();
    if (!s.holds_nothing) s.whole_height = WholeHeight();
    if (const platform::ui::TableView* table = policy_.main_area ? nullptr : FindTable(body_))
      s.crowded_height = kTitleHeight + table->header_height() + table->row_height();
    // Text of messages: its last one whole where it can, from its first
    // line (its sender and time) to its end.
    if (platform::ui::StyledTextView* text = policy_.main_area ? nullptr : Text()) {
      const double item = text->LastItemHeight();
      const double margins = std::max(0.0, body_->bounds().size.height - text->bounds().size.height);
      if (item > 0 && text->bounds().size.width > 0) s.message_height = std::ceil(kTitleHeight + margins + item);
    }
    return s;
  }
  // For a panel read as a whole: its height with its text shown whole at
  // the text's width now, title and margins included; 0 for any other, or
  // while its text has no place yet.
  double WholeHeight() const {
    if (policy_.main_area || !policy_.panel_shows_whole) return 0;
    platform::ui::StyledTextView* text = Text();
    if (text == nullptr || text->bounds().size.width <= 0 || text->bounds().size.height <= 0) return 0;
    const double margins = std::max(0.0, body_->bounds().size.height - text->bounds().size.height);
    return std::ceil(kTitleHeight + margins + text->ContentHeight());
  }
  // Its plug-in's view is text, with nothing in it yet, and there is no
  // note to show.
  bool HoldsNothing() const {
    if (!note_.empty()) return false;
    const platform::ui::StyledTextView* text = Text();
    return text != nullptr && text->storage().length() == 0;
  }
  // What its plug-in said it shows; true when that changed.
  bool SetContentSize(double width, double height) {
    const double a = width > 0 && height > 0 ? width / height : 0;
    if (a == content_aspect_ && (a == 0 || width == content_width_)) return false;
    content_aspect_ = a;
    content_width_ = a > 0 ? width : 0;
    return true;
  }
  // Whether it takes a place: a main view always, or while its plug-in
  // shows a view in it when it asks so; a side panel when its plug-in put
  // something in it, or when it has a note to show.
  bool Placed() const {
    if (policy_.main_area) {
      if (!policy_.placed_when_shown || !note_.empty()) return true;
      for (const platform::ui::View* v : body_->subviews())
        if (!v->IsHidden()) return true;
      return false;
    }
    if (!policy_.panel) return false;
    return !body_->subviews().empty() || !note_.empty();
  }
  // Whether it is a view of the main area, shown or not yet.
  bool TakesAPlace() const { return policy_.main_area; }
  const std::string& title() const { return title_; }
  const std::string& note() const { return note_; }
  platform::ui::View* body() const { return body_; }
  void SetNote(const std::string& note) {
    if (note == note_) return;
    note_ = note;
    SetNeedsDisplay();
  }
  void Draw(platform::gfx::Context& context, const Rect& dirty) override {
    const Rect b = bounds();
    // A main view's channel draws over its whole body once it shows
    // something; till then (and where it leaves the body uncovered) the
    // body is empty, not the window's white.
    if (policy_.main_area) {
      const Rect body = Rect(0, kTitleHeight, b.size.width, std::max(0.0, b.size.height - kTitleHeight));
      if (body.Intersects(dirty)) {
        context.SetFillColor(kEmptyMainView);
        context.FillRect(body.Intersection(dirty));
      }
    }
    context.SetFillColor(kStrip);
    context.FillRect(Rect(0, 0, b.size.width, kTitleHeight));
    context.SetFillColor(kLine);
    context.FillRect(Rect(0, kTitleHeight - 1, b.size.width, 1));
    context.FillRect(Rect(b.size.width - 1, 0, 1, b.size.height));
    // A redraw of the body alone (a camera's next picture) leaves the title
    // as it is: laying it out costs more than the picture. (Its glyphs stay
    // inside the strip; two pixels spare.)
    if (!Rect(0, 0, b.size.width, kTitleHeight + 2).Intersects(dirty)) return;
    const double room = b.size.width - 12;
    const std::string title = Fitted(title_, UiFont(true), room);
    context.DrawText(title, Point{6, 13}, UiFont(true), kText);
    if (!note_.empty()) {
      const double after = 6 + TextWidth(title, UiFont(true)) + 8;
      context.DrawText(Fitted(note_, UiFont(), room - after + 6), Point{after, 13}, UiFont(),
                       Color::FromRgba8(190, 30, 30));
    }
  }

 protected:
  void FrameChanged(const Rect&) override {
    const Rect b = bounds();
    // One pixel for the separator on the right.
    const double width = std::max(0.0, b.size.width - 1);
    const double height = std::max(0.0, b.size.height - kTitleHeight);
    body_->SetFrame(Rect(0, kTitleHeight, width, height));
    // A side panel of text ends its body where its text area holds whole
    // lines: its end, where the reader is kept, then has a whole line at
    // the top. The text's own scrolling stays as it is.
    if (policy_.main_area) return;
    // A table likewise on whole rows under its titles.
    if (const platform::ui::TableView* table = FindTable(body_)) {
      const double rows = height - table->header_height();
      const double row = table->row_height();
      if (rows > row) body_->SetFrame(Rect(0, kTitleHeight, width, height - std::fmod(rows, row)));
      return;
    }
    platform::ui::StyledTextView* text = Text();
    if (text == nullptr || text->storage().length() == 0) return;
    const double line = text->RectForRange(0, 1).size.height;
    const double area = text->TextRect().size.height;
    if (line <= 0 || area <= line) return;
    body_->SetFrame(Rect(0, kTitleHeight, width, height - std::fmod(area, line)));
  }

 private:
  std::string title_;
  PluginPolicy policy_;
  std::string note_;
  platform::ui::View* body_ = nullptr;
  mutable platform::ui::StyledTextView* text_ = nullptr;
  // The tree's count when text_ was found; none yet: a count never reached.
  mutable uint64_t text_generation_ = UINT64_MAX;
  double content_aspect_ = 0;
  double content_width_ = 0;

  // The first text view in its body, found again only after a view tree
  // changed (the play time's every tick asks, and each search tests every
  // view's type).
  platform::ui::StyledTextView* Text() const {
    const uint64_t generation = platform::ui::ViewTreeGeneration();
    if (text_generation_ != generation) {
      text_ = FindText(body_);
      text_generation_ = generation;
    }
    return text_;
  }
  static platform::ui::StyledTextView* FindText(platform::ui::View* view) {
    for (platform::ui::View* v : view->subviews()) {
      if (auto* text = dynamic_cast<platform::ui::StyledTextView*>(v)) return text;
      if (platform::ui::StyledTextView* text = FindText(v)) return text;
    }
    return nullptr;
  }
  static platform::ui::TableView* FindTable(platform::ui::View* view) {
    for (platform::ui::View* v : view->subviews()) {
      if (auto* table = dynamic_cast<platform::ui::TableView*>(v)) return table;
      if (platform::ui::TableView* table = FindTable(v)) return table;
    }
    return nullptr;
  }
};

// Play/pause, back and forward, the seek track, the times, mute and the
// volume track, left to right; the status after the volume.
class PlayerWindow::ControlBarView : public platform::ui::View {
 public:
  static constexpr double kButton = 26;
  static constexpr double kGap = 6;
  static constexpr double kTimeWidth = 110;
  static constexpr double kVolumeWidth = 80;
  static constexpr double kStatusWidth = 180;

  PlayerWindow* owner = nullptr;

  Rect PlayButton() const { return Button(0); }
  Rect BackButton() const { return Button(1); }
  Rect ForwardButton() const { return Button(2); }
  Rect Track() const {
    const double left = Button(2).max_x() + 2 * kGap;
    const double right = bounds().size.width - kGap - kStatusWidth - kVolumeWidth - kButton - kTimeWidth - 3 * kGap;
    return Rect(left, bounds().size.height / 2 - 3, std::max(0.0, right - left), 6);
  }
  Rect TimeText() const { return Rect(Track().max_x() + kGap, 0, kTimeWidth, bounds().size.height); }
  // The part of the track from one knob position to another, both knobs
  // included: all a move of the knob changes.
  Rect TrackStrip(double from_played, double to_played) const {
    const Rect t = Track();
    const double lo = std::min(from_played, to_played), hi = std::max(from_played, to_played);
    return Rect(t.origin.x + lo - 2, t.origin.y - 5, hi - lo + 5, t.size.height + 10);
  }
  Rect MuteButton() const { return Rect(TimeText().max_x() + kGap, Top(), kButton, kButton); }
  Rect VolumeTrack() const {
    return Rect(MuteButton().max_x() + kGap, bounds().size.height / 2 - 2, kVolumeWidth, 4);
  }

  void SetTime(uint32_t now, uint32_t end) {
    if (now == now_ && end == end_) return;
    const bool text_changed = now / 1000 != now_ / 1000 || end != end_;
    const double old_played = PlayedPixels();
    now_ = now;
    end_ = end;
    if (dragging_) return;  // the knob follows the mouse, not the play
    // The buttons, the volume and the status stay as they are.
    if (text_changed) SetNeedsDisplayInRect(TimeText());
    const double played = PlayedPixels();
    if (played != old_played) SetNeedsDisplayInRect(TrackStrip(old_played, played));
  }
  void SetPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    SetNeedsDisplayInRect(PlayButton());
  }
  bool playing() const { return playing_; }
  void SetVolume(double volume, bool muted) {
    volume_ = volume;
    muted_ = muted;
    SetNeedsDisplay();
  }
  void SetStatus(const std::string& s) {
    status_ = s;
    SetNeedsDisplay();
  }

  bool MouseDown(const platform::ui::MouseEvent& e) override {
    const Point p = ConvertFromWindow(e.location);
    if (PlayButton().Contains(p)) {
      if (owner->callbacks_.on_play_pause) owner->callbacks_.on_play_pause();
      return true;
    }
    if (BackButton().Contains(p) || ForwardButton().Contains(p)) {
      const bool back = BackButton().Contains(p);
      const uint32_t to = back ? (now_ > kStepMs ? now_ - kStepMs : 0)
                               : static_cast<uint32_t>(std::min<uint64_t>(end_, uint64_t{now_} + kStepMs));
      if (owner->callbacks_.on_seek) owner->callbacks_.on_seek(to);
      return true;
    }
    if (MuteButton().Contains(p)) {
      owner->muted_ = !owner->muted_;
      SetVolume(owner->volume_, owner->muted_);
      if (owner->callbacks_.on_mute) owner->callbacks_.on_mute(owner->muted_);
      return true;
    }
    const Rect volume = VolumeTrack();
    if (p.x >= volume.origin.x - 4 && p.x <= volume.max_x() + 4) {
      setting_volume_ = true;
      SetVolumeAt(p.x);
      return true;
    }
    const Rect track = Track();
    if (end_ == 0 || track.size.width <= 0 || p.x < track.origin.x - kGap || p.x > track.max_x() + kGap) {
      return false;
    }
    // A press starts a drag; a press and release in place is a click.
    dragging_ = true;
    drag_moved_ = false;
    drag_time_ = TimeAt(p.x);
    SetNeedsDisplay();
    return true;
  }
  bool MouseDragged(const platform::ui::MouseEvent& e) override {
    const Point p = ConvertFromWindow(e.location);
    if (setting_volume_) {
      SetVolumeAt(p.x);
      return true;
    }
    if (!dragging_) return false;
    const uint32_t t = TimeAt(p.x);
    if (t == drag_time_ && drag_moved_) return true;
    drag_moved_ = true;
    drag_time_ = t;
    SetNeedsDisplay();
    if (owner->callbacks_.on_scrub) owner->callbacks_.on_scrub(t);
    return true;
  }
  bool MouseUp(const platform::ui::MouseEvent& e) override {
    if (setting_volume_) {
      setting_volume_ = false;
      return true;
    }
    if (!dragging_) return false;
    dragging_ = false;
    const uint32_t t = TimeAt(ConvertFromWindow(e.location).x);
    now_ = t;
    SetNeedsDisplay();
    if (owner->callbacks_.on_seek) owner->callbacks_.on_seek(t);
    return true;
  }

  // Text is laid out only where the area drawn reaches it: while playing,
  // most redraws are the knob's.
  void Draw(platform::gfx::Context& context, const Rect& dirty) override {
    const Rect b = bounds();
    context.SetFillColor(Color::FromRgba8(245, 245, 247));
    context.FillRect(b);
    context.SetFillColor(kLine);
    context.FillRect(Rect(0, 0, b.size.width, 1));
    DrawPlayButton(context);
    if (dirty.Intersects(BackButton())) DrawStepButton(context, BackButton(), "-10");
    if (dirty.Intersects(ForwardButton())) DrawStepButton(context, ForwardButton(), "+10");
    const Rect track = Track();
    context.SetFillColor(Color::FromRgba8(200, 200, 200));
    context.FillRect(track);
    context.SetFillColor(kBlue);
    const double played = PlayedPixels();
    context.FillRect(Rect(track.origin.x, track.origin.y, played, track.size.height));
    // The knob.
    context.SetFillColor(kText);
    context.FillRect(Rect(track.origin.x + played - 2, track.origin.y - 5, 5, track.size.height + 10));
    // Never past the length: the clock may run on a little after the last
    // record while the end is being reached.
    const uint32_t shown = std::min(dragging_ ? drag_time_ : now_, end_);
    if (dirty.Intersects(TimeText())) {
      context.DrawText(FormatPlayTime(shown) + " / " + FormatPlayTime(end_),
                       Point{TimeText().origin.x, b.size.height / 2 + 4}, UiFont(), kText);
    }
    DrawMute(context);
    const Rect volume = VolumeTrack();
    context.SetFillColor(Color::FromRgba8(200, 200, 200));
    context.FillRect(volume);
    context.SetFillColor(muted_ ? Color::FromRgba8(150, 150, 150) : kBlue);
    context.FillRect(Rect(volume.origin.x, volume.origin.y, std::round(volume.size.width * volume_), volume.size.height));
    const double status_x = volume.max_x() + 2 * kGap;
    if (!status_.empty() && dirty.Intersects(Rect(status_x, 0, b.size.width - status_x, b.size.height))) {
      const double x = status_x;
      context.DrawText(Fitted(status_, UiFont(), b.size.width - x - kGap), Point{x, b.size.height / 2 + 4}, UiFont(),
                       Color::FromRgba8(190, 30, 30));
    }
  }

 private:
  double Top() const { return std::floor((bounds().size.height - kButton) / 2); }
  Rect Button(int i) const { return Rect(kGap + i * (kButton + 2), Top(), kButton, kButton); }
  uint32_t TimeAt(double x) const { return static_cast<uint32_t>(Fraction(x, Track()) * end_ + 0.5); }
  double PlayedPixels() const {
    const uint32_t t = dragging_ ? drag_time_ : now_;
    const double f = end_ == 0 ? 0.0 : std::min(1.0, static_cast<double>(t) / end_);
    return std::round(Track().size.width * f);
  }
  void SetVolumeAt(double x) {
    owner->volume_ = Fraction(x, VolumeTrack());
    SetVolume(owner->volume_, owner->muted_);
    if (owner->callbacks_.on_volume) owner->callbacks_.on_volume(owner->volume_);
  }
  void DrawFace(platform::gfx::Context& context, const Rect& r) {
    context.SetFillColor(Color::FromRgba8(232, 233, 238));
    context.FillRect(r);
    context.SetStrokeColor(kLine);
    context.SetLineWidth(1);
    context.StrokeRect(r.Inset(0.5, 0.5));
  }
  void DrawPlayButton(platform::gfx::Context& context) {
    const Rect r = PlayButton();
    DrawFace(context, r);
    context.SetFillColor(kText);
    const double cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
    if (playing_) {
      // What a click does: pause.
      context.FillRect(Rect(cx - 5, cy - 6, 4, 12));
      context.FillRect(Rect(cx + 1, cy - 6, 4, 12));
    } else {
      context.BeginPath();
      context.MoveTo(Point{cx - 4, cy - 7});
      context.LineTo(Point{cx + 6, cy});
      context.LineTo(Point{cx - 4, cy + 7});
      context.ClosePath();
      context.FillPath();
    }
  }
  void DrawStepButton(platform::gfx::Context& context, const Rect& r, const std::string& label) {
    DrawFace(context, r);
    const double w = TextWidth(label, UiFont());
    context.DrawText(label, Point{r.origin.x + (r.size.width - w) / 2, r.origin.y + r.size.height / 2 + 4}, UiFont(),
                     kText);
  }
  void DrawMute(platform::gfx::Context& context) {
    const Rect r = MuteButton();
    DrawFace(context, r);
    const double x = r.origin.x + 6, cy = r.origin.y + r.size.height / 2;
    context.SetFillColor(kText);
    context.FillRect(Rect(x, cy - 3, 4, 6));
    context.BeginPath();
    context.MoveTo(Point{x + 4, cy - 3});
    context.LineTo(Point{x + 9, cy - 7});
    context.LineTo(Point{x + 9, cy + 7});
    context.LineTo(Point{x + 4, cy + 3});
    context.ClosePath();
    context.FillPath();
    context.SetStrokeColor(muted_ ? Color::FromRgba8(190, 30, 30) : kText);
    context.SetLineWidth(1.5);
    context.BeginPath();
    if (muted_) {
      context.MoveTo(Point{x + 11, cy - 4});
      context.LineTo(Point{x + 17, cy + 4});
      context.MoveTo(Point{x + 17, cy - 4});
      context.LineTo(Point{x + 11, cy + 4});
    } else {
      context.MoveTo(Point{x + 12, cy - 4});
      context.LineTo(Point{x + 14, cy});
      context.LineTo(Point{x + 12, cy + 4});
    }
    context.StrokePath();
  }

  uint32_t now_ = 0;
  uint32_t end_ = 0;
  bool playing_ = false;
  double volume_ = 1;
  bool muted_ = false;
  std::string status_;
  bool dragging_ = false;
  bool drag_moved_ = false;
  uint32_t drag_time_ = 0;
  bool setting_volume_ = false;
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

// The bar between the main area and the side column; dragging it moves the
// split.
class PlayerWindow::DividerView : public platform::ui::View {
 public:
  std::function<void(double x)> on_drag;  // root coordinates
  bool MouseDown(const platform::ui::MouseEvent&) override { return true; }
  bool MouseDragged(const platform::ui::MouseEvent& e) override {
    if (on_drag) on_drag(superview()->ConvertFromWindow(e.location).x);
    return true;
  }
  bool MouseUp(const platform::ui::MouseEvent&) override { return true; }
  void Draw(platform::gfx::Context& context, const Rect&) override {
    const Rect b = bounds();
    context.SetFillColor(kStrip);
    context.FillRect(b);
    context.SetFillColor(kLine);
    context.FillRect(Rect(0, 0, 1, b.size.height));
    context.FillRect(Rect(b.size.width - 1, 0, 1, b.size.height));
    for (int i = -1; i <= 1; ++i) context.FillRect(Rect(b.size.width / 2 - 1, b.size.height / 2 + i * 6 - 1, 2, 2));
  }
};

// "File" along the top; a click pops up its menu, whose items do what
// their keys do.
class PlayerWindow::MenuStripView : public platform::ui::View {
 public:
  // The items and their keys (Ctrl and a letter), in menu order.
  static constexpr std::pair<const char*, const char*> kFileItems[] = {
      {"Open\u2026", "o"}, {"Print\u2026", "p"}, {"Save as PDF\u2026", "s"}, {"Close", "w"}, {"Quit", "q"}};
  std::function<void(const platform::ui::KeyEvent&)> on_item;
  // Whether a channel in the window prints (Print... and Save as PDF...).
  std::function<bool()> can_print;
  Rect FileItem() const { return Rect(4, 0, TextWidth("File", UiFont()) + 16, bounds().size.height); }
  bool MouseDown(const platform::ui::MouseEvent& e) override {
    if (!FileItem().Contains(ConvertFromWindow(e.location))) return false;
    platform::ui::Menu menu;
    const bool printable = can_print && can_print();
    for (const auto& [title, key] : kFileItems) {
      std::string upper = key;
      upper[0] = char(std::toupper(static_cast<unsigned char>(upper[0])));
      const int index = menu.AddItem(std::string(title) + "    Ctrl+" + upper);
      // Nothing to print: no item that would do nothing.
      if (std::string_view(key) == "p" || std::string_view(key) == "s") menu.SetItemEnabled(index, printable);
    }
    const Rect item = ConvertRectToWindow(FileItem());
    const int chosen = menu.PopUp(window(), Point{item.origin.x, item.max_y()});
    if (chosen >= 0 && chosen < int(std::size(kFileItems)) && on_item)
      on_item(platform::ui::KeyEvent::Character(kFileItems[chosen].second, platform::ui::kControl));
    return true;
  }
  void Draw(platform::gfx::Context& context, const Rect&) override {
    const Rect b = bounds();
    context.SetFillColor(Color::FromRgba8(250, 250, 251));
    context.FillRect(b);
    context.SetFillColor(kLine);
    context.FillRect(Rect(0, b.size.height - 1, b.size.width, 1));
    context.DrawText("File", Point{FileItem().origin.x + 8, 14}, UiFont(), kText);
  }
};

// What an empty window shows: where to open or drop a recording.
class PlayerWindow::StartView : public platform::ui::View {
 public:
  explicit StartView(std::function<void()> open) {
    auto button = std::make_unique<platform::ui::Button>(Rect(0, 0, 160, 32), "Open a recording\u2026");
    button->action = [open = std::move(open)](platform::ui::Control&) {
      if (open) open();
    };
    button_ = static_cast<platform::ui::Button*>(AddSubview(std::move(button)));
  }
  platform::ui::Button* button() const { return button_; }
  std::string status;  // why the last recording chosen did not play
  void Draw(platform::gfx::Context& context, const Rect&) override {
    const Rect b = bounds();
    context.SetFillColor(Color::FromRgba8(238, 240, 244));
    context.FillRect(b);
    // The drop target's dashed frame.
    const Rect target = b.Inset(24, 24);
    context.SetStrokeColor(Color::FromRgba8(150, 155, 165));
    context.SetLineWidth(2);
    static constexpr double kDash[] = {8, 6};
    context.SetLineDash(kDash, 0);
    context.StrokeRect(target);
    context.SetLineDash({}, 0);
    const std::string hint = "or drop a recording (.qvxrec) here";
    const double y = button_->frame().max_y() + 24;
    context.DrawText(hint, Point{b.size.width / 2 - TextWidth(hint, UiFont()) / 2, y}, UiFont(), kText);
    if (!status.empty()) {
      const std::string shown = Fitted(status, UiFont(), target.size.width - 16);
      context.DrawText(shown, Point{b.size.width / 2 - TextWidth(shown, UiFont()) / 2, y + 24}, UiFont(),
                       Color::FromRgba8(190, 30, 30));
    }
  }

 protected:
  void FrameChanged(const Rect&) override {
    const Rect b = bounds();
    button_->SetFrame(Rect(std::round(b.size.width / 2 - 80), std::round(b.size.height / 2 - 32), 160, 32));
  }

 private:
  platform::ui::Button* button_ = nullptr;
};

// Lays out the strips, the areas and the panels, again whenever its size
// changes, and takes the keys no channel view handled.
class PlayerWindow::RootView : public platform::ui::View {
 public:
  PlayerWindow* owner = nullptr;
  MenuStripView* menu = nullptr;
  ControlBarView* bar = nullptr;
  DividerView* divider = nullptr;
  platform::ui::View* main_area = nullptr;
  platform::ui::ScrollView* side = nullptr;
  platform::ui::View* side_content = nullptr;
  StartView* start = nullptr;
  std::vector<PanelView*> panels;
  std::vector<bool> placed;  // as last laid out
  std::vector<bool> empty;   // side panels of text holding nothing, as last laid out
  std::vector<double> whole;  // the heights of panels read as a whole, as last laid out
  std::optional<double> side_width;
  std::optional<size_t> solo;  // the main view shown alone in full screen

  bool AcceptsFirstResponder() const override { return true; }
  bool KeyDown(const platform::ui::KeyEvent& e) override {
    if (owner->HandleKey(e)) return true;
    // A shortcut the player does not take is offered to the main panel's
    // views (the shared document's print and save), wherever the focus.
    if ((e.modifiers & platform::ui::kShortcut) == 0) return false;
    for (PanelView* p : panels)
      if (p->main() && OfferKey(p->body(), e)) return true;
    return false;
  }
  // Which panels take their places: those placed; while none is (no channel
  // has started, as a recording of a shared screen alone before its share),
  // the main area's views, empty under their headings, rather than a blank
  // window. A side panel shows once its plug-in puts something in it.
  std::vector<bool> Placements() const {
    std::vector<bool> out;
    bool any = false;
    for (const PanelView* p : panels) {
      out.push_back(p->Placed());
      any = any || out.back();
    }
    if (!any)
      for (size_t i = 0; i < panels.size(); ++i) out[i] = panels[i]->TakesAPlace();
    return out;
  }
  void Layout() {
    const Rect b = bounds();
    const bool full = owner->full_screen_;
    menu->SetHidden(full);
    // Nothing to play: no controls.
    bar->SetHidden(full || panels.empty());
    const double top = full ? 0 : kMenuBarHeight;
    const double bottom = full || panels.empty() ? 0 : kControlBarHeight;
    menu->SetFrame(Rect(0, 0, b.size.width, kMenuBarHeight));
    bar->SetFrame(Rect(0, std::max(top, b.size.height - bottom), b.size.width, kControlBarHeight));
    const Rect area(0, top, b.size.width, std::max(0.0, b.size.height - top - bottom));
    start->SetHidden(!panels.empty());
    start->SetFrame(area);

    std::vector<Slot> slots;
    placed = Placements();
    empty.clear();
    whole.clear();
    for (size_t i = 0; i < panels.size(); ++i) {
      Slot slot = panels[i]->MakeSlot();
      empty.push_back(slot.holds_nothing);
      whole.push_back(slot.whole_height);
      if (!placed[i]) slot.share = 0;
      slots.push_back(slot);
    }
    const PlayerWindow::Layout l = LayOut(slots, area.size, side_width, full, solo);
    main_area->SetFrame(l.main_area.Offset(0, top));
    divider->SetHidden(l.divider.IsEmpty());
    divider->SetFrame(l.divider.Offset(0, top));
    side->SetHidden(l.side.IsEmpty());
    side->SetFrame(l.side.Offset(0, top));
    const bool scrolls = l.side_content_height > l.side.size.height + 0.5;
    side->SetHasVerticalScroller(scrolls);
    side_content->SetFrame(Rect(0, 0, side->content_size().width, std::max(l.side_content_height, l.side.size.height)));
    // Side panels give the scroller its width when it shows.
    const double k = l.side.size.width > 0 ? side->content_size().width / l.side.size.width : 1;
    for (size_t i = 0; i < panels.size(); ++i) {
      PanelView* p = panels[i];
      if (!placed[i]) {
        p->SetHidden(true);
        continue;
      }
      Rect r = l.panels[i];
      // In full screen the main views not shown there.
      p->SetHidden(p->main() && r.IsEmpty());
      if (p->main() && r.IsEmpty()) continue;
      if (!p->main()) r = Rect(r.origin.x * k, r.origin.y, r.size.width * k, r.size.height);
      p->SetFrame(r);
    }
    side->ReflectScrolledClipView();
  }
  void RelayoutIfPlacesChanged() {
    const std::vector<bool> now = Placements();
    for (size_t i = 0; i < panels.size(); ++i) {
      if (i >= placed.size() || placed[i] != now[i] ||
          (!panels[i]->main() && (empty[i] != panels[i]->HoldsNothing() ||
                                  (!empty[i] && whole[i] != panels[i]->WholeHeight())))) {
        Layout();
        return;
      }
    }
  }

 protected:
  void FrameChanged(const Rect&) override { Layout(); }
};

PlayerWindow::Layout PlayerWindow::LayOut(const std::vector<Slot>& slots, Size size, std::optional<double> side_width,
                                          bool full_screen, std::optional<size_t> solo) {
  Layout out;
  out.panels.resize(slots.size());
  const double w = size.width;
  const double h = std::max(0.0, size.height);
  std::vector<size_t> mains, sides;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].main) {
      if (slots[i].share > 0) mains.push_back(i);
    } else if (slots[i].share > 0) {
      sides.push_back(i);
    }
  }
  // Side by side in the area, equal widths.
  auto columns = [&](const std::vector<size_t>& which, const Rect& area) {
    const double each = area.size.width / static_cast<double>(which.size());
    for (size_t k = 0; k < which.size(); ++k) {
      out.panels[which[k]] = Rect(area.origin.x + each * static_cast<double>(k), area.origin.y, each, area.size.height);
    }
  };
  // A view fitted to its content beside the others: the largest box of
  // its shape, at the area's left (full height) or top (full width),
  // whichever is larger while the others keep kMinBesideFitted; the
  // others share the rest.
  auto main_views = [&](const Rect& area) {
    size_t fitted = mains.size();
    for (size_t k = 0; k < mains.size() && mains.size() > 1; ++k)
      if (slots[mains[k]].aspect > 0) {
        fitted = k;
        break;
      }
    if (fitted == mains.size()) {
      columns(mains, area);
      return;
    }
    const double a = slots[mains[fitted]].aspect;
    const double aw = area.size.width, ah = area.size.height;
    // The body sits under the title, with the separator on its right.
    const double left_body_h = std::min(ah - kTitleHeight, (aw - kMinBesideFitted - 1) / a);
    const double top_body_h = std::min((aw - 1) / a, ah - kMinBesideFitted - kTitleHeight);
    std::vector<size_t> rest = mains;
    rest.erase(rest.begin() + static_cast<ptrdiff_t>(fitted));
    if (std::max(left_body_h, top_body_h) <= 0) {
      columns(mains, area);
      return;
    }
    // Where its shape would leave more than kMostEmptyFitted of the area's
    // side empty and show it below kLeastReadableScale, the view takes the
    // whole side (it fills it, scrolling across the rest).
    const double content_w = slots[mains[fitted]].content_width;
    auto wasted = [&](double used, double side, double body_w) {
      return side - used > side * kMostEmptyFitted && content_w > 0 && body_w / content_w < kLeastReadableScale;
    };
    if (left_body_h > top_body_h) {
      const double body_w = std::floor(left_body_h * a);
      double body_h = std::floor(body_w / a + 1e-6);
      if (wasted(body_h, ah - kTitleHeight, body_w)) body_h = ah - kTitleHeight;
      const Rect box(area.origin.x, area.origin.y, body_w + 1, body_h + kTitleHeight);
      out.panels[mains[fitted]] = box;
      columns(rest, Rect(box.max_x(), area.origin.y, aw - box.size.width, ah));
    } else {
      const double body_h = std::floor(top_body_h);
      double body_w = std::min(aw - 1, std::round(body_h * a));
      if (wasted(body_w, aw - 1, body_w)) body_w = aw - 1;
      const Rect box(area.origin.x + std::floor((aw - body_w - 1) / 2), area.origin.y, body_w + 1,
                     body_h + kTitleHeight);
      out.panels[mains[fitted]] = box;
      columns(rest, Rect(area.origin.x, box.max_y(), aw, ah - box.size.height));
    }
  };
  if (full_screen && !mains.empty()) {
    out.main_area = Rect(0, 0, w, h);
    if (solo && *solo < slots.size() && slots[*solo].main && slots[*solo].share > 0) {
      out.panels[*solo] = Rect(0, 0, w, h);
    } else {
      columns(mains, Rect(0, 0, w, h));
    }
    return out;
  }
  if (sides.empty()) {
    out.main_area = Rect(0, 0, w, h);
    if (!mains.empty()) main_views(out.main_area);
    return out;
  }
  if (mains.empty()) {
    // As few rows as keep every panel wide enough (one at the least); the
    // panels sit in the side column, which then spans the window.
    out.side = Rect(0, 0, w, h);
    size_t rows = 1;
    const size_t n = sides.size();
    while (rows < n && w / static_cast<double>((n + rows - 1) / rows) < kMinPanelWidth) ++rows;
    const size_t cols = (n + rows - 1) / rows;
    const double row_h = std::max(kMinPanelHeight, h / static_cast<double>(rows));
    for (size_t r = 0; r * cols < n; ++r) {
      const std::vector<size_t> row(sides.begin() + static_cast<ptrdiff_t>(r * cols),
                                    sides.begin() + static_cast<ptrdiff_t>(std::min(n, (r + 1) * cols)));
      columns(row, Rect(0, row_h * static_cast<double>(r), w, row_h));
    }
    out.side_content_height = row_h * static_cast<double>(rows);
    return out;
  }
  // The split: the divider where it was put, kept so both sides stay usable.
  double side_w = side_width.value_or(std::min(kMaxSideWidth, std::floor(w * kSideColumnShare)));
  side_w = std::min(side_w, w - kMinMainWidth - kDividerWidth);
  side_w = std::floor(std::max(side_w, std::min(kMinSideWidth, w / 2)));
  const double main_w = std::max(0.0, w - side_w - kDividerWidth);
  out.main_area = Rect(0, 0, main_w, h);
  main_views(out.main_area);
  out.divider = Rect(main_w, 0, kDividerWidth, h);
  out.side = Rect(main_w + kDividerWidth, 0, side_w, h);
  // The column: a panel of a height of its own first; then heights by
  // share, none below the minimum; what the minimums take is taken from
  // the others' shares.
  double total = 0;
  std::vector<double> heights(sides.size());
  std::vector<bool> fixed(sides.size(), false);
  double free_h = h;
  for (size_t k = 0; k < sides.size(); ++k) {
    const Slot& s = slots[sides[k]];
    if (s.holds_nothing) {
      fixed[k] = true;
      heights[k] = kTitleHeight;
      free_h = std::max(0.0, free_h - heights[k]);
      continue;
    }
    if (s.height_for_width == nullptr) {
      total += s.share;
      continue;
    }
    fixed[k] = true;
    heights[k] = std::round(std::max(kMinPanelHeight, std::min(s.height_for_width(side_w), h * kMaxFixedPanelShare)));
    free_h = std::max(0.0, free_h - heights[k]);
  }
  // Each panel's least height: its own, or its whole text's; in a column
  // too short for them all, the panels without either shrink alike, as far
  // as the column needs and never below a title and a line.
  std::vector<double> least(sides.size(), 0);
  double kept = 0, shrinkable = 0;
  for (size_t k = 0; k < sides.size(); ++k) {
    if (fixed[k]) continue;
    const Slot& s = slots[sides[k]];
    least[k] = s.min_height > 0 ? s.min_height : kMinPanelHeight;
    if (s.whole_height > 0) least[k] = std::max(least[k], std::min(s.whole_height, h * kMaxFixedPanelShare));
    if (s.min_height > 0 || s.whole_height > 0) {
      kept += least[k];
    } else {
      shrinkable += 1;
    }
  }
  if (shrinkable > 0 && kept + shrinkable * kMinPanelHeight > free_h) {
    // A panel whose own crowded least is more than the others' share keeps
    // it; the rest shrink alike in what is left. A panel of messages keeps
    // its last message whole (up to the usual least) where the column
    // scrolls anyway, or fits with it: never does that alone make the
    // column scroll.
    struct Shrunk {
      std::vector<bool> own;
      double shrunk = kMinPanelHeight;
      bool fits = true;
    };
    auto shrink = [&](bool messages) {
      Shrunk r{std::vector<bool>(sides.size(), false)};
      double rest = free_h - kept, alike = shrinkable;
      auto crowded = [&](const Slot& s) {
        return std::min(std::max(s.crowded_height, messages ? s.message_height : 0.0), kMinPanelHeight);
      };
      for (bool changed = true; changed;) {
        changed = false;
        r.shrunk = alike > 0 ? std::clamp(rest / alike, kCrowdedPanelHeight, kMinPanelHeight) : kMinPanelHeight;
        for (size_t k = 0; k < sides.size(); ++k) {
          const Slot& s = slots[sides[k]];
          if (fixed[k] || r.own[k] || s.min_height > 0 || s.whole_height > 0) continue;
          if (crowded(s) > r.shrunk) {
            r.own[k] = true;
            rest -= crowded(s);
            alike -= 1;
            changed = true;
          }
        }
      }
      r.fits = alike > 0 ? rest >= alike * kCrowdedPanelHeight - 0.5 : rest >= -0.5;
      for (size_t k = 0; k < sides.size(); ++k) {
        const Slot& s = slots[sides[k]];
        if (!fixed[k] && s.min_height <= 0 && s.whole_height <= 0) least[k] = r.own[k] ? crowded(s) : r.shrunk;
      }
      return r;
    };
    if (!shrink(false).fits) {
      shrink(true);  // the column scrolls anyway
    } else if (!shrink(true).fits) {
      shrink(false);  // it would scroll for the messages alone
    }
  }
  double free_share = total;
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t k = 0; k < sides.size(); ++k) {
      if (fixed[k]) continue;
      const double want = free_share > 0 ? free_h * slots[sides[k]].share / free_share : 0;
      if (want < least[k]) {
        fixed[k] = true;
        heights[k] = least[k];
        free_h = std::max(0.0, free_h - least[k]);
        free_share -= slots[sides[k]].share;
        changed = true;
      }
    }
  }
  for (size_t k = 0; k < sides.size(); ++k) {
    if (!fixed[k]) heights[k] = free_share > 0 ? free_h * slots[sides[k]].share / free_share : 0;
  }
  // Top down: the panels of a height of their own (the cameras), then the
  // others in channel order.
  std::vector<size_t> order;
  for (size_t k = 0; k < sides.size(); ++k)
    if (slots[sides[k]].height_for_width != nullptr) order.push_back(k);
  for (size_t k = 0; k < sides.size(); ++k)
    if (slots[sides[k]].height_for_width == nullptr) order.push_back(k);
  double y = 0;
  for (const size_t k : order) {
    const double top = std::round(y);
    y += heights[k];
    out.panels[sides[k]] = Rect(0, top, side_w, std::round(y) - top);
  }
  out.side_content_height = std::round(y);
  return out;
}

std::vector<Rect> PlayerWindow::PanelsInWindow(const std::vector<PluginPolicy>& policies, Size window,
                                               const std::vector<bool>& shown, const std::vector<double>& aspects,
                                               const std::vector<bool>& empty) {
  std::vector<Slot> slots;
  for (size_t i = 0; i < policies.size(); ++i) {
    const PluginPolicy& p = policies[i];
    const bool placed = p.main_area ? !p.placed_when_shown || (i < shown.size() && shown[i]) : p.panel;
    Slot slot{p.main_area, placed ? p.panel_share : 0.0};
    slot.height_for_width = p.panel_height;
    slot.min_height = p.panel_min_height;
    if (p.fits_content && i < aspects.size()) slot.aspect = aspects[i];
    slot.holds_nothing = !p.main_area && i < empty.size() && empty[i];
    slots.push_back(slot);
  }
  const Size area{window.width, std::max(0.0, window.height - kMenuBarHeight - kControlBarHeight)};
  const Layout l = LayOut(slots, area, std::nullopt, false);
  std::vector<Rect> out;
  for (size_t i = 0; i < slots.size(); ++i) {
    const Rect& r = l.panels[i];
    if (r.IsEmpty()) {
      out.emplace_back();
    } else if (slots[i].main) {
      out.push_back(r.Offset(l.main_area.origin.x, kMenuBarHeight + l.main_area.origin.y));
    } else {
      out.push_back(r.Offset(l.side.origin.x, kMenuBarHeight + l.side.origin.y));
    }
  }
  return out;
}

PlayerWindow::PlayerWindow(platform::ui::WindowBackendKind backend, Size size, Callbacks callbacks)
    : callbacks_(std::move(callbacks)) {
  window_ = platform::ui::Window::CreateWithBackend(backend, size, "qvxplayer");
  window_->on_close_request = [this] {
    if (callbacks_.on_close) callbacks_.on_close();
  };
  window_->on_files_dropped = [this](const std::vector<std::string>& paths) {
    if (callbacks_.on_open) callbacks_.on_open(paths.front());
  };
  // A double click on the main area, before the views there see it: the
  // document view takes every click of its own.
  window_->mouse_monitor = [this](const platform::ui::MouseEvent& e) {
    if (e.type != platform::ui::MouseEvent::Type::kDown || e.click_count != 2 ||
        e.button != platform::ui::MouseEvent::Button::kPrimary || root_->panels.empty()) {
      return false;
    }
    const Rect area = root_->main_area->ConvertRectToWindow(root_->main_area->bounds());
    if (root_->main_area->IsHidden() || area.IsEmpty() || !area.Contains(e.location)) return false;
    std::optional<size_t> under;
    for (size_t i = 0; i < root_->panels.size(); ++i) {
      PanelView* p = root_->panels[i];
      if (p->main() && !p->IsHidden() && p->ConvertRectToWindow(p->bounds()).Contains(e.location)) under = i;
    }
    if (!under) return false;
    SetFullScreen(!full_screen_, under);
    return true;
  };
  content_observer_ = platform::ScopedObserver(
      platform::NotificationCenter::Default(), kViewContentSizeNotification, [this](const platform::Notification& n) {
        for (PanelView* p : root_->panels) {
          if (p->body() != n.object) continue;
          if (p->SetContentSize(n.Get("width", 0.0), n.Get("height", 0.0))) {
            root_->Layout();
            root_->SetNeedsDisplay();
          }
        }
      });
  auto root = std::make_unique<RootView>();
  root->owner = this;
  root->main_area = root->AddSubview(std::make_unique<platform::ui::View>());
  auto divider = std::make_unique<DividerView>();
  divider->on_drag = [this](double x) {
    const double w = root_->bounds().size.width;
    root_->side_width = w - x - kDividerWidth / 2;
    root_->Layout();
    root_->SetNeedsDisplay();
  };
  root->divider = static_cast<DividerView*>(root->AddSubview(std::move(divider)));
  auto side = std::make_unique<platform::ui::ScrollView>();
  side->SetHasHorizontalScroller(false);
  auto content = std::make_unique<platform::ui::View>();
  root->side_content = content.get();
  side->SetDocumentView(content.release());
  root->side = static_cast<platform::ui::ScrollView*>(root->AddSubview(std::move(side)));
  // The scroll view borrows its document view; the root keeps it alive.
  side_content_owner_.reset(root->side_content);
  root->start = static_cast<StartView*>(root->AddSubview(std::make_unique<StartView>([this] { RunOpenPanel(); })));
  auto menu = std::make_unique<MenuStripView>();
  menu->on_item = [this](const platform::ui::KeyEvent& e) { root_->KeyDown(e); };
  menu->can_print = [this] {
    return std::any_of(root_->panels.begin(), root_->panels.end(),
                       [](const PanelView* p) { return p->policy().prints; });
  };
  root->menu = static_cast<MenuStripView*>(root->AddSubview(std::move(menu)));
  auto bar = std::make_unique<ControlBarView>();
  bar->owner = this;
  root->bar = static_cast<ControlBarView*>(root->AddSubview(std::move(bar)));
  root->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  root_ = static_cast<RootView*>(window_->content_view().AddSubview(std::move(root)));
  root_->SetFrame(Rect(0, 0, size.width, size.height));
}

PlayerWindow::~PlayerWindow() {
  // The plug-ins' views leave the tree with their panels; the column's
  // content goes after the scroll view that shows it.
  window_.reset();
  side_content_owner_.reset();
}

platform::ui::View* PlayerWindow::AddChannel(const PluginPolicy& policy, const std::string& bundle) {
  auto panel = std::make_unique<PanelView>(policy.title[0] != '\0' ? policy.title : bundle, policy);
  platform::ui::View* parent = policy.main_area ? root_->main_area : root_->side_content;
  PanelView* p = static_cast<PanelView*>(parent->AddSubview(std::move(panel)));
  root_->panels.push_back(p);
  root_->Layout();
  return p->body();
}

void PlayerWindow::SetChannelNote(size_t index, const std::string& note) {
  if (index >= root_->panels.size()) return;
  root_->panels[index]->SetNote(note);
  root_->RelayoutIfPlacesChanged();
}

void PlayerWindow::SetStatus(const std::string& status) {
  if (status == status_) return;
  status_ = status;
  root_->bar->SetStatus(status);
  root_->start->status = status;
  root_->start->SetNeedsDisplay();
}

void PlayerWindow::ShowTime(uint32_t now_ms, uint32_t end_ms) {
  now_ms_ = now_ms;
  end_ms_ = end_ms;
  root_->bar->SetTime(now_ms, end_ms);
  root_->RelayoutIfPlacesChanged();
}

void PlayerWindow::ShowPlaying(bool playing) { root_->bar->SetPlaying(playing); }

void PlayerWindow::ShowVolume(double volume, bool muted) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  muted_ = muted;
  root_->bar->SetVolume(volume_, muted_);
}

void PlayerWindow::SetTitle(const std::string& title) { window_->SetTitle(title); }

void PlayerWindow::Show() {
  window_->MakeFirstResponder(root_);
  window_->Show();
}

bool PlayerWindow::SavePng(const std::string& path, std::string* error) {
  window_->DisplayIfNeeded();
  return window_->SavePng(path, error);
}

void PlayerWindow::SetFullScreen(bool on, std::optional<size_t> solo) {
  if (on == full_screen_) return;
  full_screen_ = on;
  root_->solo = on ? solo : std::nullopt;
  window_->SetFullScreen(on);
  root_->Layout();
  root_->SetNeedsDisplay();
}

void PlayerWindow::RunOpenPanel() {
  platform::ui::OpenPanelSpec spec;
  spec.title = "Open a recording";
  spec.typesName = "QVX2 recordings";
  for (const char* ext : kRecordingExtensions) spec.allowedTypes.emplace_back(ext);
  // A file of another name typed in (a PNG) is opened too: what is no
  // recording is then said to be so, not dropped unsaid.
  spec.answersOtherTypes = true;
  const std::optional<platform::ui::FilePanelAnswer> answer = platform::ui::RunOpenPanel(spec);
  if (!answer || answer->paths.empty()) return;
  if (callbacks_.on_open) callbacks_.on_open(answer->paths.front());
}

void PlayerWindow::StepVolume(double delta) {
  volume_ = std::clamp(std::round((volume_ + delta) * 10) / 10, 0.0, 1.0);
  root_->bar->SetVolume(volume_, muted_);
  if (callbacks_.on_volume) callbacks_.on_volume(volume_);
}

bool PlayerWindow::HandleKey(const platform::ui::KeyEvent& e) {
  using Key = platform::ui::KeyEvent::Key;
  if (e.type != platform::ui::KeyEvent::Type::kDown) return false;
  const bool plain = (e.modifiers & (platform::ui::kControl | platform::ui::kAlt | platform::ui::kSuper)) == 0;
  if (e.key == Key::kFunction && e.function == 11) {
    // While something is shared, the share alone.
    std::optional<size_t> solo;
    for (size_t i = 0; i < root_->panels.size(); ++i) {
      const PanelView* p = root_->panels[i];
      if (p->main() && p->policy().fits_content && p->Placed()) solo = i;
    }
    SetFullScreen(!full_screen_, solo);
    return true;
  }
  if (e.key == Key::kEscape && full_screen_) {
    SetFullScreen(false);
    return true;
  }
  if (e.key == Key::kCharacter && (e.modifiers & platform::ui::kControl) && (e.text == "o" || e.text == "O")) {
    RunOpenPanel();
    return true;
  }
  // Close and Quit: one window is the whole player.
  if (e.key == Key::kCharacter && (e.modifiers & platform::ui::kControl) &&
      (e.text == "w" || e.text == "W" || e.text == "q" || e.text == "Q")) {
    if (callbacks_.on_close) callbacks_.on_close();
    return true;
  }
  if (!root_->panels.empty() && plain) {
    auto seek = [this](uint32_t t) {
      if (callbacks_.on_seek) callbacks_.on_seek(t);
      return true;
    };
    switch (e.key) {
      case Key::kCharacter:
        if (e.text == " ") {
          if (callbacks_.on_play_pause) callbacks_.on_play_pause();
          return true;
        }
        if (e.text == "m" || e.text == "M") {
          muted_ = !muted_;
          root_->bar->SetVolume(volume_, muted_);
          if (callbacks_.on_mute) callbacks_.on_mute(muted_);
          return true;
        }
        break;
      case Key::kLeft:
        return seek(now_ms_ > kStepMs ? now_ms_ - kStepMs : 0);
      case Key::kRight:
        return seek(static_cast<uint32_t>(std::min<uint64_t>(end_ms_, uint64_t{now_ms_} + kStepMs)));
      case Key::kHome:
        return seek(0);
      case Key::kEnd:
        return seek(end_ms_);
      case Key::kUp:
        StepVolume(kVolumeStep);
        return true;
      case Key::kDown:
        StepVolume(-kVolumeStep);
        return true;
      default:
        break;
    }
  }
  return callbacks_.on_key && callbacks_.on_key(e);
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

platform::ui::View* PlayerWindow::control_bar() const { return root_->bar; }
platform::ui::View* PlayerWindow::divider() const { return root_->divider; }
platform::ui::View* PlayerWindow::main_area() const { return root_->main_area; }
platform::ui::View* PlayerWindow::side_column() const { return root_->side; }

Rect PlayerWindow::SeekTrackInWindow() const { return root_->bar->ConvertRectToWindow(root_->bar->Track()); }
Rect PlayerWindow::PlayButtonInWindow() const { return root_->bar->ConvertRectToWindow(root_->bar->PlayButton()); }
Rect PlayerWindow::BackButtonInWindow() const { return root_->bar->ConvertRectToWindow(root_->bar->BackButton()); }
Rect PlayerWindow::ForwardButtonInWindow() const {
  return root_->bar->ConvertRectToWindow(root_->bar->ForwardButton());
}
Rect PlayerWindow::MuteButtonInWindow() const { return root_->bar->ConvertRectToWindow(root_->bar->MuteButton()); }
Rect PlayerWindow::VolumeTrackInWindow() const { return root_->bar->ConvertRectToWindow(root_->bar->VolumeTrack()); }
Rect PlayerWindow::OpenButtonInWindow() const {
  return root_->start->button()->ConvertRectToWindow(root_->start->button()->bounds());
}
Rect PlayerWindow::FileMenuInWindow() const { return root_->menu->ConvertRectToWindow(root_->menu->FileItem()); }
bool PlayerWindow::shows_pause() const { return root_->bar->playing(); }

}  // namespace qvxpfw
