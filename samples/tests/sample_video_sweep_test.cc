// The sample's video channel and media-stream channel cut short and
// corrupted: a stretch of each (the cameras' first turn change, the
// streamed clip's first seconds) with the records at time 0, moved to the
// start of the play. The packets' payloads, the whole records and the head
// records (index and users) are changed, and a data file the index names
// is added cut short or damaged. Each variant plays headless with a jump
// back on the way, to its end, with no crash and no sanitizer report; a
// channel either plays or tells its failure.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/player_window.h"
#include "outside/qvxpfw/plugin_policy.h"
#include "outside/qvxpfw/recording.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "samples/tests/sweep_records.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRaw = 1004;
constexpr uint32_t kVideo = 21;
constexpr uint32_t kStream = 51;
constexpr uint32_t kMovedTo = 200;
constexpr uint32_t kStreamFrom = 342000, kStreamMs = 3000;
// The data file the variants add (the stream's index names it already).
constexpr uint32_t kDataFile = 1000;

uint32_t SsrcOf(const qvxpfw::RecordedRecord& r) {
  CPSESendRawPDU raw;
  if (r.kind != kRaw || QVXPduFromBytes(raw, r.bytes.data(), r.bytes.size()) != 1 || raw.GetDataLen() < 12) return 0;
  const uint8_t* p = raw.GetData();
  return uint32_t(p[8]) << 24 | uint32_t(p[9]) << 16 | uint32_t(p[10]) << 8 | p[11];
}

// The channel's records at time 0 and those in [from, from + ms), moved
// to kMovedTo on (the raw records' own time stamps with them).
void AddStretch(const qvxpfw::RecordedChannel& c, uint32_t from, uint32_t ms, qvxpfw::Recording& out) {
  qvxpfw::RecordedChannel& to = out.AddChannel(c.id, c.bundle);
  for (const qvxpfw::RecordedRecord& r : c.records) {
    if (r.time == 0) {
      to.records.push_back(r);
      continue;
    }
    if (r.time < from || r.time >= from + ms) continue;
    qvxpfw::RecordedRecord moved = r;
    moved.time = kMovedTo + (r.time - from);
    CPSESendRawPDU raw;
    if (r.kind == kRaw && QVXPduFromBytes(raw, r.bytes.data(), r.bytes.size()) == 1) {
      const Bytes data(raw.GetData(), raw.GetData() + raw.GetDataLen());
      raw.Set(raw.GetLeadWord(), moved.time, raw.GetFlags(), data);
      moved.bytes = QVXPduToBytes(raw);
    }
    to.records.push_back(std::move(moved));
  }
}

