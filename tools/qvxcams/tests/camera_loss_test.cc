// Loss on the way of a recorded camera: Bob's camera and then Cleo's, as
// qvxcams sends them, with packets taken out of the channel's records or
// moved before the video plug-in's controller plays them. Where the FEC
// packets of a frame can rebuild what is gone, every picture is shown; a
// reference frame lost beyond the FEC's reach freezes Bob's picture on the
// one before it until the next key frame (Cleo's first, or Bob's own when
// his sender makes one), while a lost picture nothing refers to costs only
// itself. Every picture shown carries a frame number that was sent, in
// order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

#include "mediachannels/video/tests/video_test_support.h"
#include "platform/gfx/image.h"
#include "tools/qvxcams/camera_records.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxcams/tests/engine_picture_code.h"
#include "tools/qvxrec/rec_script.h"
#include "tools/qvxrec/record_builders.h"
#include "video/SvcClientEngine/vlx_video_sample.h"

namespace {

using namespace video_test;

constexpr uint32_t kBobStart = 5000, kBobFrames = 30, kCleoFrames = 10;
// Cleo starts once Bob's last packets have left (the tool lets a second out).
constexpr uint32_t kCleoStart = kBobStart + 4000;
constexpr int kMediaType = 98;

// The numbers of the pictures handed over for drawing.
class NumberSink : public RecordingSink {
 public:
  int RenderFrame(uint32_t, unsigned char* bytes, int length, video_frame_struct_* format) override {
    const std::optional<uint32_t> number = qvxcams_testing::EnginePictureCode(bytes, length, *format);
    std::lock_guard<std::mutex> lock(mutex);
    numbers.push_back(number);
    arrived.notify_all();
    return 0;
  }
  // Until the picture numbered last came (or 30 s passed), then a little
  // longer for any that would follow it.
  void WaitFor(uint32_t last) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      arrived.wait_for(lock, std::chrono::seconds(30), [&] {
        return std::find(numbers.begin(), numbers.end(), std::optional<uint32_t>(last)) != numbers.end();
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::vector<std::optional<uint32_t>> numbers;
};

// The packet lines of one camera written by the tool; its picture
// key_frame (counted from 0) a key frame too when not 0.
std::string CameraPacketLines(const std::string& name, uint32_t start, uint32_t frames, uint32_t key_frame = 0) {
  const std::string path =
      ::testing::TempDir() + "qvxcams_loss_" + name + "_" + std::to_string(::getpid()) + ".qvxscript";
  const std::string command = std::string(QVXCAMS_TOOL) + " '" + QVXCAMS_APP_DIR + "' '" + path + "' " + name + " " +
                              std::to_string(start) + " " + std::to_string(frames) +
                              (key_frame != 0 ? " " + std::to_string(key_frame) : "");
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(path);
  std::string line, out;
  while (std::getline(in, line))
    if (line.find(" raw ") != std::string::npos) out += line + "\n";
  std::filesystem::remove(path);
  return out;
}

struct Packet {
  int type = 0;
  uint16_t seq = 0;
  uint32_t timestamp = 0;
  size_t payload = 0;  // where the payload starts
  Bytes bytes;
};

std::optional<Packet> ParsePacket(const qvxpfw::RecordedRecord& r) {
  CPSESendRawPDU raw;
  if (r.kind != 1004 || QVXPduFromBytes(raw, r.bytes.data(), r.bytes.size()) != 1) return std::nullopt;
  Packet p;
  p.bytes.assign(raw.GetData(), raw.GetData() + raw.GetDataLen());
  const Bytes& b = p.bytes;
  if (b.size() < 12) return std::nullopt;
  p.type = b[1] & 0x7F;
  p.seq = uint16_t(b[2] << 8 | b[3]);
  p.timestamp = uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7];
  size_t at = 12 + 4 * size_t(b[0] & 0x0F);
  if ((b[0] & 0x10) != 0 && at + 4 <= b.size()) at += 4 + 4 * size_t(b[at + 2] << 8 | b[at + 3]);
  p.payload = at;
  return at < b.size() ? std::optional<Packet>(std::move(p)) : std::nullopt;
}

// One picture's packets: its media packets' record numbers in sequence
// order, and its FEC packets' with how many losses they rebuild.
struct FrameRecords {
  std::vector<size_t> media, fec;
  int rebuilds = 0;
  bool reference = false;  // its slices are referred to (NRI not 0)
};

class CameraLossTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string script = qvxcams::VideoChannelLines({qvxcams::SampleCameraUser("Bob"),
                                                           qvxcams::SampleCameraUser("Cleo")}) +
                               CameraPacketLines("Bob", kBobStart, kBobFrames) +
                               CameraPacketLines("Cleo", kCleoStart, kCleoFrames);
    recording_ = new qvxpfw::Recording;
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), *recording_, &error)) << error;
  }
  static void TearDownTestSuite() {
    delete recording_;
    recording_ = nullptr;
  }

  static std::vector<qvxpfw::RecordedRecord> Records() {
    const qvxpfw::RecordedChannel* c = recording_->FindChannel(qvxcams::kVideoChannel);
    return c ? c->records : std::vector<qvxpfw::RecordedRecord>{};
  }

  // Bob's pictures by time stamp, in sending order; an FEC packet belongs
  // to the picture of its first protected packet (its sequence base).
  static std::vector<FrameRecords> BobFrames(const std::vector<qvxpfw::RecordedRecord>& records) {
    std::map<uint32_t, size_t> by_stamp;
    std::map<uint16_t, size_t> frame_of_seq;
    std::vector<FrameRecords> frames;
    const uint32_t bob = qvxcams::SampleCameraUser("Bob").ssrc;
    for (size_t i = 0; i < records.size(); ++i) {
      const auto p = ParsePacket(records[i]);
      if (!p) continue;
      const Bytes& b = p->bytes;
      if ((uint32_t(b[8]) << 24 | uint32_t(b[9]) << 16 | uint32_t(b[10]) << 8 | b[11]) != bob) continue;
      if (p->type == kMediaType) {
        auto [it, added] = by_stamp.emplace(p->timestamp, frames.size());
        if (added) frames.emplace_back();
        frames[it->second].media.push_back(i);
        if ((b[p->payload] & 0x60) != 0) frames[it->second].reference = true;
        frame_of_seq[p->seq] = it->second;
      } else if (p->payload + 7 <= b.size()) {
        const uint16_t base = uint16_t(b[p->payload] << 8 | b[p->payload + 1]);
        const auto f = frame_of_seq.find(base);
        if (f == frame_of_seq.end()) continue;
        frames[f->second].fec.push_back(i);
        frames[f->second].rebuilds = b[p->payload + 5];
      }
    }
    return frames;
  }

  static std::vector<std::optional<uint32_t>> Play(const std::vector<qvxpfw::RecordedRecord>& records) {
    NumberSink sink;
    RecordingHost host;
    {
      CVideoCtl ctl(&sink);
      ctl.Initialize(&host);
      for (const auto& r : records)
        ctl.OnDataIndication(qvxcams::kVideoChannel, r.sub_code, r.kind, uint32_t(r.bytes.size()), r.bytes.data());
      EXPECT_NE(ctl.ListenChannel(), nullptr);
      if (ctl.ListenChannel() != nullptr) ctl.ListenChannel()->ForceProcessPendingData();
      sink.WaitFor(CleoFirst() + kCleoFrames - 1);
    }
    std::lock_guard<std::mutex> lock(sink.mutex);
    return sink.numbers;
  }

  // The records without one picture's media and FEC packets.
  static std::vector<qvxpfw::RecordedRecord> WithoutPicture(const std::vector<qvxpfw::RecordedRecord>& records,
                                                            const FrameRecords& picture) {
    std::vector<size_t> drop = picture.media;
    drop.insert(drop.end(), picture.fec.begin(), picture.fec.end());
    auto changed = records;
    std::sort(drop.rbegin(), drop.rend());
    for (size_t i : drop) changed.erase(changed.begin() + ptrdiff_t(i));
    return changed;
  }

  static uint32_t BobFirst() { return qvxcams::FrameAt(kBobStart); }
  static uint32_t CleoFirst() { return qvxcams::FrameAt(kCleoStart); }

  // Bob's first bob_end frames and all of Cleo's, in order. Bob's last
  // frame waits for a packet of a later one (or a second), and Cleo's
  // packets, all handed over at once, switch the source first, which
  // resets the listen channel: it is not shown.
  static std::vector<std::optional<uint32_t>> Expected(uint32_t bob_end) {
    std::vector<std::optional<uint32_t>> out;
    for (uint32_t n = 0; n < std::min(bob_end, kBobFrames - 1); ++n) out.emplace_back(BobFirst() + n);
    for (uint32_t n = 0; n < kCleoFrames; ++n) out.emplace_back(CleoFirst() + n);
    return out;
  }

  static qvxpfw::Recording* recording_;
};

