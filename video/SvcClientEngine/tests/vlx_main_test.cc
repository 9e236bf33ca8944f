#include "video/SvcClientEngine/vlx_main.h"

#include <gtest/gtest.h>

#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_deliverer.h"
#include "video/SvcClientEngine/vlx_video_sample.h"

namespace {

class VlxMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Install("vlxfakecodec", "cadexdec.bundle");
    folder_.Install("vlxfakecodec", "cadexvp.bundle");
  }
  void TearDown() override { VlxResetMainForTesting(); }

  vlx_test::CodecFolder folder_;
};

TEST_F(VlxMainTest, PairsCountAndTheLastUninitUndoesTheFirstInit) {
  vlx_test::TraceLines trace;
  EXPECT_EQ(VlxUninit(), VLX_E_FAIL);
  EXPECT_EQ(trace.Starting("VLX Error: VlxUninit(), no VlxInit be called before!").size(), 1u);
  ASSERT_EQ(VlxInit(), VLX_S_OK);
  IVlxVideoSampleAllocator* shared = g_pVlxVideoSampleAllocator;
  ASSERT_NE(shared, nullptr);
  EXPECT_NE(VlxGetDecodeModule(), nullptr);
  EXPECT_NE(VlxGetVHDController(), nullptr);
  ASSERT_EQ(VlxInit(), VLX_S_OK);
  EXPECT_EQ(g_pVlxVideoSampleAllocator, shared);
  EXPECT_EQ(VlxGetGlobalRefForTesting(), 2u);
  EXPECT_EQ(VlxUninit(), VLX_S_OK);
  EXPECT_EQ(g_pVlxVideoSampleAllocator, shared);
  EXPECT_EQ(VlxUninit(), VLX_S_OK);
  EXPECT_EQ(g_pVlxVideoSampleAllocator, nullptr);
  EXPECT_EQ(VlxGetDecodeModule(), nullptr);
  EXPECT_EQ(trace.Starting("VLX Info: VlxInit(). inc ref").size(), 1u);
  EXPECT_EQ(trace.Starting("VLX Info: VlxInit(). really done").size(), 1u);
  EXPECT_EQ(trace.Starting("VLX Info: VlxUninit(). dec ref").size(), 1u);
  EXPECT_EQ(trace.Starting("VLX Info: VlxUninit(). really done").size(), 1u);
  // A later pair starts from the beginning.
  ASSERT_EQ(VlxInit(), VLX_S_OK);
  EXPECT_NE(g_pVlxVideoSampleAllocator, nullptr);
  EXPECT_EQ(VlxUninit(), VLX_S_OK);
}

TEST_F(VlxMainTest, TheSharedAllocatorAlignsTo64) {
  ASSERT_EQ(VlxInit(), VLX_S_OK);
  IVlxVideoSample* sample = nullptr;
  ASSERT_EQ(g_pVlxVideoSampleAllocator->GetSample(100, &sample), VLX_S_OK);
  EXPECT_EQ(static_cast<CVlxVideoSample*>(sample)->GetAllocatedSize(), 192u);
  sample->Release();
  EXPECT_EQ(VlxUninit(), VLX_S_OK);
}

// The renderer still holds its newest picture when the last user of the
// library leaves; its release comes later and must find a live pool.
TEST_F(VlxMainTest, ASampleHeldPastTheLastUninitIsReleasedCleanly) {
  ASSERT_EQ(VlxInit(), VLX_S_OK);
  IVlxVideoSample* held = nullptr;
  ASSERT_EQ(g_pVlxVideoSampleAllocator->GetSample(4096, &held), VLX_S_OK);
  IVlxVideoSample* returned = nullptr;
  ASSERT_EQ(g_pVlxVideoSampleAllocator->GetSample(4096, &returned), VLX_S_OK);
  returned->Release();
  ASSERT_EQ(VlxUninit(), VLX_S_OK);
  ASSERT_EQ(g_pVlxVideoSampleAllocator, nullptr);
  unsigned char* data = nullptr;
  ASSERT_EQ(held->GetDataPointer(&data), VLX_S_OK);
  data[4095] = 1;
  video_frame_struct_ format{VlxI420, 64, 64, 30.0f, 1};
  EXPECT_EQ(held->SetVideoFormat(&format), VLX_S_OK);
  EXPECT_EQ(held->Release(), 0);  // the pool and both samples go now
}

