// The processing bundle as the engine loads it, from the application folder.
#include "outside/cadexvp/cadexvp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "platform/base/bundle.h"

namespace {

// Each test opens the bundle and creates its own object through the exported functions, so the
// entry points are exercised along with the conversions.
class CadexVpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test needs QVX_APP_DIR to name the folder that holds the bundle; without it every test
    // in this fixture fails here.
    const char* app = std::getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    bundle_ = platform::Bundle::Open(std::string(app) + "/cadexvp.bundle");
    ASSERT_NE(bundle_, nullptr);
    create_ = bundle_->GetFunctionAs<PFN_CreateVpInterface>("CreateVpInterface");
    destroy_ = bundle_->GetFunctionAs<PFN_DestroyVpInterface>("DestroyVpInterface");
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(destroy_, nullptr);
    void* vp = nullptr;
    ASSERT_EQ(create_(&vp, kVpInterfaceVersion), kCadexVpOk);
    vp_ = static_cast<ICadexVp*>(vp);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, so vp_ may still be null. The object
    // is destroyed while bundle_ still holds the bundle its code lives in.
    if (vp_ != nullptr) destroy_(vp_, kVpInterfaceVersion);
  }

  static VpPictureDesc Packed(int32_t code, uint8_t* data, int stride, int w, int h) {
    VpPictureDesc d{};
    // The three plane pointers are all the same because a packed picture uses only the first.
    // Passing null data therefore gives a descriptor with no planes, as Refusals does.
    d.pPlane[0] = d.pPlane[1] = d.pPlane[2] = data;
    d.iConstant8 = 8;
    d.iStride[0] = d.iStride[1] = d.iStride[2] = stride;
    d.iWidth = w;
    d.iHeight = h;
    d.iColorFormat = code;
    return d;
  }
  // Planes at 0, wh and 5wh/4, as the engine lays them out.
  static VpPictureDesc Planar(int32_t code, uint8_t* data, int w, int h) {
    // This holds for even sizes only: 2 x 2 puts the chroma planes at bytes 4 and 5, with a stride
    // of 1. The slots follow memory order, so for code 24 the first chroma slot is V.
    VpPictureDesc d = Packed(code, data, w, w, h);
    d.pPlane[1] = data + w * h;
    d.pPlane[2] = data + 5 * w * h / 4;
    d.iStride[1] = d.iStride[2] = w / 2;
    return d;
  }

  std::unique_ptr<platform::Bundle> bundle_;
  PFN_CreateVpInterface create_ = nullptr;
  PFN_DestroyVpInterface destroy_ = nullptr;
  ICadexVp* vp_ = nullptr;
};

