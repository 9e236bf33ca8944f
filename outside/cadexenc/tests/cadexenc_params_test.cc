// What the encoder bundle hands the codec for a record, read back from the
// codec's own encoder object: the test binary stands in front of the
// codec's creation entry point and keeps the object it makes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wels/codec_api.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "outside/cadex/svc_codec_api.h"
#include "outside/cadexenc/tests/cadexenc_records.h"
#include "platform/base/bundle.h"

namespace {
ISVCEncoder* g_made = nullptr;
}  // namespace

// Found before the codec's own by the bundle, which this binary loads. The
// codec library is one this binary links (it asks for its version), so the
// next definition is found in the global scope.
extern "C" __attribute__((visibility("default"))) int WelsCreateSVCEncoder(ISVCEncoder** out) {
  using Create = int (*)(ISVCEncoder**);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "WelsCreateSVCEncoder"));
  if (real == nullptr) return -1;
  const int r = real(out);
  g_made = r == 0 ? *out : nullptr;
  return r;
}

namespace {

TEST(CadexEncParams, TheRecordsRatesAndLayersReachTheCodec) {
  const OpenH264Version version = WelsGetCodecVersion();
  RecordProperty("codec", std::to_string(version.uMajor) + "." + std::to_string(version.uMinor));
  const char* app = std::getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  auto bundle = platform::Bundle::Open(std::string(app) + "/cadexenc.bundle");
  ASSERT_NE(bundle, nullptr);
  auto create = bundle->GetFunctionAs<PFN_CreateSVCEncoder>("CreateSVCEncoder");
  auto destroy = bundle->GetFunctionAs<PFN_DestroySVCEncoder>("DestroySVCEncoder");
  ASSERT_NE(create, nullptr);
  ASSERT_NE(destroy, nullptr);
  void* object = nullptr;
  ASSERT_EQ(create(&object), 0);
  auto* encoder = static_cast<ICadexEncoder*>(object);

  // Three layers of 80 x 48, 160 x 96 and 320 x 192 at 5, 10 and 15
  // pictures a second, 40, 90 and 200 kbit/s (330 in all), three temporal
  // layers, a key picture every 60, the top layer in 4 slices.
  SVCEncodingParam r = cadexenc_testing::Record(320, 192, 23, 3);
  r.t_layer_num = 3;
  r.frame_rate = 15.0f;
  r.iIntraPeriod = 60;
  r.rc_mode = 1;
  const float fps[3] = {5.0f, 10.0f, 15.0f};
  const int rate[3] = {40000, 90000, 200000};
  for (int i = 0; i < 3; ++i) {
    r.sSpatialLayers[i].fFrameRate = fps[i];
    r.sSpatialLayers[i].iBitRate = rate[i];
  }
  r.bit_rate = 330000;
  r.sSpatialLayers[2].iSliceMode = 1;
  r.sSpatialLayers[2].iSliceCount = 4;
  g_made = nullptr;
  ASSERT_EQ(encoder->Initialize(&r, 0), 0);
  ASSERT_NE(g_made, nullptr) << "the bundle makes its codec object through the entry point";

  // The codec reports every layer at the stream's rate, whatever it was
  // given, so the layers' rates are not read back.
  SEncParamExt p;
  ASSERT_EQ(g_made->GetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, &p), 0);
  EXPECT_EQ(p.iTargetBitrate, 330000);
  EXPECT_EQ(p.iRCMode, RC_BITRATE_MODE);
  EXPECT_FLOAT_EQ(p.fMaxFrameRate, 15.0f);
  EXPECT_EQ(p.iSpatialLayerNum, 3);
  EXPECT_EQ(p.iTemporalLayerNum, 3);
  EXPECT_EQ(p.uiIntraPeriod, 60u);
  EXPECT_EQ(p.iPicWidth, 320);
  EXPECT_EQ(p.iPicHeight, 192);
  const int width[3] = {80, 160, 320}, height[3] = {48, 96, 192};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const SSpatialLayerConfig& l = p.sSpatialLayers[i];
    EXPECT_EQ(l.iVideoWidth, width[i]);
    EXPECT_EQ(l.iVideoHeight, height[i]);
    EXPECT_EQ(l.iSpatialBitrate, rate[i]);
  }
  EXPECT_EQ(p.sSpatialLayers[0].sSliceArgument.uiSliceMode, SM_SINGLE_SLICE);
  EXPECT_EQ(p.sSpatialLayers[2].sSliceArgument.uiSliceMode, SM_FIXEDSLCNUM_SLICE);
  EXPECT_EQ(p.sSpatialLayers[2].sSliceArgument.uiSliceNum, 4u);

  // The quality mode for a record that asks for it.
  r.rc_mode = 0;
  ASSERT_EQ(encoder->Initialize(&r, 0), 0);
  ASSERT_EQ(g_made->GetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, &p), 0);
  EXPECT_EQ(p.iRCMode, RC_QUALITY_MODE);
  destroy(encoder);
}

}  // namespace
