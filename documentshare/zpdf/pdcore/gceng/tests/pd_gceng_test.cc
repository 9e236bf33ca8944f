/*
 * Checks bitmap creation, copying, cloning and the calls that paint nothing, by filling small
 * bitmaps and reading pixels back. A test builds its contexts with NewBitmapGC, paints straight
 * into the bitmap through BitmapOf, then passes the address of its GraphicContext pointer as the
 * handle. Results are compared with an image taken from the destination afterwards. The current
 * context is state shared between tests, so several tests check who is current after a call and
 * the fixture resets it. Contexts and image handles belong to the test that made them and have to
 * be released there.
 */
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Rect;

class GcEngTest : public testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, before its DeleteGC calls, so the next test does
  // not start with a leftover current context.
  void TearDown() override { DvSetCurrentGC(nullptr); }
};

// A context over a new bitmap, owning it, in pixel units.
GraphicContext* NewBitmapGC(int width, int height) {
  auto* gc = new GraphicContext(CreateGCBitmap(nullptr, width, height),
                                PDFloatRect{0, 0, float(width), float(height)}, 1);
  // A new context counts in twips, as the conversion test below relies on. Without this line the
  // rectangles would be divided by 15 before they reached the bitmap.
  gc->SetMapMode(GraphicContext::kMapPixels);
  return gc;
}

// Borrowed from gc and valid only until DeleteGC; null if gc draws to something other than a
// bitmap. Drawing through it takes pixels whatever the map mode of gc is.
BitmapContext* BitmapOf(GraphicContext* gc) {
  return dynamic_cast<BitmapContext*>(gc->GetCurrentGC());
}

TEST_F(GcEngTest, NewBitmapIsZeroedRgba) {
  // No GraphicContext takes this bitmap over, so the test has to free it itself.
  std::unique_ptr<BitmapContext> bitmap(CreateGCBitmap(nullptr, 3, 2));
  ASSERT_NE(bitmap, nullptr);
  // 3 x 2 pixels of 4 bytes make 24.
  EXPECT_EQ(bitmap->PremultipliedRgba(), std::vector<uint8_t>(24, 0));
  // R, G, B, A in memory, colour premultiplied; y down from the top left,
  // as the engine draws pages.
  bitmap->SetFillColor(Color{1.0, 0.0, 0.0, 0.5});
  bitmap->FillRect(Rect(0, 0, 1, 1));
  const std::vector<uint8_t> bytes = bitmap->PremultipliedRgba();
  // Premultiplied red is 1.0 x 0.5 x 255 = 127.5, which may round either way, hence the tolerance
  // of 1.
  EXPECT_NEAR(bytes[0], 128, 1);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_NEAR(bytes[3], 128, 1);
  // Byte 12 starts the second row. Its alpha staying 0 shows that the fill at y 0 went to the
  // first row in memory; with y up it would have landed here.
  const size_t bottomLeft = 1 * 3 * 4;
  EXPECT_EQ(bytes[bottomLeft + 3], 0);
}

TEST_F(GcEngTest, RefusedSides) {
  // 40000 x 1 needs only 160,000 bytes, so the limit tested is on the length of a side and not on
  // the area.
  for (auto [w, h] : {std::pair<unsigned long, unsigned long>{0, 2}, {3, 0}, {0, 0},
                      {40000, 1}, {1, 40000}}) {
    EXPECT_EQ(CreateGCBitmap(nullptr, w, h), nullptr) << w << "x" << h;
  }
}

TEST_F(GcEngTest, CopyWithMarginIsClippedToTheSourceClip) {
  GraphicContext* source = NewBitmapGC(10, 10);
  GraphicContext* destination = NewBitmapGC(10, 10);
  BitmapOf(source)->SetFillColor(Color{1, 0, 0, 1});
  BitmapOf(source)->FillRect(Rect(0, 0, 10, 10));
  // Rect takes x, y, width and height, while tagPDRect takes left, top, right and bottom. The clip
  // is set after the fill so that the whole source is red.
  BitmapOf(source)->ClipToRect(Rect(2, 3, 5, 4));  // x 2..7, y 3..7
  tagPDRect rect{4, 4, 5, 5};
  // The margin grows 4..5 to -11..20, beyond the bitmap on each side, so the clip alone decides
  // what is copied. The source image 1 was never made by PDNewImageHandle; the pixels have to come
  // from the source context.
  EXPECT_EQ(CopyBitmap(&destination, 0, &source, 1, &rect, 15), 1);
  EXPECT_EQ(DvGetCurrentGC(), destination);  // destination image 0: made current

  const Image out = BitmapOf(destination)->ToImage();
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
      EXPECT_EQ(out.PixelAt(x, y).a, inside ? 255 : 0) << x << "," << y;
    }
  }
  DeleteGC(&source);
  DeleteGC(&destination);
  // The destination was current, so this shows that DeleteGC also clears the current context
  // instead of leaving a dangling pointer.
  EXPECT_EQ(DvGetCurrentGC(), nullptr);
}