// Expected values worked out from the BT.601 limited-range equations
//   R = 1.164(Y-16) + 1.596(V-128)
//   G = 1.164(Y-16) - 0.392(U-128) - 0.813(V-128)
//   B = 1.164(Y-16) + 2.017(U-128)
// rounded and clamped to 0..255. The rows from "blue on black" down need
// the blue coefficient above 2.0: held at 2.0, blue lands 2 or 3 off.
TEST_F(CadexVpTest, PrimariesAndGreysFromI420) {
  struct Colour {
    const char* name;
    uint8_t y, u, v;
    int r, g, b;
  };
  // For "blue on black" the luma term is 0 and blue is 2.017 * (240 - 128) = 225.9, so 226; a
  // coefficient of 2.0 would give 224, outside the tolerance of 1.
  const Colour colours[] = {
      {"red", 81, 90, 240, 254, 0, 0},
      {"green", 145, 54, 34, 0, 255, 1},
      {"blue", 41, 240, 110, 0, 0, 255},
      {"white", 235, 128, 128, 255, 255, 255},
      {"black", 16, 128, 128, 0, 0, 0},
      {"grey 50", 50, 128, 128, 40, 40, 40},
      {"grey 128", 128, 128, 128, 130, 130, 130},
      {"grey 200", 200, 128, 128, 214, 214, 214},
      {"yellow", 210, 16, 146, 255, 255, 0},
      {"blue on black", 16, 240, 128, 0, 0, 226},
      {"deep blue", 30, 240, 110, 0, 0, 242},
      {"least U on white", 235, 16, 128, 255, 255, 29},
      {"U 0 at luma 255", 255, 0, 128, 255, 255, 20},
      {"U 5 at luma 240", 240, 5, 128, 255, 255, 13},
      {"U 255 at luma 0", 0, 255, 128, 0, 0, 238},
      {"U 255 V 0 at luma 0", 0, 255, 0, 0, 36, 238},
  };
  for (const Colour& c : colours) {
    SCOPED_TRACE(c.name);
    // A 2 x 2 picture has four lumas and a single U and V, so all four pixels must come out the
    // same colour.
    std::vector<uint8_t> i420 = {c.y, c.y, c.y, c.y, c.u, c.v};
    // Each 8-byte row holds 6 bytes of pixels and 2 of padding; the 0xEE fill shows whether the
    // padding was written.
    std::vector<uint8_t> rgb(2 * 8, 0xEE);
    std::vector<uint8_t> bgr(2 * 8, 0xEE);
    VpPictureDesc src = Planar(23, i420.data(), 2, 2);
    VpPictureDesc toRgb = Packed(1, rgb.data(), 8, 2, 2);
    VpPictureDesc toBgr = Packed(5, bgr.data(), 8, 2, 2);
    ASSERT_EQ(vp_->Process(1, &src, &toRgb), kCadexVpOk);
    ASSERT_EQ(vp_->Process(1, &src, &toBgr), kCadexVpOk);
    for (int px : {0, 1, 8, 9}) {
      // Numbers 0 and 1 are the top row and 8 and 9 the bottom one, so 9 maps to byte 8 + 3 = 11.
      const int at = px < 8 ? 3 * px : 8 + 3 * (px - 8);
      EXPECT_NEAR(rgb[at], c.r, 1) << "pixel " << px;
      EXPECT_NEAR(rgb[at + 1], c.g, 1);
      EXPECT_NEAR(rgb[at + 2], c.b, 1);
      EXPECT_NEAR(bgr[at], c.b, 1) << "B,G,R order";
      EXPECT_NEAR(bgr[at + 1], c.g, 1);
      EXPECT_NEAR(bgr[at + 2], c.r, 1);
    }
    EXPECT_EQ(rgb[6], 0xEE) << "the row's padding is left alone";
    EXPECT_EQ(bgr[7], 0xEE);
  }
}

// Every luma and blue-difference value, for red-difference values from
// both ends and the middle, on rows long enough for the wide paths.
TEST_F(CadexVpTest, EveryLumaAndChromaWithinOneOfTheEquations) {
  // 512 is twice 256: each luma value fills two columns and each U value two rows, so a single
  // picture holds every pair of Y and U.
  constexpr int w = 512, h = 512;  // pixel pair x/2 has luma x/2, chroma row y/2 has U y/2
  std::vector<uint8_t> i420(w * h * 3 / 2);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) i420[y * w + x] = static_cast<uint8_t>(x / 2);
  }
  for (int cy = 0; cy < h / 2; ++cy) {
    for (int cx = 0; cx < w / 2; ++cx) i420[w * h + cy * w / 2 + cx] = static_cast<uint8_t>(cy);
  }
  std::vector<uint8_t> rgb(w * 3 * h);
  for (int v : {0, 1, 16, 100, 128, 200, 240, 255}) {
    SCOPED_TRACE(v);
    // The V plane starts at 5wh/4 and is the only part that changes between rounds.
    std::fill(i420.begin() + w * h * 5 / 4, i420.end(), static_cast<uint8_t>(v));
    VpPictureDesc src = Planar(23, i420.data(), w, h);
    VpPictureDesc dst = Packed(1, rgb.data(), w * 3, w, h);
    ASSERT_EQ(vp_->Process(1, &src, &dst), kCadexVpOk);
    // Keeping the largest error per channel gives at most three failures for each V instead of one
    // for every pixel.
    int worst[3] = {};
    // Each 2 x 2 block has one expected colour. Its top left and bottom right pixels are checked,
    // which covers both rows and both columns that share a chroma sample.
    for (int y = 0; y < h; y += 2) {
      for (int x = 0; x < w; x += 2) {
        const double Y = 1.164383 * (x / 2 - 16), U = y / 2 - 128.0, V = v - 128.0;
        const double exact[3] = {Y + 1.596027 * V, Y - 0.391762 * U - 0.812968 * V, Y + 2.017232 * U};
        for (int c = 0; c < 3; ++c) {
          // Clamping comes before rounding, so a result such as -18.6 is expected as 0.
          const int want = static_cast<int>(std::lround(std::clamp(exact[c], 0.0, 255.0)));
          for (int at : {y * w * 3 + 3 * x + c, (y + 1) * w * 3 + 3 * (x + 1) + c}) {
            worst[c] = std::max(worst[c], std::abs(rgb[at] - want));
          }
        }
      }
    }
    EXPECT_LE(worst[0], 1) << "red";
    EXPECT_LE(worst[1], 1) << "green";
    EXPECT_LE(worst[2], 1) << "blue";
  }
}