// The stages made by the entry points take the shared allocator when
// given none: their pictures come from its pool.
TEST_F(VlxMainTest, StageFactoriesFallBackOnTheSharedAllocator) {
  vlx_test::TraceLines trace;
  IVlxVideoDeliverer* out = nullptr;
  EXPECT_EQ(VlxCreateVideoCropper(160, 90, nullptr, nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(VlxCreateVideoColorspaceConverter(1, nullptr, nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(trace.Starting("VLX Error: client/SvcClientEngine/VlxMain:").size(), 2u);
  EXPECT_EQ(VlxCreateVideoCropper(160, 90, nullptr, &out), VLX_E_FAIL) << "no shared allocator yet";
  ASSERT_EQ(VlxInit(), VLX_S_OK);
  ASSERT_EQ(VlxCreateVideoCropper(160, 90, nullptr, &out), VLX_S_OK);
  out->Release();
  ASSERT_EQ(VlxCreateVideoColorspaceConverter(1, nullptr, &out), VLX_S_OK);
  out->Release();
  EXPECT_EQ(VlxUninit(), VLX_S_OK);
}

// The allocator and the decode module come with the first of three
// VlxInit calls and go with the third VlxUninit, once each.
TEST_F(VlxMainTest, ThreeInitsAndThreeUninitsCreateAndReleaseOnce) {
  vlx_test::TraceLines trace;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(VlxInit(), VLX_S_OK);
  IVlxVideoSampleAllocator* shared = g_pVlxVideoSampleAllocator;
  ASSERT_NE(shared, nullptr);
  shared->AddRef();  // ours, to see how often the library releases it
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(VlxUninit(), VLX_S_OK);
    EXPECT_EQ(g_pVlxVideoSampleAllocator, shared);
    EXPECT_NE(VlxGetDecodeModule(), nullptr);
  }
  ASSERT_EQ(VlxUninit(), VLX_S_OK);
  EXPECT_EQ(g_pVlxVideoSampleAllocator, nullptr);
  EXPECT_EQ(VlxGetDecodeModule(), nullptr);
  EXPECT_EQ(shared->Release(), 0);  // the library let go of exactly one
  EXPECT_EQ(VlxUninit(), VLX_E_FAIL);
  EXPECT_EQ(trace.Starting("VLX Info: VlxInit(). really done").size(), 1u);
  EXPECT_EQ(trace.Starting("VLX Info: VlxInit(). inc ref").size(), 2u);
  EXPECT_EQ(trace.Starting("VLX Info: VlxUninit(). dec ref").size(), 2u);
  EXPECT_EQ(trace.Starting("VLX Info: VlxUninit(). really done").size(), 1u);
  EXPECT_EQ(trace.Starting("VLX Error: VlxUninit(), no VlxInit be called before!").size(), 1u);
}

// A decode module that cannot load: the allocator just made goes again
// and the count stays 0, so the next VlxInit makes a full first attempt.
TEST_F(VlxMainTest, ADecodeModuleThatCannotLoadIsTriedAgain) {
  vlx_test::TraceLines trace;
  VlxFailDecodeModuleForTesting(true);
  EXPECT_EQ(VlxInit(), VLX_E_CREATE);
  VlxFailDecodeModuleForTesting(false);
  EXPECT_EQ(g_pVlxVideoSampleAllocator, nullptr);
  EXPECT_EQ(VlxGetGlobalRefForTesting(), 0u);
  EXPECT_EQ(trace.Starting("VLX Error: VlxInit(),  Init decode module failed.  ").size(), 1u);
  EXPECT_EQ(VlxUninit(), VLX_E_FAIL);

  ASSERT_EQ(VlxInit(), VLX_S_OK);
  EXPECT_NE(g_pVlxVideoSampleAllocator, nullptr);
  EXPECT_EQ(VlxGetGlobalRefForTesting(), 1u);
  EXPECT_EQ(VlxUninit(), VLX_S_OK);
}

}  // namespace