TEST_F(GcEngTest, CopiedRectangleComesFromTheSamePlaceOfTheSource) {
  // Each pixel of the source has its own colour: x in red, y in green.
  GraphicContext* source = NewBitmapGC(12, 8);
  GraphicContext* destination = NewBitmapGC(12, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      // The largest values, 20 x 11 = 220 and 30 x 7 = 210, fit a byte, so no two pixels share a
      // colour and a shifted copy shows up.
      BitmapOf(source)->SetFillColor(Color::FromRgba8(static_cast<uint8_t>(20 * x), static_cast<uint8_t>(30 * y), 0));
      BitmapOf(source)->FillRect(Rect(x, y, 1, 1));
    }
  }
  tagPDRect rect{3, 1, 7, 4};
  // The margin of 1 grows 3,1,7,4 to 2,0,8,5, the bounds tested below.
  EXPECT_EQ(CopyBitmap(&destination, 1, &source, 1, &rect, 1), 1);
  const Image out = BitmapOf(destination)->ToImage();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 2 && x < 8 && y >= 0 && y < 5;
      const Image::Pixel p = out.PixelAt(x, y);
      EXPECT_EQ(p.a, inside ? 255 : 0) << x << "," << y;
      if (inside) {
        EXPECT_EQ(p.r, 20 * x) << x << "," << y;
        EXPECT_EQ(p.g, 30 * y) << x << "," << y;
      }
    }
  }
  DeleteGC(&source);
  DeleteGC(&destination);
}

// A source counting in twips has its rectangle converted to its pixels,
// whichever context is current then: a pixel context, none, or itself.
TEST_F(GcEngTest, ATwipsSourcesRectangleIsConvertedWhateverIsCurrent) {
  GraphicContext* source = NewBitmapGC(12, 8);
  source->SetMapMode(GraphicContext::kMapTwips);
  BitmapOf(source)->SetFillColor(Color{0, 0, 1, 1});
  BitmapOf(source)->FillRect(Rect(0, 0, 12, 8));
  GraphicContext* other = NewBitmapGC(4, 4);  // pixels
  for (GraphicContext* current : {other, static_cast<GraphicContext*>(nullptr), source}) {
    SCOPED_TRACE(current == other ? "pixel context current" : current == nullptr ? "none current" : "the source");
    GraphicContext* destination = NewBitmapGC(12, 8);
    DvSetCurrentGC(current);
    // At 15 twips to the pixel, 30/15 = 2, 15/15 = 1, 90/15 = 6 and 60/15 = 4.
    tagPDRect rect{30, 15, 90, 60};  // pixels 2..6 across, 1..4 down
    // keepCurrent is 1, so converting the rectangle through the source must not leave the source
    // or the destination current.
    EXPECT_EQ(DisplayBitmap(&destination, &source, 1, &rect, 0, nullptr, 1), 1);
    EXPECT_EQ(DvGetCurrentGC(), current);
    const Image out = BitmapOf(destination)->ToImage();
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
        EXPECT_EQ(out.PixelAt(x, y).a, inside ? 255 : 0) << x << "," << y;
      }
    }
    DeleteGC(&destination);
  }
  DeleteGC(&other);
  DeleteGC(&source);
}

