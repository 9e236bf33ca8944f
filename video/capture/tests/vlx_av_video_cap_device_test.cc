/*
 * Checks the camera enumerator, its device objects and the hot-plug notifier against a fake camera
 * source, so no real camera is needed. The fixture installs that source for the length of one
 * test. The enumeration tests plug their cameras in first, because the enumerator walks a snapshot
 * taken when it is made, then step through it with Next and release what they get. The notifier
 * test changes the cameras while the notifier is alive and runs the loop after each change.
 */
#include "video/capture/vlx_av_video_cap_device.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/video/testing/fake_camera_source.h"
#include "video/capture/vlx_capture_exports.h"
#include "video/common/vlx_result.h"

namespace {

using platform::video::CameraInfo;
using platform::video::FakeCameraSource;
using platform::video::kFourCcYuyv;

// The trailing 1 and 30 are the frame rate range, which the capability test reads back as fMinFps
// and fMaxFps.
CameraInfo Camera(std::string id, std::string name, uint32_t w = 1280, uint32_t h = 720) {
  return {std::move(id), std::move(name), {{kFourCcYuyv, w, h, 1, 30}}};
}

class CaptureDevices : public ::testing::Test {
 protected:
  // Members are built before this body runs and destroyed after the destructor's body, so the
  // installed pointer never outlives the source.
  CaptureDevices() { platform::video::SetCameraSourceForTesting(&source); }
  ~CaptureDevices() override { platform::video::SetCameraSourceForTesting(nullptr); }

  std::string IdOf(IVlxVideoCapDevice* d) {
    void* id = nullptr;
    EXPECT_EQ(d->GetUniqueName(&id), VLX_S_OK);
    // The returned string is a copy, so it stays usable after the device is released.
    return static_cast<const char*>(id);
  }
  // The caller owns the returned reference and must release it.
  IVlxEnumVideoCapDevice* Enumerate() {
    IVlxEnumVideoCapDevice* e = nullptr;
    EXPECT_EQ(VlxCreateEnumVideoCapDevice(&e), VLX_S_OK);
    return e;
  }

