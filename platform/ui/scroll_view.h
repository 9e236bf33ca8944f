// A scroll view: a clip view showing part of a document view, and optional
// scrollers along the right and bottom edges. The clip view's bounds origin
// is the scroll position, in the document view's coordinates (the document
// view sits at (0, 0) in the clip view). Every scroll goes through the
// proposed-visible hook (which may change the rectangle) and is then
// clamped to the document; did-scroll runs after every reflect. Scroll-wheel
// events over the view scroll it. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/gfx/color.h"
#include "platform/ui/view.h"

namespace platform::ui {

class Scroller;

class ScrollView : public View {
 public:
  static constexpr double kScrollerWidth = 15;

  explicit ScrollView(const gfx::Rect& frame = {});
  ~ScrollView() override;

  // The clip view (owned by the scroll view) and its one document view.
  View& clip_view() { return *clip_; }
  View* document_view() const;
  // Borrowed; replaces the previous one (which leaves the clip view).
  void SetDocumentView(View* view);

  bool has_horizontal_scroller() const { return horizontal_; }
  bool has_vertical_scroller() const { return vertical_; }
  void SetHasHorizontalScroller(bool on);
  void SetHasVerticalScroller(bool on);
  // Scrollers shown only while the document is larger than the whole view
  // along their edge, each judged alone: a document that runs on only under
  // the other scroller gets none for that (a view that pads its document to
  // its own size less a border would otherwise always get both); the wheel
  // still reaches it. The choice is made again at every reflect. Off: as
  // set above.
  void SetAutohidesScrollers(bool on);
  bool autohides_scrollers() const { return autohide_; }
  // The size of the clip view: the frame less the scrollers shown.
  gfx::Size content_size() const;
  // The scroller objects along the edges, made when first asked for (until
  // then the view draws plain bars itself); null where there is no
  // scroller. A scroller set here is owned, placed along its edge, follows
  // the scroll position and scrolls the view when it moves; it replaces
  // the one before.
  Scroller* horizontal_scroller();
  Scroller* vertical_scroller();
  void SetHorizontalScroller(std::unique_ptr<Scroller> scroller);
  void SetVerticalScroller(std::unique_ptr<Scroller> scroller);

  // The part of the document shown, in document coordinates.
  gfx::Rect DocumentVisibleRect() const;
  // Makes p (document coordinates) the visible origin, through the hook and
  // clamped, then reflects.
  void ScrollToPoint(gfx::Point p);
  // Clamps the scroll position to the document after its size changed and
  // runs did-scroll.
  void ReflectScrolledClipView();

  // Asked with the visible rectangle a scroll proposes; answers the one to
  // use. Unset: the proposal stands.
  std::function<gfx::Rect(const gfx::Rect& proposed)> on_adjust_scroll;
  // After every reflect (a scroll, a resize, a document change).
  std::function<void()> on_did_scroll;

  void SetBackgroundColor(const gfx::Color& c);
  const gfx::Color& background_color() const { return background_; }

  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;
  bool ScrollWheel(const ScrollEvent& e) override;

 protected:
  void FrameChanged(const gfx::Rect& old_frame) override;
  // Lays out the clip view and the scrollers; runs after every change of
  // size or scrollers.
  virtual void Tile();
  // The room a scroller takes at the edge while tiling.
  virtual double ScrollerWidth() const { return kScrollerWidth; }

 private:
  gfx::Point Clamp(gfx::Point p) const;
  void Install(Scroller*& slot, std::unique_ptr<Scroller> scroller, bool horizontal);
  void ScrollerMoved(const Scroller& s);
  void UpdateScrollers();
  // While autohiding: shows and hides the scrollers for the document's
  // size now and tiles; true when that changed them.
  bool ChooseScrollers();
  Scroller* horizontal_object_ = nullptr;  // owned through the subview list
  Scroller* vertical_object_ = nullptr;

  View* clip_ = nullptr;  // owned through the subview list
  View* document_ = nullptr;
  bool horizontal_ = true;
  bool vertical_ = true;
  bool autohide_ = false;
  bool choosing_ = false;  // inside the tiling an autohide choice set off
  gfx::Color background_ = gfx::Color::White();
};

}  // namespace platform::ui