// Three by three: the last column and row have chroma of their own, and a
// reversed destination gets the bottom row first.
TEST_F(CadexVpTest, OddSizesAndReversedRowsFromI420) {
  // Luma rows 16, 128, 235; chroma neutral except the right column (blue).
  std::vector<uint8_t> i420 = {16, 16, 16, 128, 128, 128, 235, 235, 235, 128, 240, 128, 240, 128, 110, 128, 110};
  // Planar's offsets do not fit odd sizes, so the planes are set by hand: 9 lumas, then 2 x 2
  // samples of U at byte 9 and of V at byte 13, with a chroma stride of 2.
  VpPictureDesc src = Planar(23, i420.data(), 3, 3);
  src.pPlane[1] = i420.data() + 9;
  src.pPlane[2] = i420.data() + 13;
  src.iStride[1] = src.iStride[2] = 2;
  // Listed top row first. The right pixel of the middle row has Y 128, U 240 and V 110, so red is
  // 130.4 - 28.7 = 101.7, rounded to 102.
  const int want[3][3][3] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 226}},
      {{130, 130, 130}, {130, 130, 130}, {102, 101, 255}},
      {{255, 255, 255}, {255, 255, 255}, {226, 226, 255}},
  };
  std::vector<uint8_t> out(3 * 12, 0xEE);
  // Code 1 with the reversed-row bit; the cast is needed because the field is signed.
  VpPictureDesc dst = Packed(static_cast<int32_t>(0x80000001u), out.data(), 12, 3, 3);
  ASSERT_EQ(vp_->Process(1, &src, &dst), kCadexVpOk);
  for (int row = 0; row < 3; ++row) {
    for (int x = 0; x < 3; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Picture row 0 is expected in memory row 2, from byte 24 on.
        EXPECT_NEAR(out[(2 - row) * 12 + 3 * x + c], want[row][x][c], 1) << "row " << row << " pixel " << x;
      }
    }
    EXPECT_EQ(out[row * 12 + 9], 0xEE) << "padding";
  }
}

TEST_F(CadexVpTest, ChromaOrderOfYV12AndYUY2) {
  // U is 90 and V is 240, different enough that a swap of the two would show.
  std::vector<uint8_t> i420 = {81, 81, 81, 81, 90, 240};
  std::vector<uint8_t> yv12(6, 0);
  VpPictureDesc src = Planar(23, i420.data(), 2, 2);
  VpPictureDesc dst = Planar(24, yv12.data(), 2, 2);
  ASSERT_EQ(vp_->Process(1, &src, &dst), kCadexVpOk);
  EXPECT_EQ(yv12, (std::vector<uint8_t>{81, 81, 81, 81, 240, 90}));
  std::vector<uint8_t> yuy2(8, 0);
  VpPictureDesc packed = Packed(20, yuy2.data(), 4, 2, 2);
  // The YV12 result now serves as the source, so its chroma order is tested for reading as well as
  // writing. No colour arithmetic is involved, so the bytes must match exactly.
  ASSERT_EQ(vp_->Process(1, &dst, &packed), kCadexVpOk);
  EXPECT_EQ(yuy2, (std::vector<uint8_t>{81, 90, 81, 240, 81, 90, 81, 240}));
}