// A rectangle of the source lands at the same place in the destination,
// every other pixel untouched: whole and with margins, reaching outside
// the bitmap, under a source clip, on the screen's path and the copy's.
TEST_F(GcEngTest, ARectangleCopiesExactlyItsPixels) {
  constexpr int kW = 24, kH = 20;
  // The expected bounds are the rectangle grown by the margin, then cut to the bitmap and the
  // clip: 20,15,30,25 with margin 1 becomes 19,14,31,26 and is cut to 19,14,24,20. The rectangle
  // of zero width copies nothing, yet both calls still return 1 for it.
  struct Case {
    tagPDRect rect;
    long margin;
    Rect clip;  // empty: none
    int left, top, right, bottom;  // what is copied, context pixels
  } cases[] = {
      {{3, 4, 11, 9}, 0, Rect(), 3, 4, 11, 9},
      {{3, 4, 11, 9}, 2, Rect(), 1, 2, 13, 11},
      {{-5, -3, 6, 30}, 0, Rect(), 0, 0, 6, 20},
      {{20, 15, 30, 25}, 1, Rect(), 19, 14, 24, 20},
      {{4, 4, 5, 5}, 15, Rect(2, 0, 10, 20), 2, 0, 12, 20},
      {{0, 0, 1, 1}, 0, Rect(), 0, 0, 1, 1},
      {{23, 19, 24, 20}, 0, Rect(), 23, 19, 24, 20},
      {{5, 5, 5, 9}, 0, Rect(), 0, 0, 0, 0},  // empty: nothing
  };
  const Color grey{0.5, 0.5, 0.5, 1};
  for (bool screen : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (screen ? "display " : "copy ") << c.rect.left << "," << c.rect.top
                                      << " margin " << c.margin);
      GraphicContext* source = NewBitmapGC(kW, kH);
      GraphicContext* destination = NewBitmapGC(kW, kH);
      // Every source pixel its own colour; the destination grey.
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          // Red and green step by 1/32, about 8 of 255 levels, and blue alternates like a
          // chessboard, so a copy shifted by one pixel cannot match.
          BitmapOf(source)->SetFillColor(Color{x / 32.0, y / 32.0, (x + y) % 2 ? 1.0 : 0.25, 1});
          BitmapOf(source)->FillRect(Rect(x, y, 1, 1));
        }
      }
      BitmapOf(destination)->SetFillColor(grey);
      BitmapOf(destination)->FillRect(Rect(0, 0, kW, kH));
      // Clipping comes after the fill; set earlier, it would leave the source pixels outside the
      // clip unpainted.
      if (!c.clip.IsEmpty()) BitmapOf(source)->ClipToRect(c.clip);
      // The calls take a pointer to a rectangle they could change, and each case is used again on
      // the other path, so they get a copy.
      tagPDRect rect = c.rect;
      if (screen) {
        EXPECT_EQ(DisplayBitmap(&destination, &source, 1, &rect, c.margin, nullptr, 0), 1);
      } else {
        EXPECT_EQ(CopyBitmap(&destination, 0, &source, 1, &rect, c.margin), 1);
      }
      const Image from = BitmapOf(source)->ToImage();
      const Image out = BitmapOf(destination)->ToImage();
      // The grey goes through a bitmap of its own, so 0.5 is rounded to a byte just as it was in
      // the destination.
      const Image::Pixel g = [&] {
        BitmapContext one(1, 1);
        one.SetFillColor(grey);
        one.FillRect(Rect(0, 0, 1, 1));
        return one.ToImage().PixelAt(0, 0);
      }();
      int wrong = 0;
      for (int row = 0; row < kH; ++row) {
        for (int x = 0; x < kW; ++x) {
          const bool inside = x >= c.left && x < c.right && row >= c.top && row < c.bottom;
          const Image::Pixel want = inside ? from.PixelAt(x, row) : g;
          // Reports at most three pixels a case, since a misplaced copy could otherwise give
          // hundreds of failures.
          if (!(out.PixelAt(x, row) == want) && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << row;
        }
      }
      DeleteGC(&source);
      DeleteGC(&destination);
    }
  }
}