// The cameras from the first turn's start to 2 s into the second's; the
// streamed clip's first seconds with its index and user records; the
// sample's data files.
qvxpfw::Recording Stretches(uint32_t* end_ms) {
  qvxpfw::Recording sample, out;
  std::string error;
  EXPECT_TRUE(sample.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  uint32_t video_ms = 0;
  for (const qvxpfw::RecordedChannel& c : sample.channels()) {
    if (c.id == kVideo) {
      std::optional<uint32_t> first, switched;
      uint32_t ssrc = 0;
      for (const qvxpfw::RecordedRecord& r : c.records) {
        const uint32_t s = SsrcOf(r);
        if (s == 0) continue;
        if (!first) {
          first = r.time;
          ssrc = s;
        } else if (s != ssrc) {
          switched = r.time;
          break;
        }
      }
      EXPECT_TRUE(first && switched) << "the cameras have two turns";
      if (!first || !switched) continue;
      video_ms = *switched + 2000 - *first;
      AddStretch(c, *first, video_ms, out);
    } else if (c.id == kStream) {
      AddStretch(c, kStreamFrom, kStreamMs, out);
    }
  }
  out.SortRecords();
  // The stream asks for the data its index names: a request the recording
  // cannot answer fails the channel.
  for (const qvxpfw::DataFile& f : sample.data_files()) out.AddDataFile(f.id, f.bytes);
  *end_ms = kMovedTo + std::max(video_ms, kStreamMs) + 500;
  return out;
}

using sampletest::ChangePayload;

// The index record's file id set to file (its data kept).
void NameDataFile(qvxpfw::RecordedRecord& r, uint32_t file) {
  CPSESendInitPDU init;
  if (r.kind != QVX_PSE_SEND_CC_INIT_DATA || QVXPduFromBytes(init, r.bytes.data(), r.bytes.size()) != 1) return;
  const Bytes data(init.GetData(), init.GetData() + init.GetDataLen());
  init.Set(init.GetSessionId(), file, init.IsEnd(), data);
  r.bytes = QVXPduToBytes(init);
}

// A data file of the channels' raw records back to back (each u16
// version, u32 size, the record) after the 72-byte header.
Bytes RecordsFile(const qvxpfw::Recording& r) {
  Bytes file(72, 0);
  for (const qvxpfw::RecordedChannel& c : r.channels())
    for (const qvxpfw::RecordedRecord& rec : c.records) {
      if (rec.kind != kRaw) continue;
      const uint32_t n = uint32_t(rec.bytes.size());
      const uint8_t head[6] = {1, 0, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
      file.insert(file.end(), head, head + 6);
      file.insert(file.end(), rec.bytes.begin(), rec.bytes.end());
    }
  return file;
}

// The pixels of the video panel's picture (the view's margin and title
// left out) within 24 of one of the cameras' head colours.
int HeadPixels(const qvxpfw::Recording& recording, const platform::gfx::Image& img) {
  std::vector<qvxpfw::PluginPolicy> policies;
  size_t video = recording.channels().size();
  for (size_t i = 0; i < recording.channels().size(); ++i) {
    policies.push_back(qvxpfw::PolicyFor(recording.channels()[i].bundle));
    if (recording.channels()[i].id == kVideo) video = i;
  }
  if (video == policies.size()) return 0;
  const auto panels = qvxpfw::PlayerWindow::PanelsInWindow(policies, {double(img.width()), double(img.height())});
  const platform::gfx::Rect& r = panels[video];
  const int x0 = int(r.origin.x) + 3, y0 = int(r.origin.y + qvxpfw::PlayerWindow::kTitleHeight) + 3;
  const int x1 = int(r.origin.x + r.size.width) - 3, y1 = int(r.origin.y + r.size.height) - 3;
  const uint32_t heads[] = {0xE0A060, 0x60B0E0, 0xC070C0};
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const auto p = img.PixelAt(x, y);
      for (uint32_t rgb : heads)
        if (std::abs(int(p.r) - int(rgb >> 16)) <= 24 && std::abs(int(p.g) - int(rgb >> 8 & 0xFF)) <= 24 &&
            std::abs(int(p.b) - int(rgb & 0xFF)) <= 24)
          ++n;
    }
  return n;
}

struct Outcome {
  bool reached_end = false;
  std::string video_failure, stream_failure;
  std::string video_note;  // what the video panel says
  int head_pixels = 0;  // in the snapshot at the end, when one was asked for
};

class SampleVideoSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sample_video_sweep_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    platform::RunLoop::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }

  // Plays to end_ms with a jump back from the middle; with snapshot, the
  // window is written 300 ms before the end and its camera looked at.
  Outcome Play(qvxpfw::Recording recording, uint32_t end_ms, bool snapshot = false) {
    platform::RunLoop::ResetForTesting();
    platform::ManualClock clock;
    platform::RunLoop::Current().SetClock(&clock);
    qvxpfw::Player::Config config;
    config.bundle_folder = getenv("QVX_APP_DIR");
    config.step_clock = &clock;
    config.window_size = {800, 500};
    config.output_folder = dir_;
    const uint32_t shot_ms = end_ms - 300;
    config.snapshot_times_ms = {snapshot ? shot_ms : end_ms + 60000};  // the latter not reached
    const qvxpfw::Recording kept = snapshot ? recording : qvxpfw::Recording();
    Outcome o;
    std::string error;
    {
      auto player = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
      EXPECT_TRUE(player) << error;
      if (!player) return o;
      player->Play();
      const uint32_t middle = end_ms / 2;
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(middle));
      player->Jump(kMovedTo + 300);
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(end_ms - kMovedTo - 300));
      o.reached_end = player->PlayTime() >= end_ms - 1000;
      const auto channels = player->Channels();
      for (size_t i = 0; i < channels.size(); ++i) {
        const auto& c = channels[i];
        if (c.id == kVideo) o.video_failure = c.failure, o.video_note = player->player_window().channel_note(i);
        if (c.id == kStream) o.stream_failure = c.failure;
      }
    }
    platform::RunLoop::ResetForTesting();
    if (snapshot) {
      const auto img = platform::gfx::Image::FromPngFile(dir_ + "/snapshot-" + std::to_string(shot_ms) + "ms.png");
      EXPECT_TRUE(img) << "the snapshot at " << shot_ms << " ms";
      if (img) o.head_pixels = HeadPixels(kept, *img);
    }
    return o;
  }

  std::string dir_;
};

