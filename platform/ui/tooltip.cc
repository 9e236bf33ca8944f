/*
 * Shows small text tags as subviews of a window's content view, tracked in one map from owner view
 * to tag. The content view owns the tag and the map only points to it, so an entry has to go no
 * later than its view. That happens in three places: Hide, the tag's destructor, and an observer
 * that runs when a window is about to close.
 */
#include "platform/ui/tooltip.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/base/notification_center.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {

class TooltipView;

std::map<const View*, TooltipView*>& Shown() {
  // Allocated once and never freed, so a tag destroyed during program exit still finds a live map.
  static auto* shown = new std::map<const View*, TooltipView*>();
  return *shown;
}

// A closing window's tags go with its views: they are forgotten here first,
// so that an owner hiding its tag as it goes finds none to take out of a
// tree that is being torn down.
void ForgetTagsOfClosingWindows();

gfx::Font TipFont() {
  gfx::Font f;
  f.size = Tooltip::kFontSize;
  return f;
}

class TooltipView : public View {
 public:
  TooltipView(const View* owner, std::string text) : owner_(owner), text_(std::move(text)) {}
  ~TooltipView() override {
    // The owner may already have no entry, or a different tag; only an entry pointing to this view
    // is erased.
    auto it = Shown().find(owner_);
    if (it != Shown().end() && it->second == this) Shown().erase(it);
  }
  const std::string& text() const { return text_; }
  void Draw(gfx::Context& ctx, const gfx::Rect&) override {
    ctx.SetFillColor(gfx::Color{1, 1, 0.8, 1});
    ctx.FillRect(bounds());
    ctx.SetStrokeColor(gfx::Color{0.4, 0.4, 0.4, 1});
    ctx.StrokeRect(bounds().Inset(0.5, 0.5));
    const gfx::FontMetrics m = gfx::TextMeasurer::Current().Metrics(TipFont());
    ctx.DrawText(text_, gfx::Point{Tooltip::kPadding, Tooltip::kPadding + m.ascent}, TipFont(),
                 gfx::Color::Black());
  }
  // Mouse events fall through to what lies under the tag.
  View* HitTest(gfx::Point) override { return nullptr; }

 private:
  // Used only as the map key and never dereferenced.
  const View* owner_;
  std::string text_;
};

void ForgetTagsOfClosingWindows() {
  // The static initialiser runs once, so repeated calls to Show register a single observer.
  static const bool observing = [] {
    NotificationCenter::Default().AddObserver(kWindowWillCloseNotification, [](const Notification& n) {
      auto& shown = Shown();
      for (auto it = shown.begin(); it != shown.end();) {
        if (it->second->window() == n.object)
          it = shown.erase(it);
        else
          ++it;
      }
    });
    return true;
  }();
  (void)observing;
}

}  // namespace

void Tooltip::Show(View& owner, const std::string& text, gfx::Point at) {
  ForgetTagsOfClosingWindows();
  // Comes before the window check, so an owner without a window also loses its old tag.
  Hide(owner);
  Window* w = owner.window();
  if (!w) return;
  gfx::TextMeasurer& measurer = gfx::TextMeasurer::Current();
  const double width = measurer.Width(text, TipFont()) + 2 * kPadding;
  const double height = measurer.Metrics(TipFont()).line_height() + 2 * kPadding;
  const gfx::Size win = w->size();
  // In a window 200 wide, a tag 60 wide asked for at x = 180 is moved to 140. The inner max keeps
  // the upper bound from going below 0 when the tag is wider than the window.
  const double x = std::clamp(at.x, 0.0, std::max(0.0, win.width - width));
  double y = at.y + 20;
  // No room below, so it goes above the point: with window height 100, tag height 22 and at.y 85,
  // y becomes 85 - 22 - 4 = 59.
  if (y + height > win.height) y = std::max(0.0, at.y - height - 4);
  auto tip = std::make_unique<TooltipView>(&owner, text);
  tip->SetFrame(gfx::Rect(x, y, width, height));
  Shown()[&owner] = static_cast<TooltipView*>(w->content_view().AddSubview(std::move(tip)));
}

void Tooltip::Hide(const View& owner) {
  auto it = Shown().find(&owner);
  if (it == Shown().end()) return;
  TooltipView* tip = it->second;
  // Erased before the view is removed, because the destructor erases its own entry and would leave
  // this iterator dangling.
  Shown().erase(it);
  tip->RemoveFromSuperview();  // owned by the content view: destroyed here
}

std::optional<std::string> Tooltip::TextFor(const View& owner) {
  auto it = Shown().find(&owner);
  if (it == Shown().end()) return std::nullopt;
  return it->second->text();
}

std::optional<gfx::Rect> Tooltip::FrameFor(const View& owner) {
  auto it = Shown().find(&owner);
  if (it == Shown().end()) return std::nullopt;
  return it->second->frame();
}

}  // namespace platform::ui
