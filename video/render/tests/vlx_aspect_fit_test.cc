#include "video/render/vlx_aspect_fit.h"

#include <gtest/gtest.h>

namespace {

using platform::gfx::Rect;

TEST(AspectFit, BarsOnlyWhereTheRatiosDiffer) {
  struct Case {
    Rect bounds;
    int width, height, mode;
    Rect expected;
  };
  const Case cases[] = {
      {Rect(0, 0, 1000, 500), 640, 480, 1, Rect(167, 0, 666, 500)},
      {Rect(0, 0, 1000, 1000), 640, 480, 1, Rect(0, 125, 1000, 750)},
      // 1.34 against 4:3 is within 0.01: no bars; 1.35 is not.
      {Rect(0, 0, 670, 500), 640, 480, 1, Rect(0, 0, 670, 500)},
      {Rect(0, 0, 675, 500), 640, 480, 1, Rect(5, 0, 666, 500)},
      {Rect(0, 0, 1000, 500), 640, 480, 0, Rect(0, 0, 1000, 500)},
      {Rect(0, 0, 1000, 500), 640, 480, 2, Rect(0, 0, 1000, 500)},
      {Rect(0, 0, 1000, 500), 0, 480, 1, Rect(0, 0, 1000, 500)},
      {Rect(0, 0, 0, 0), 640, 480, 1, Rect(0, 0, 0, 0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.bounds.width() << " x " << k.bounds.height() << " mode "
                                    << k.mode);
    EXPECT_EQ(VlxAspectFitRect(k.bounds, k.width, k.height, k.mode), k.expected);
  }
}

}  // namespace
