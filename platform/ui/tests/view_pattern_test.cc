// A view's pattern fill keeps its cells to the view, wherever the view lies
// in its window and whichever way its picture is taken: the window's
// image, a snapshot of the view alone, drawing under a focus lock.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/retained.h"
#include "platform/gfx/tests/position_cell.h"
#include "platform/ui/focus_lock.h"
#include "platform/ui/view.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

using gfx::Image;
using gfx::Rect;

using gfx::test_util::Mod8;
using gfx::test_util::PositionCell;

class PatternFilled : public View {
 public:
  PatternFilled(const Rect& frame, bool flipped) : View(frame) { SetFlipped(flipped); }
  void Draw(gfx::Context& ctx, const Rect&) override { Fill(ctx, bounds()); }
  static void Fill(gfx::Context& ctx, const Rect& r) {
    ctx.SetFillPattern(gfx::RetainedImage(PositionCell()));
    ctx.FillRect(r);
  }
};

// The part of image at r, top row first.
Image Crop(const Image& image, const Rect& r) {
  Image out(int(r.width()), int(r.height()));
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.SetPixel(x, y, image.PixelAt(int(r.x()) + x, int(r.y()) + y));
  return out;
}

// Empty when every pixel of shot shows the cell counted from the view's
// origin: its top left when flipped, else its bottom left.
std::string CellsFromOrigin(const Image& shot, bool flipped) {
  const Image cell = PositionCell();
  const int origin_y = flipped ? 0 : shot.height();
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.PixelAt(x, y) != cell.PixelAt(Mod8(x), Mod8(y - origin_y)))
        return "off at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

TEST(ViewPatternTest, CellsStartAtTheViewsOriginWhereverTheViewLies) {
  for (bool flipped : {true, false}) {
    for (Rect frame : {Rect(0, 0, 24, 13), Rect(3, 13, 24, 13), Rect(17, 6, 24, 13)}) {
      SCOPED_TRACE(std::string(flipped ? "flipped" : "y up") + " view at " + std::to_string(int(frame.x())) + "," +
                   std::to_string(int(frame.y())));
      auto window = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {64, 48});
      View* view = window->content_view().AddSubview(std::make_unique<PatternFilled>(frame, flipped));
      const Rect in_window = view->ConvertRectToWindow(view->bounds());
      EXPECT_EQ(CellsFromOrigin(Crop(window->Snapshot(), in_window), flipped), "") << "in the window";
      EXPECT_EQ(CellsFromOrigin(SnapshotView(*view), flipped), "") << "snapshot of the view";

      // Drawn outside the window's own pass.
      {
        std::unique_ptr<FocusLock> lock = FocusLock::LockFocusIfCanDraw(*view);
        ASSERT_NE(lock, nullptr);
        lock->context().SetFillColor({0, 0, 0, 1});
        lock->context().FillRect(view->bounds());
        PatternFilled::Fill(lock->context(), view->bounds());
        lock->Flush();
      }
      EXPECT_EQ(CellsFromOrigin(Crop(window->Snapshot(), in_window), flipped), "") << "under a focus lock";
    }
  }
}

}  // namespace
}  // namespace platform::ui