  FakeCameraSource source;
};

TEST_F(CaptureDevices, SkipSetsAnAbsolutePosition) {
  for (const char* id : {"a", "b", "c", "d"}) source.Plug(Camera(id, std::string("Camera ") + id));
  IVlxEnumVideoCapDevice* e = Enumerate();
  IVlxVideoCapDevice* d = nullptr;
  ASSERT_EQ(e->Next(&d), VLX_S_OK);  // cursor at 1
  d->Release();
  // Counted from the start of the list: position 2 is "c". A relative skip from cursor 1 would
  // land on 3 and give "d".
  EXPECT_EQ(e->Skip(2), VLX_S_OK);
  ASSERT_EQ(e->Next(&d), VLX_S_OK);
  EXPECT_EQ(IdOf(d), "c");
  d->Release();
  EXPECT_EQ(e->Skip(4), 1);  // the count: refused, cursor stays at 3
  ASSERT_EQ(e->Next(&d), VLX_S_OK);
  EXPECT_EQ(IdOf(d), "d");
  d->Release();
  // The end of the list is reported as 1, distinct from the VLX_E_ failures.
  EXPECT_EQ(e->Next(&d), 1);
  EXPECT_EQ(e->Reset(), VLX_S_OK);
  ASSERT_EQ(e->Next(&d), VLX_S_OK);
  EXPECT_EQ(IdOf(d), "a");
  d->Release();
  EXPECT_EQ(e->Next(nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(e->Release(), 0);
}

TEST_F(CaptureDevices, NoCameraIsAnEmptyListNotAFailure) {
  IVlxEnumVideoCapDevice* e = Enumerate();
  ASSERT_NE(e, nullptr);
  IVlxVideoCapDevice* d = nullptr;
  EXPECT_EQ(e->Next(&d), 1);
  EXPECT_EQ(d, nullptr);
  // With no entries, position 0 already equals the count, so it is refused like Skip(4) on four
  // cameras.
  EXPECT_EQ(e->Skip(0), 1);
  e->Release();
  EXPECT_EQ(VlxCreateEnumVideoCapDevice(nullptr), VLX_E_INVALIDARG);
}

TEST_F(CaptureDevices, AVanishedCameraFailsNextAndTheCursorStays) {
  source.Plug(Camera("a", "A"));
  source.Plug(Camera("b", "B"));
  IVlxEnumVideoCapDevice* e = Enumerate();  // the snapshot holds both
  source.Unplug("a");
  IVlxVideoCapDevice* d = nullptr;
  // The entry is still in the snapshot, but the camera must also be present at the time of the
  // call.
  EXPECT_EQ(e->Next(&d), VLX_E_FAIL);
  EXPECT_EQ(d, nullptr);
  source.Plug(Camera("a", "A"), 0);
  ASSERT_EQ(e->Next(&d), VLX_S_OK);  // still the first entry
  EXPECT_EQ(IdOf(d), "a");
  d->Release();
  e->Release();
}

TEST_F(CaptureDevices, NamesAreCutToTheBufferWithoutATerminator) {
  source.Plug(Camera("usb-1", "Desk Camera"));
  IVlxEnumVideoCapDevice* e = Enumerate();
  IVlxVideoCapDevice* d = nullptr;
  ASSERT_EQ(e->Next(&d), VLX_S_OK);
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  // The length goes in as the buffer's capacity and comes back as the number of bytes written, so
  // it is set again before each call.
  int length = 4;
  EXPECT_EQ(d->GetFriendlyName(buffer, length), VLX_S_OK);
  EXPECT_EQ(length, 4);
  // Reads two bytes past the reported length: the fill is intact, so neither a terminator nor more
  // of the name was written.
  EXPECT_EQ(std::string(buffer, 6), "Desk##");
  length = int(sizeof buffer);
  EXPECT_EQ(d->GetFriendlyName(buffer, length), VLX_S_OK);
  EXPECT_EQ(std::string(buffer, size_t(length)), "Desk Camera");
  length = int(sizeof buffer);
  EXPECT_EQ(d->GetUniqueString(buffer, length), VLX_S_OK);
  EXPECT_EQ(std::string(buffer, size_t(length)), "usb-1");
  length = 0;
  EXPECT_EQ(d->GetFriendlyName(buffer, length), VLX_E_INVALIDARG);
  EXPECT_EQ(d->GetUniqueString(nullptr, length), VLX_E_INVALIDARG);
  EXPECT_EQ(d->IsSameDevice(const_cast<char*>("usb-1")), VLX_S_OK);
  EXPECT_EQ(d->IsSameDevice(const_cast<char*>("usb-2")), VLX_E_FAIL);
  EXPECT_EQ(d->IsSameDevice(nullptr), VLX_E_INVALIDARG);
  d->Release();
  e->Release();
}

TEST_F(CaptureDevices, CapabilitiesAreThePresetsTheCameraCovers) {
  source.Plug(Camera("a", "A", 640, 480));
  IVlxEnumVideoCapDevice* e = Enumerate();
  IVlxVideoCapDevice* d = nullptr;
  ASSERT_EQ(e->Next(&d), VLX_S_OK);
  // 320 x 240, 352 x 288 and 640 x 480, three layouts each.
  const VlxCameraCapability expected[] = {
      {VlxYUY2, 320, 240, 1, 30},   {VlxARGB32, 320, 240, 1, 30}, {VlxBGRA32, 320, 240, 1, 30},
      {VlxYUY2, 352, 288, 1, 30},   {VlxARGB32, 352, 288, 1, 30}, {VlxBGRA32, 352, 288, 1, 30},
      {VlxYUY2, 640, 480, 1, 30},   {VlxARGB32, 640, 480, 1, 30}, {VlxBGRA32, 640, 480, 1, 30},
  };
  // Sizes advance slowest and layouts fastest: index 4 is the second size, 352 x 288, in the
  // second layout, ARGB32.
  for (int i = 0; i < 9; ++i) {
    VlxCameraCapability c{};
    ASSERT_EQ(d->GetCapCapabilities(i, &c), VLX_S_OK) << i;
    EXPECT_EQ(c.eVideoType, expected[i].eVideoType) << i;
    EXPECT_EQ(c.dwWidth, expected[i].dwWidth) << i;
    EXPECT_EQ(c.dwHeight, expected[i].dwHeight) << i;
    EXPECT_FLOAT_EQ(c.fMinFps, 1.0f);
    EXPECT_FLOAT_EQ(c.fMaxFps, 30.0f);
  }
  VlxCameraCapability c{};
  // One past the end is a plain failure, while a negative index is an invalid argument.
  EXPECT_EQ(d->GetCapCapabilities(9, &c), VLX_E_FAIL);
  EXPECT_EQ(d->GetCapCapabilities(-1, &c), VLX_E_INVALIDARG);
  EXPECT_EQ(d->GetCapCapabilities(0, nullptr), VLX_E_INVALIDARG);
  EXPECT_STREQ(kVlxAVVideoCapabilityFormatKey, "capabilityFormat");
  EXPECT_STREQ(kVlxAVVideoCapabilityMaxFPSKey, "capabilityMaxFPS");
  d->Release();
  e->Release();
}

struct Change {
  std::string id;
  VlxDeviceChangeType change;
  // Lets whole vectors be compared, so the order and number of changes are checked too.
  bool operator==(const Change&) const = default;
};

class RecordingSink : public IVlxVideoCapDeviceNotifierSink {
 public:
  void OnCapDeviceChange(void* identity, VlxDeviceChangeType change) override {
    changes.push_back({static_cast<const char*>(identity), change});
  }
  std::vector<Change> changes;
};

TEST_F(CaptureDevices, HotPlugNamesTheCameraThatCameOrWent) {
  platform::RunLoop::ResetForTesting();
  platform::RunLoop& loop = platform::RunLoop::Current();
  source.Plug(Camera("a", "A"));
  source.Plug(Camera("c", "C"));
  RecordingSink sink;
  IYwUnknown* notifier = nullptr;
  ASSERT_EQ(VlxCreateVideoCapDevicesNotifier(&sink, &notifier), VLX_S_OK);
  // Comparing the lists by position would blame "c", which moves from index 1 to 2; the notice has
  // to name "b".
  source.Plug(Camera("b", "B"), 1);  // between the two
  loop.RunUntilIdle();
  source.Unplug("a");  // the first
  loop.RunUntilIdle();
  source.Poke();  // another device: the set is the same
  loop.RunUntilIdle();
  source.Unplug("b");
  loop.RunUntilIdle();
  EXPECT_EQ(sink.changes, (std::vector<Change>{{"b", VlxDeviceConnected},
                                               {"a", VlxDeviceDisconnected},
                                               {"b", VlxDeviceDisconnected}}));
  // The count of zero shows this was the last reference; the notifier has to go before the sink,
  // which lives on this stack.
  EXPECT_EQ(notifier->Release(), 0);
  source.Plug(Camera("d", "D"));  // after release: nobody hears it
  loop.RunUntilIdle();
  EXPECT_EQ(sink.changes.size(), 3u);
}

}  // namespace
