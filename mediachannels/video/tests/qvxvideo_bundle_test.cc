// The built bundle: its six exports, and one instance's life through them.
#include <gtest/gtest.h>

#include "mediachannels/video/mm_video_play.h"
#include "mediachannels/video/tests/video_test_support.h"
#include "platform/base/bundle.h"
#include "platform/ui/view.h"

namespace {

using namespace video_test;

TEST(QvxVideoBundleTest, TheEntryPointsMakeDriveAndEndAnInstance) {
  auto bundle = platform::Bundle::Open(std::string(QVXVIDEO_APP_DIR) + "/qvxvideo.bundle");
  ASSERT_NE(bundle, nullptr);
  ASSERT_TRUE(bundle->Load()) << bundle->LastError();
  EXPECT_EQ(bundle->Identifier(), "com.qvx.qvxvideo");
  auto newInstance = bundle->GetFunctionAs<QVXNewInstanceProc>("QVXNewInstance");
  auto init = bundle->GetFunctionAs<QVXInitCCInterfaceProc>("QVXInitCCInterface");
  auto remove = bundle->GetFunctionAs<QVXDeleteInstanceProc>("QVXDeleteInstance");
  // This export is a variable, not a function, so the lookup gives its address. Reading through it
  // again after each step shows the bundle's current instance.
  auto* instance = static_cast<CMmVideoPlay**>(bundle->GetFunction("g_MmVideoPlay"));
  // These four are used below, so a missing one ends the test here. The decoder pair is only
  // looked up.
  ASSERT_NE(newInstance, nullptr);
  ASSERT_NE(init, nullptr);
  ASSERT_NE(remove, nullptr);
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(bundle->GetFunction("CreateVideoDecoderH264"), nullptr);
  EXPECT_NE(bundle->GetFunction("DestroyVideoDecoderH264"), nullptr);
  // Here a null answer is the pass: this name must not be exported.
  EXPECT_EQ(bundle->GetFunction("VideoPlayBack"), nullptr);

  // The parent crosses the call as an integer holding its address, so it has to stay alive until
  // the instance is removed.
  platform::ui::View parent{platform::gfx::Rect(0, 0, 64, 48)};
  void* handle = newInstance(reinterpret_cast<uintptr_t>(&parent));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(*instance, handle);
  EXPECT_EQ(parent.subviews().size(), 1u);
  RecordingHost host;
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* control = nullptr;
  EXPECT_EQ(init(kVideoChannel, handle, &host, nullptr, &sink, &control), 0);
  ASSERT_NE(sink, nullptr);
  ASSERT_NE(control, nullptr);
  // No index record has come, so the answer is 1, yet the host still gets one empty request. No
  // jump command came first, so no "ready 21" event follows it.
  EXPECT_EQ(sink->NotifyRequestData(1, kVideoChannel, 0, 1000, 0), 1);
  EXPECT_EQ(host.events, (std::vector<std::string>{"request"}));
  EXPECT_EQ(control->HandlePlayCmd(6, 0), 1);
  EXPECT_EQ(control->HandlePlayCmd(1, 0), 0);
  // One video play a process: a second is refused while it lives, and
  // the first stays the one the exports act on.
  platform::ui::View other{platform::gfx::Rect(0, 0, 64, 48)};
  EXPECT_EQ(newInstance(reinterpret_cast<uintptr_t>(&other)), nullptr);
  EXPECT_EQ(*instance, handle);
  EXPECT_TRUE(other.subviews().empty());
  // Removal both clears the exported pointer and takes the child view out of the parent.
  remove(handle);
  EXPECT_EQ(*instance, nullptr);
  EXPECT_TRUE(parent.subviews().empty());
}

}  // namespace