TEST_F(CadexVpTest, ReversedRowsAndSwaps) {
  // Two rows of one pixel each: R,G,B = 10,20,30 over 40,50,60.
  std::vector<uint8_t> rgb = {10, 20, 30, 0, 40, 50, 60, 0};
  std::vector<uint8_t> out(8, 0);
  VpPictureDesc src = Packed(1, rgb.data(), 4, 1, 2);
  // Only the destination is reversed, so the rows change places. With one pixel in a 4-byte row,
  // the zero at the end of each row is padding.
  VpPictureDesc flipped = Packed(static_cast<int32_t>(0x80000001u), out.data(), 4, 1, 2);
  ASSERT_EQ(vp_->Process(1, &src, &flipped), kCadexVpOk);
  EXPECT_EQ(out, (std::vector<uint8_t>{40, 50, 60, 0, 10, 20, 30, 0}));
  VpPictureDesc bgr = Packed(5, out.data(), 4, 1, 2);
  ASSERT_EQ(vp_->Process(1, &src, &bgr), kCadexVpOk);
  EXPECT_EQ(out, (std::vector<uint8_t>{30, 20, 10, 0, 60, 50, 40, 0}));
}

TEST_F(CadexVpTest, RgbThroughI420AndBack) {
  constexpr int w = 16, h = 8;
  std::vector<uint8_t> rgb(w * 3 * h);
  // One colour throughout means that sharing chroma between pixels loses nothing, leaving only
  // rounding, for which the checks below allow 3. It also means that this test cannot see the
  // order of the rows.
  for (int i = 0; i < w * h; ++i) {
    rgb[3 * i] = 200;
    rgb[3 * i + 1] = 100;
    rgb[3 * i + 2] = 50;
  }
  std::vector<uint8_t> yuy2(w * 2 * h);
  std::vector<uint8_t> back(rgb.size());
  VpPictureDesc src = Packed(1, rgb.data(), w * 3, w, h);
  VpPictureDesc mid = Packed(20, yuy2.data(), w * 2, w, h);
  // Code 5 with the reversed-row bit, so blue comes first and 50 is expected at byte 0 of each
  // pixel.
  VpPictureDesc dst = Packed(static_cast<int32_t>(0x80000005u), back.data(), w * 3, w, h);
  ASSERT_EQ(vp_->Process(1, &src, &mid), kCadexVpOk) << "packed to packed through I420";
  ASSERT_EQ(vp_->Process(1, &mid, &dst), kCadexVpOk);
  for (int i = 0; i < w * h; ++i) {
    EXPECT_NEAR(back[3 * i], 50, 3);
    EXPECT_NEAR(back[3 * i + 1], 100, 3);
    EXPECT_NEAR(back[3 * i + 2], 200, 3);
  }
}

TEST_F(CadexVpTest, Refusals) {
  std::vector<uint8_t> a(64), b(64);
  VpPictureDesc src = Packed(1, a.data(), 12, 4, 4);
  VpPictureDesc dst = Packed(5, b.data(), 12, 4, 4);
  EXPECT_EQ(vp_->Process(2, &src, &dst), kCadexVpBadMethod);
  EXPECT_EQ(vp_->Process(1, nullptr, &dst), kCadexVpBadPicture);
  // One pixel wider than the source, which is enough to be refused.
  VpPictureDesc larger = Packed(5, b.data(), 15, 5, 4);
  EXPECT_EQ(vp_->Process(1, &src, &larger), kCadexVpBadPicture);
  VpPictureDesc unknown = Packed(99, b.data(), 12, 4, 4);
  EXPECT_EQ(vp_->Process(1, &src, &unknown), kCadexVpBadColorCode);
  // 0x14 is code 20, YUY2; the reversed-row bit is accepted on the RGB codes only.
  VpPictureDesc reversedYuy2 = Packed(static_cast<int32_t>(0x80000014u), b.data(), 8, 4, 4);
  EXPECT_EQ(vp_->Process(1, &src, &reversedYuy2), kCadexVpBadColorCode);
  // Size and colour code are valid here, so the call gets as far as the plane check.
  VpPictureDesc noPlane = Packed(5, nullptr, 12, 4, 4);
  EXPECT_EQ(vp_->Process(1, &src, &noPlane), kCadexVpBadPicture);
  EXPECT_EQ(vp_->Placeholder0(), kCadexVpBadMethod);
  // Starts out non-null, so that the null afterwards proves CreateVpInterface cleared it despite
  // refusing the version.
  void* other = &other;
  EXPECT_EQ(create_(&other, 0x8100), kCadexVpBadMethod);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
