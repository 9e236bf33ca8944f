// The sample's shared application: what the send side writes for it,
// played through the playback bundle, equals its reference screen pixel
// for pixel at times inside the share.
#include "tools/qvxshare/share_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/qvxrec/rec_script.h"
#include "tools/qvxrec/record_builders.h"
#include "tools/qvxrec/tests/share_playback_bundle.h"

namespace {

using qvxshare::kDesktopHeight;
using qvxshare::kDesktopWidth;
using ShareSceneTest = qvxtest::SharePlaybackBundleTest;

constexpr uint32_t kStart = 5000;

qvxpfw::Recording Record(const std::string& script) {
  qvxrec::ResetShareSender();
  qvxpfw::Recording recording;
  std::string error;
  EXPECT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  qvxrec::ResetShareSender();  // before the statics it traces into go at exit
  return recording;
}

std::vector<uint32_t> Words(const platform::gfx::Image& image) {
  std::vector<uint32_t> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const auto p = image.PixelAt(x, y);
      out.push_back(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    }
  return out;
}

TEST(ShareSceneScriptTest, OneRecordPerStepTimeAfterTheDesktopSize) {
  const auto steps = qvxshare::SampleShareScene();
  const std::string script = qvxshare::ShareSceneScript(steps, 9, kStart);
  EXPECT_EQ(script.rfind("channel 9 qvxas\nat 5000 9 share asce=4 pdu=UpdateLocalInfoPDU:", 0), 0u);
  const qvxpfw::Recording recording = Record(script);
  const qvxpfw::RecordedChannel* channel = recording.FindChannel(9);
  ASSERT_NE(channel, nullptr);
  std::vector<uint32_t> times;
  for (const auto& s : steps)
    if (times.empty() || times.back() != kStart + s.at_ms + 1) times.push_back(kStart + s.at_ms + 1);
  ASSERT_EQ(channel->records.size(), times.size() + 1);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(channel->records[i + 1].time, times[i]);
  EXPECT_LE(steps.back().at_ms, qvxshare::ShareSceneLength());
}

TEST_F(ShareSceneTest, TheSharePlaysAsItsReferenceScreen) {
  const auto steps = qvxshare::SampleShareScene();
  const qvxpfw::Recording recording = Record(qvxshare::ShareSceneScript(steps, 9, kStart));
  const qvxpfw::RecordedChannel* channel = recording.FindChannel(9);
  ASSERT_NE(channel, nullptr);
  // After the drawing, the pattern and the tiles; after the two scrolls;
  // after the DLC blocks and the fill over them.
  for (uint32_t at : {23000u, 46000u, 58000u}) {
    deleteInstance();
    ASSERT_EQ(newInstance(nullptr), 1);
    Play(*channel, kStart + at);
    const std::vector<uint32_t> played = Pixels(kDesktopWidth, kDesktopHeight);
    const std::vector<uint32_t> reference = Words(qvxshare::ReferenceScreen(steps, at));
    ASSERT_EQ(played.size(), reference.size()) << at;
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < played.size(); ++i)
      if (played[i] != reference[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "at " << at << " ms, first at " << first % kDesktopWidth << ","
                          << first / kDesktopWidth << ": " << std::hex << played[first] << " for "
                          << reference[first];
  }
  // The two times differ by the scrolls: the tiles' row moved up 160 rows.
  const platform::gfx::Image before = qvxshare::ReferenceScreen(steps, 23000);
  const platform::gfx::Image after = qvxshare::ReferenceScreen(steps, 46000);
  EXPECT_EQ(after.PixelAt(140, 470 - 160), before.PixelAt(140, 470));
  EXPECT_NE(after.PixelAt(140, 470), before.PixelAt(140, 470));
}

// Every share record of the scene cut short at many lengths and with
// bytes flipped, each handed to the bundle before the record itself: the
// playback survives all of it (the sanitizers watch) and still draws the
// screen the records that arrived whole describe.
TEST_F(ShareSceneTest, CutAndCorruptedRecordsAreSurvived) {
  const auto steps = qvxshare::SampleShareScene();
  const qvxpfw::Recording recording = Record(qvxshare::ShareSceneScript(steps, 9, kStart));
  const qvxpfw::RecordedChannel* channel = recording.FindChannel(9);
  ASSERT_NE(channel, nullptr);
  size_t damaged = 0;
  for (const qvxpfw::RecordedRecord& r : channel->records) {
    CPSESendRawPDU pdu;
    ASSERT_EQ(QVXPduFromBytes(pdu, r.bytes.data(), r.bytes.size()), 1);
    const std::vector<uint8_t> whole(pdu.GetData(), pdu.GetData() + pdu.GetDataLen());
    uint8_t changed = 0;
    const size_t step = std::max<size_t>(1, whole.size() / 16);
    for (size_t n = 0; n < whole.size(); n += step) {
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
      handleData(cut.empty() ? nullptr : cut.data(), uint32_t(cut.size()), nullptr, 0, &changed);
      ++damaged;
    }
    for (size_t at = 0; at < whole.size(); at += step) {
      for (uint8_t flip : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)}) {
        std::vector<uint8_t> bad = whole;
        bad[at] ^= flip;
        handleData(bad.data(), uint32_t(bad.size()), nullptr, 0, &changed);
        ++damaged;
      }
    }
    handleData(whole.data(), uint32_t(whole.size()), nullptr, 0, &changed);
  }
  EXPECT_GT(damaged, 800u);
  // A fresh instance plays the whole records as before.
  deleteInstance();
  ASSERT_EQ(newInstance(nullptr), 1);
  Play(*channel);
  EXPECT_EQ(Pixels(kDesktopWidth, kDesktopHeight), Words(qvxshare::ReferenceScreen(steps, UINT32_MAX)));
}

}  // namespace
