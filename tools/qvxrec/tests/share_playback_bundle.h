// The playback bundle as the share channel loads it, by name from the
// application folder ($QVX_APP_DIR), with its entry points, for tests that
// play recorded share records into its off-screen image.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "appshare/playback/as_playback_ctrl.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/recording.h"
#include "platform/base/bundle.h"

namespace qvxtest {

class SharePlaybackBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* app = std::getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    bundle = platform::Bundle::OpenNamed(app, "shareplayback");
    ASSERT_NE(bundle, nullptr);
    ASSERT_TRUE(bundle->Load()) << bundle->LastError();
    newInstance = bundle->GetFunctionAs<int (*)(void*)>("KQNewInstance");
    deleteInstance = bundle->GetFunctionAs<int (*)()>("KQDeleteInstance");
    handleData = bundle->GetFunctionAs<int (*)(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint8_t*)>(
        "AsHandleData");
    offScreen = bundle->GetFunctionAs<ASOffScreen* (*)(int*, int*)>("AsGetOffScreenData");
    cursor = bundle->GetFunctionAs<int32_t (*)(const PixMap**, const PixMap**)>("AsGetCursorData");
    ASSERT_TRUE(newInstance && deleteInstance && handleData && offScreen && cursor);
    ASSERT_EQ(newInstance(nullptr), 1);
  }
  void TearDown() override {
    if (deleteInstance) deleteInstance();
  }
  // Hands every raw-data record of the channel up to time to the bundle.
  void Play(const qvxpfw::RecordedChannel& channel, uint32_t time = UINT32_MAX) {
    for (const qvxpfw::RecordedRecord& r : channel.records) {
      if (r.time > time) break;
      CPSESendRawPDU pdu;
      ASSERT_EQ(QVXPduFromBytes(pdu, r.bytes.data(), r.bytes.size()), 1);
      uint8_t changed = 0;
      handleData(pdu.GetData(), pdu.GetDataLen(), nullptr, 0, &changed);
    }
  }
  // The off-screen image as 0xRRGGBB words, rows from the top; empty when
  // it is not width x height.
  std::vector<uint32_t> Pixels(int width, int height) {
    int w = 0, h = 0;
    ASOffScreen* image = offScreen(&w, &h);
    std::vector<uint32_t> out;
    if (image == nullptr || w != width || h != height) return out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(image->bits.At(x, y) & 0xFFFFFF);
    return out;
  }
  std::unique_ptr<platform::Bundle> bundle;
  int (*newInstance)(void*) = nullptr;
  int (*deleteInstance)() = nullptr;
  int (*handleData)(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint8_t*) = nullptr;
  ASOffScreen* (*offScreen)(int*, int*) = nullptr;
  int32_t (*cursor)(const PixMap**, const PixMap**) = nullptr;
};

}  // namespace qvxtest