TEST_F(SampleVideoSweepTest, CutAndCorruptedVideoAndStreamRecordsEndCleanly) {
  uint32_t end_ms = 0;
  const qvxpfw::Recording base = Stretches(&end_ms);
  ASSERT_EQ(base.channels().size(), 2u);
  for (const qvxpfw::RecordedChannel& c : base.channels()) EXPECT_GT(c.records.size(), 100u) << c.id;
  const Outcome clean = Play(base, end_ms, true);
  EXPECT_TRUE(clean.reached_end);
  std::printf("unharmed: %d pixels of a camera's head colour\n", clean.head_pixels);
  EXPECT_GT(clean.head_pixels, 1000) << "the unharmed cameras are shown after the jump";
  EXPECT_EQ(clean.video_failure, "") << "the unharmed cameras play";
  EXPECT_EQ(clean.stream_failure, "") << "the unharmed stream plays";

  enum class Where { kPayloads, kRecords, kHeadRecords, kHeadPayloads, kDataFile };
  struct Variant {
    const char* name;
    Where where;
    std::function<void(Bytes&, size_t)> change;  // bytes, record number
  };
  const auto cut = [](double f) { return [f](Bytes& b, size_t) { b.resize(size_t(double(b.size()) * f)); }; };
  const auto flip = [](size_t seed) {
    return [seed](Bytes& b, size_t n) {
      if (!b.empty()) b[(seed * 7919 + n * 104729) % b.size()] ^= uint8_t(1u << (seed % 8));
    };
  };
  const auto short_by_one = [](Bytes& b, size_t) {
    if (!b.empty()) b.pop_back();
  };
  const Variant variants[] = {
      {"payloads cut to nothing", Where::kPayloads, cut(0)},
      {"payloads cut to their RTP header", Where::kPayloads, [](Bytes& b, size_t) { b.resize(std::min<size_t>(b.size(), 12)); }},
      {"payloads cut to a half", Where::kPayloads, cut(0.5)},
      {"payloads one byte short", Where::kPayloads, short_by_one},
      {"payloads one byte long", Where::kPayloads, [](Bytes& b, size_t n) { b.push_back(uint8_t(n)); }},
      {"one bit flipped in each payload", Where::kPayloads, flip(1)},
      {"another bit flipped in each payload", Where::kPayloads, flip(5)},
      {"RTP headers' flag bytes changed", Where::kPayloads, [](Bytes& b, size_t n) { if (!b.empty()) b[0] ^= uint8_t(0x10 << (n % 4)); }},
      {"extension lengths changed", Where::kPayloads, [](Bytes& b, size_t n) { if (b.size() > 15) b[15] ^= uint8_t(n | 1); }},
      {"first payload byte after the headers changed", Where::kPayloads, [](Bytes& b, size_t n) { if (b.size() > 20) b[20] ^= uint8_t(n | 0x81); }},
      {"records cut to a half", Where::kRecords, cut(0.5)},
      {"records one byte short", Where::kRecords, short_by_one},
      {"records flipped", Where::kRecords, flip(2)},
      {"records' size fields flipped", Where::kRecords, [](Bytes& b, size_t) { for (size_t i = 0; i < std::min<size_t>(b.size(), 8); ++i) b[i] ^= 0xff; }},
      {"head records cut to a half", Where::kHeadRecords, cut(0.5)},
      {"head records flipped", Where::kHeadRecords, flip(3)},
      {"head payloads cut to a quarter", Where::kHeadPayloads, cut(0.25)},
      {"head payloads one byte short", Where::kHeadPayloads, short_by_one},
      {"head payloads flipped", Where::kHeadPayloads, flip(6)},
      {"head payloads' size words changed", Where::kHeadPayloads, [](Bytes& b, size_t n) { if (b.size() > 4) b[n % 4] ^= 0x5a; }},
      {"data file whole", Where::kDataFile, [](Bytes&, size_t) {}},
      {"data file cut to a quarter", Where::kDataFile, cut(0.25)},
      {"data file cut to a half", Where::kDataFile, cut(0.5)},
      {"data file one byte short", Where::kDataFile, short_by_one},
      {"data file flipped here and there", Where::kDataFile, [](Bytes& b, size_t) { for (size_t i = 17; i < b.size(); i += 997) b[i] ^= 0x40; }},
      {"data file's header and first record head flipped", Where::kDataFile, [](Bytes& b, size_t) { for (size_t i = 0; i < std::min<size_t>(b.size(), 80); ++i) b[i] ^= 0xff; }},
  };
  size_t n = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    qvxpfw::Recording r;
    for (const qvxpfw::RecordedChannel& c : base.channels()) {
      qvxpfw::RecordedChannel& to = r.AddChannel(c.id, c.bundle);
      for (qvxpfw::RecordedRecord rec : c.records) {
        const bool head = rec.kind != kRaw;
        const size_t number = n++;
        switch (v.where) {
          case Where::kPayloads:
            if (!head) ChangePayload(rec, [&](Bytes& b) { v.change(b, number); });
            break;
          case Where::kRecords:
            if (!head) v.change(rec.bytes, number);
            break;
          case Where::kHeadRecords:
            if (head) v.change(rec.bytes, number);
            break;
          case Where::kHeadPayloads:
            if (head) {
              CPSESendInitPDU init;
              if (rec.kind == QVX_PSE_SEND_CC_INIT_DATA && QVXPduFromBytes(init, rec.bytes.data(), rec.bytes.size()) == 1) {
                Bytes data(init.GetData(), init.GetData() + init.GetDataLen());
                v.change(data, number);
                init.Set(init.GetSessionId(), init.GetFileId(), init.IsEnd(), data);
                rec.bytes = QVXPduToBytes(init);
              }
            }
            break;
          case Where::kDataFile:
            NameDataFile(rec, kDataFile);
            break;
        }
        to.records.push_back(std::move(rec));
      }
    }
    if (v.where == Where::kDataFile) {
      Bytes file = RecordsFile(base);
      v.change(file, 0);
      r.AddDataFile(kDataFile, file);
    }
    const Outcome o = Play(std::move(r), end_ms);
    std::printf("%s: cameras %s, stream %s\n", v.name, o.video_failure.empty() ? "play" : o.video_failure.c_str(),
                o.stream_failure.empty() ? "plays" : o.stream_failure.c_str());
    EXPECT_TRUE(o.reached_end);
  }
}

