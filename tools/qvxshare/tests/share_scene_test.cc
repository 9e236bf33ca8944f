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

platform::gfx::Image ImageOf(const std::vector<uint32_t>& words) {
  platform::gfx::Image image(kDesktopWidth, kDesktopHeight);
  for (size_t i = 0; i < words.size() && i < size_t(kDesktopWidth) * kDesktopHeight; ++i)
    image.SetPixel(int(i % kDesktopWidth), int(i / kDesktopWidth),
                   {uint8_t(words[i] >> 16), uint8_t(words[i] >> 8), uint8_t(words[i]), 255});
  return image;
}

std::string Describe(const qvxshare::Closeness& c) {
  auto means = [](const double* m) {
    return std::to_string(m[0]) + "/" + std::to_string(m[1]) + "/" + std::to_string(m[2]);
  };
  return "inexact " + std::to_string(c.inexact) + ", far " + std::to_string(c.far) + ", mean " + means(c.mean) +
         " over " + std::to_string(c.near_pixels) + ", at glyph edges " + means(c.glyph_mean) + " over " +
         std::to_string(c.glyph_pixels);
}

size_t InZone(const std::vector<uint8_t>& zones, uint8_t zone) { return size_t(std::count(zones.begin(), zones.end(), zone)); }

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
  // After the drawing, the pattern and the tiles; after the typing and
  // the two scrolls; after the lossy photo, the DLC blocks and the fill
  // over them. Exact but for the text's glyph edges and the lossy photo.
  for (uint32_t at : {23000u, 46000u, 58000u}) {
    deleteInstance();
    ASSERT_EQ(newInstance(nullptr), 1);
    Play(*channel, kStart + at);
    const std::vector<uint8_t> zones = qvxshare::ToleranceZones(steps, at);
    const qvxshare::Closeness c = qvxshare::Compare(ImageOf(Pixels(kDesktopWidth, kDesktopHeight)), 0, 0,
                                                    qvxshare::ReferenceScreen(steps, at), zones);
    EXPECT_TRUE(c.Holds()) << "at " << at << " ms: " << Describe(c);
    if (at == 23000) {
      EXPECT_EQ(c.near_pixels + c.glyph_pixels, 0);
    }
  }
  // The typed lines and the photo are where the zones say.
  const std::vector<uint8_t> typed = qvxshare::ToleranceZones(steps, 29000);
  EXPECT_GT(InZone(typed, qvxshare::kGlyphEdge), 1000u);
  EXPECT_EQ(InZone(typed, qvxshare::kNear), 0u);
  EXPECT_EQ(typed[size_t(380 + 5) * kDesktopWidth + 645], qvxshare::kExact);  // the pane before the first glyph
  const std::vector<uint8_t> photo = qvxshare::ToleranceZones(steps, 46000);
  EXPECT_EQ(InZone(photo, qvxshare::kNear), 320u * 192u);
  EXPECT_EQ(photo[size_t(480) * kDesktopWidth + 120], qvxshare::kNear);
  EXPECT_EQ(photo[size_t(479) * kDesktopWidth + 120], qvxshare::kExact);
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
  const qvxshare::Closeness c = qvxshare::Compare(ImageOf(Pixels(kDesktopWidth, kDesktopHeight)), 0, 0,
                                                  qvxshare::ReferenceScreen(steps, UINT32_MAX),
                                                  qvxshare::ToleranceZones(steps, UINT32_MAX));
  EXPECT_TRUE(c.Holds()) << Describe(c);
}

}  // namespace
