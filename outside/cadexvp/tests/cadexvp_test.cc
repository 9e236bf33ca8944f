// The processing bundle as the engine loads it, from the application folder.
#include "outside/cadexvp/cadexvp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "platform/base/bundle.h"

namespace {

class CadexVpTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    if (vp_ != nullptr) destroy_(vp_, kVpInterfaceVersion);
  }

  static VpPictureDesc Packed(int32_t code, uint8_t* data, int stride, int w, int h) {
    VpPictureDesc d{};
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
// rounded and clamped to 0..255. libyuv keeps the blue coefficient at 2.0
// (its 6-bit fixed point tops out there), so a strongly blue chroma lands
// up to 2 off: the blue channel of blue and of yellow gets that tolerance.
TEST_F(CadexVpTest, PrimariesAndGreysFromI420) {
  struct Colour {
    const char* name;
    uint8_t y, u, v;
    int r, g, b;
    int blueTolerance = 1;
  };
  const Colour colours[] = {
      {"red", 81, 90, 240, 254, 0, 0},        {"green", 145, 54, 34, 0, 255, 1},
      {"blue", 41, 240, 110, 0, 0, 255, 2},      {"white", 235, 128, 128, 255, 255, 255},
      {"black", 16, 128, 128, 0, 0, 0},       {"grey 50", 50, 128, 128, 40, 40, 40},
      {"grey 128", 128, 128, 128, 130, 130, 130}, {"grey 200", 200, 128, 128, 214, 214, 214},
      {"yellow", 210, 16, 146, 255, 255, 0, 2},
  };
  for (const Colour& c : colours) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> i420 = {c.y, c.y, c.y, c.y, c.u, c.v};
    std::vector<uint8_t> rgb(2 * 8, 0xEE);
    std::vector<uint8_t> bgr(2 * 8, 0xEE);
    VpPictureDesc src = Planar(23, i420.data(), 2, 2);
    VpPictureDesc toRgb = Packed(1, rgb.data(), 8, 2, 2);
    VpPictureDesc toBgr = Packed(5, bgr.data(), 8, 2, 2);
    ASSERT_EQ(vp_->Process(1, &src, &toRgb), kCadexVpOk);
    ASSERT_EQ(vp_->Process(1, &src, &toBgr), kCadexVpOk);
    for (int px : {0, 1, 8, 9}) {
      const int at = px < 8 ? 3 * px : 8 + 3 * (px - 8);
      EXPECT_NEAR(rgb[at], c.r, 1) << "pixel " << px;
      EXPECT_NEAR(rgb[at + 1], c.g, 1);
      EXPECT_NEAR(rgb[at + 2], c.b, c.blueTolerance);
      EXPECT_NEAR(bgr[at], c.b, c.blueTolerance) << "B,G,R order";
      EXPECT_NEAR(bgr[at + 2], c.r, 1);
    }
    EXPECT_EQ(rgb[6], 0xEE) << "the row's padding is left alone";
  }
}

TEST_F(CadexVpTest, ChromaOrderOfYV12AndYUY2) {
  std::vector<uint8_t> i420 = {81, 81, 81, 81, 90, 240};
  std::vector<uint8_t> yv12(6, 0);
  VpPictureDesc src = Planar(23, i420.data(), 2, 2);
  VpPictureDesc dst = Planar(24, yv12.data(), 2, 2);
  ASSERT_EQ(vp_->Process(1, &src, &dst), kCadexVpOk);
  EXPECT_EQ(yv12, (std::vector<uint8_t>{81, 81, 81, 81, 240, 90}));
  std::vector<uint8_t> yuy2(8, 0);
  VpPictureDesc packed = Packed(20, yuy2.data(), 4, 2, 2);
  ASSERT_EQ(vp_->Process(1, &dst, &packed), kCadexVpOk);
  EXPECT_EQ(yuy2, (std::vector<uint8_t>{81, 90, 81, 240, 81, 90, 81, 240}));
}

TEST_F(CadexVpTest, ReversedRowsAndSwaps) {
  // Two rows of one pixel each: R,G,B = 10,20,30 over 40,50,60.
  std::vector<uint8_t> rgb = {10, 20, 30, 0, 40, 50, 60, 0};
  std::vector<uint8_t> out(8, 0);
  VpPictureDesc src = Packed(1, rgb.data(), 4, 1, 2);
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
  for (int i = 0; i < w * h; ++i) {
    rgb[3 * i] = 200;
    rgb[3 * i + 1] = 100;
    rgb[3 * i + 2] = 50;
  }
  std::vector<uint8_t> yuy2(w * 2 * h);
  std::vector<uint8_t> back(rgb.size());
  VpPictureDesc src = Packed(1, rgb.data(), w * 3, w, h);
  VpPictureDesc mid = Packed(20, yuy2.data(), w * 2, w, h);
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
  VpPictureDesc larger = Packed(5, b.data(), 15, 5, 4);
  EXPECT_EQ(vp_->Process(1, &src, &larger), kCadexVpBadPicture);
  VpPictureDesc unknown = Packed(99, b.data(), 12, 4, 4);
  EXPECT_EQ(vp_->Process(1, &src, &unknown), kCadexVpBadColorCode);
  VpPictureDesc reversedYuy2 = Packed(static_cast<int32_t>(0x80000014u), b.data(), 8, 4, 4);
  EXPECT_EQ(vp_->Process(1, &src, &reversedYuy2), kCadexVpBadColorCode);
  VpPictureDesc noPlane = Packed(5, nullptr, 12, 4, 4);
  EXPECT_EQ(vp_->Process(1, &src, &noPlane), kCadexVpBadPicture);
  EXPECT_EQ(vp_->Placeholder0(), kCadexVpBadMethod);
  void* other = &other;
  EXPECT_EQ(create_(&other, 0x8100), kCadexVpBadMethod);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