qvxpfw::Recording* CameraLossTest::recording_ = nullptr;

TEST_F(CameraLossTest, TheStreamAsSentShowsEveryPicture) {
  const auto records = Records();
  const auto frames = BobFrames(records);
  ASSERT_EQ(frames.size(), kBobFrames);
  // Every picture has FEC, and some rebuild two packets.
  int twos = 0;
  for (const FrameRecords& f : frames) {
    EXPECT_FALSE(f.fec.empty());
    EXPECT_GE(f.rebuilds, 1);
    twos += f.rebuilds >= 2;
  }
  EXPECT_GT(twos, 0);
  EXPECT_EQ(Play(records), Expected(kBobFrames));
}

TEST_F(CameraLossTest, LossesTheFecRebuildsLoseNoPicture) {
  const auto records = Records();
  const auto frames = BobFrames(records);
  ASSERT_EQ(frames.size(), kBobFrames);
  struct Case {
    const char* name;
    // What of a picture's media packets goes (record numbers into drop).
    std::function<void(const FrameRecords&, std::vector<size_t>& drop)> lose;
    bool reorder;  // the first two media packets of each picture swapped too
  };
  const Case cases[] = {
      {"the first media packet of every picture",
       [](const FrameRecords& f, std::vector<size_t>& drop) { drop.push_back(f.media.front()); }, false},
      {"as many media packets as the FEC rebuilds, from the end",
       [](const FrameRecords& f, std::vector<size_t>& drop) {
         for (int k = 0; k < f.rebuilds && k < int(f.media.size()); ++k) drop.push_back(f.media[f.media.size() - 1 - k]);
       },
       false},
      {"the last media packet of every picture, the first two moved", [](const FrameRecords& f, std::vector<size_t>& drop) {
         if (f.media.size() > 2) drop.push_back(f.media.back());
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<size_t> drop;
    auto changed = records;
    for (const FrameRecords& f : frames) {
      c.lose(f, drop);
      if (c.reorder && f.media.size() > 2) std::swap(changed[f.media[0]], changed[f.media[1]]);
    }
    ASSERT_FALSE(drop.empty());
    std::sort(drop.rbegin(), drop.rend());
    for (size_t i : drop) changed.erase(changed.begin() + ptrdiff_t(i));
    EXPECT_EQ(Play(changed), Expected(kBobFrames));
  }
}

TEST_F(CameraLossTest, AReferenceFrameLostFreezesUntilTheNextKeyFrame) {
  const auto records = Records();
  const auto frames = BobFrames(records);
  ASSERT_EQ(frames.size(), kBobFrames);
  // A reference frame well inside Bob's run, past its key frame.
  size_t lost = 10;
  while (lost < frames.size() && !frames[lost].reference) ++lost;
  ASSERT_LT(lost + 2, frames.size());
  struct Case {
    const char* name;
    std::function<void(const FrameRecords&, std::vector<size_t>& drop)> lose;
  };
  const Case cases[] = {
      {"the whole picture with its FEC",
       [](const FrameRecords& f, std::vector<size_t>& drop) {
         drop.insert(drop.end(), f.media.begin(), f.media.end());
         drop.insert(drop.end(), f.fec.begin(), f.fec.end());
       }},
      {"one media packet more than the FEC rebuilds",
       [](const FrameRecords& f, std::vector<size_t>& drop) {
         for (int k = 0; k <= f.rebuilds && k < int(f.media.size()); ++k) drop.push_back(f.media[size_t(k)]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<size_t> drop;
    c.lose(frames[lost], drop);
    ASSERT_GT(drop.size(), size_t(frames[lost].rebuilds));
    auto changed = records;
    std::sort(drop.rbegin(), drop.rend());
    for (size_t i : drop) changed.erase(changed.begin() + ptrdiff_t(i));
    // Nothing of Bob's from the lost picture on; Cleo's key frame brings
    // the pictures back.
    EXPECT_EQ(Play(changed), Expected(uint32_t(lost)));
  }
}

// The same camera's key frame, which the sender makes when a picture-loss
// report asks for one, ends the freeze: Bob's pictures come back from it
// on, and no picture between the loss and it is shown.
TEST_F(CameraLossTest, AReferenceFrameLostFreezesUntilTheSameCamerasKeyFrame) {
  constexpr uint32_t kKeyFrame = 20;
  qvxpfw::Recording recording;
  {
    const std::string script =
        qvxcams::VideoChannelLines({qvxcams::SampleCameraUser("Bob"), qvxcams::SampleCameraUser("Cleo")}) +
        CameraPacketLines("Bob", kBobStart, kBobFrames, kKeyFrame) + CameraPacketLines("Cleo", kCleoStart, kCleoFrames);
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  }
  const qvxpfw::RecordedChannel* c = recording.FindChannel(qvxcams::kVideoChannel);
  ASSERT_NE(c, nullptr);
  const auto& records = c->records;
  const auto frames = BobFrames(records);
  ASSERT_EQ(frames.size(), kBobFrames);
  // As sent, the key frame costs no picture.
  EXPECT_EQ(Play(records), Expected(kBobFrames));
  size_t lost = 10;
  while (lost < kKeyFrame && !frames[lost].reference) ++lost;
  ASSERT_LT(lost + 2, kKeyFrame);
  auto expected = Expected(kBobFrames);
  expected.erase(expected.begin() + ptrdiff_t(lost), expected.begin() + ptrdiff_t(kKeyFrame));
  EXPECT_EQ(Play(WithoutPicture(records, frames[lost])), expected);
}

TEST_F(CameraLossTest, ALostPictureNothingRefersToCostsOnlyItself) {
  const auto records = Records();
  const auto frames = BobFrames(records);
  ASSERT_EQ(frames.size(), kBobFrames);
  size_t lost = 10;
  while (lost < frames.size() && frames[lost].reference) ++lost;
  ASSERT_LT(lost + 2, frames.size());
  auto expected = Expected(kBobFrames);
  expected.erase(expected.begin() + ptrdiff_t(lost));
  EXPECT_EQ(Play(WithoutPicture(records, frames[lost])), expected);
}

}  // namespace