// A damaged index record fails its channel alone, saying what is wrong;
// the other channel's output is that of the undamaged play.
TEST_F(SampleVideoSweepTest, ADamagedIndexRecordFailsItsChannelAloneAndSaysWhat) {
  uint32_t end_ms = 0;
  const qvxpfw::Recording base = Stretches(&end_ms);
  const Outcome clean = Play(base, end_ms, true);
  ASSERT_GT(clean.head_pixels, 1000);
  // The index record's data length (its bytes 15 to 18) made to run far
  // past the record.
  auto damaged = [&](uint32_t channel) {
    qvxpfw::Recording r = base;
    for (qvxpfw::RecordedRecord& rec : r.FindChannel(channel)->records) {
      if (rec.kind != QVX_PSE_SEND_CC_INIT_DATA) continue;
      for (size_t i = 16; i < 20; ++i) rec.bytes.at(i) = 0xff;
      break;
    }
    return r;
  };
  const std::string why = "its index record (1001) does not read";
  const Outcome video = Play(damaged(kVideo), end_ms, true);
  EXPECT_TRUE(video.reached_end);
  EXPECT_EQ(video.video_failure, why);
  EXPECT_EQ(video.video_note, "failed: " + why);
  EXPECT_EQ(video.stream_failure, "");
  EXPECT_EQ(video.head_pixels, 0) << "no camera is drawn";
  const Outcome stream = Play(damaged(kStream), end_ms, true);
  EXPECT_TRUE(stream.reached_end);
  EXPECT_EQ(stream.stream_failure, why);
  EXPECT_EQ(stream.video_failure, "");
  EXPECT_EQ(stream.video_note, "");
  EXPECT_EQ(stream.head_pixels, clean.head_pixels) << "the cameras show as in the undamaged play";
}

}  // namespace