TEST_F(GcEngTest, DisplayWithoutRectangleDrawsTheImageIntoTheDrawingRect) {
  GraphicContext* source = NewBitmapGC(2, 2);
  BitmapOf(source)->SetFillColor(Color{0, 0, 1, 1});
  BitmapOf(source)->FillRect(Rect(0, 0, 2, 2));
  const unsigned long image = PDNewImageHandle(BitmapOf(source)->Snapshot());
  GraphicContext* destination = NewBitmapGC(4, 4);
  // The drawing rectangle covers only the top left quarter of the 4 x 4 bitmap, so pixel 0,0 turns
  // blue and pixel 3,3 stays clear.
  destination->SetRect(PDFloatRect{0, 0, 2, 2});
  EXPECT_EQ(DisplayBitmap(&destination, nullptr, image, nullptr, 0, nullptr, 1), 1);
  EXPECT_EQ(DvGetCurrentGC(), nullptr);  // keepCurrent
  const Image out = BitmapOf(destination)->ToImage();
  EXPECT_EQ(out.PixelAt(0, 0).b, 255);
  EXPECT_EQ(out.PixelAt(3, 3).a, 0);
  // With neither a source nor an image there is nothing to draw. The call after it fails for
  // another reason: the handle is valid but its variable holds null.
  EXPECT_EQ(DisplayBitmap(&destination, nullptr, 0, nullptr, 0, nullptr, 0), 0);
  GraphicContext* none = nullptr;
  EXPECT_EQ(DisplayBitmap(&none, nullptr, image, nullptr, 0, nullptr, 0), 0);
  DeleteGCObject(image);
  DeleteGC(&source);
  DeleteGC(&destination);
}

TEST_F(GcEngTest, CloneDrawsAndReturnsAWholeImage) {
  GraphicContext* gc = NewBitmapGC(3, 3);
  std::unique_ptr<BitmapContext> red(CreateGCBitmap(nullptr, 1, 1));
  red->SetFillColor(Color{1, 0, 0, 1});
  red->FillRect(Rect(0, 0, 1, 1));
  const unsigned long image = PDNewImageHandle(red->Snapshot());
  const unsigned long clone = CloneBitmap(&gc, image);
  ASSERT_NE(clone, 0u);
  // The clone has the width of the context's bitmap, 3, and not that of the 1 x 1 image, which was
  // stretched over the whole drawing rectangle.
  EXPECT_EQ(PDImageOf(clone)->width(), 3);
  EXPECT_EQ(BitmapOf(gc)->ToImage().PixelAt(1, 1).r, 255);
  EXPECT_EQ(CloneBitmap(&gc, 0), 0u);
  EXPECT_EQ(CloneBitmap(nullptr, image), 0u);
  EXPECT_EQ(DeleteGCObject(clone), 1);
  DeleteGCObject(image);
  DeleteGC(&gc);
}

TEST_F(GcEngTest, RectangleConversionAndInertCalls) {
  platform::gfx::RecordingContext window;
  // The window lives on the stack, so the last argument is 0 and DeleteGC must not free it.
  auto* gc = new GraphicContext(&window, PDFloatRect{}, 0);
  tagPDRect rect{15, 30, 150, 1500};
  EXPECT_EQ(PDRectLPtoDP(&gc, &rect), 1);
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(rect.top, 2);
  EXPECT_EQ(rect.right, 10);
  EXPECT_EQ(rect.bottom, 100);
  // In pixel units the conversion still returns 1 but leaves the rectangle as it is.
  gc->SetMapMode(GraphicContext::kMapPixels);
  EXPECT_EQ(PDRectLPtoDP(&gc, &rect), 1);
  EXPECT_EQ(rect.bottom, 100);
  EXPECT_EQ(PDRectLPtoDP(&gc, nullptr), 0);

  tagPDColor colour{1, 2, 3};
  // Without a colour the call must not even make the context current; with one it does.
  SolidFill(&gc, nullptr, &rect);
  EXPECT_EQ(DvGetCurrentGC(), nullptr);
  SolidFill(&gc, &colour, &rect);
  EXPECT_EQ(DvGetCurrentGC(), gc);
  EXPECT_EQ(SelectGCObject(&gc, 42), 42u);

  // The flipped rectangle has left 2 beyond right 1.
  tagPDRect ordered{0, 0, 1, 1}, flipped{2, 0, 1, 1};
  EXPECT_EQ(CopyGC(nullptr, nullptr, nullptr, &ordered), 1);
  EXPECT_EQ(CopyGC(nullptr, nullptr, nullptr, &flipped), 0);
  EXPECT_EQ(CopyGC(nullptr, nullptr, nullptr, nullptr), 0);
  DeleteGC(&gc);
  EXPECT_EQ(DvGetCurrentGC(), nullptr);
  // Both a handle whose variable is null and a null handle have to be accepted.
  GraphicContext* empty = nullptr;
  DeleteGC(&empty);
  DeleteGC(nullptr);
}

}  // namespace
