// The audio channel's records cut short and corrupted: the sample's own
// (keyed) VoIP and telephony records, a stretch of each speaker's first
// line played back to back, and the same voice records in a data file
// that the VoIP index points into. Each variant plays headless into the
// WAV output to its end with no crash and no sanitizer report, and the
// file is written; the unharmed variant is heard.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "mediachannels/audio/voip/voip_writer.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wav_format.h"
#include "platform/base/run_loop.h"
#include "samples/tests/sweep_records.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRaw = 1004;
constexpr uint32_t kIndex = 1001;
// The first 600 ms of the first line of each road: Opus, iLBC with RED,
// the iSAC stand-in, telephony, A-law.
constexpr uint32_t kStarts[] = {5000, 22000, 30000, 36000, 48000};
constexpr uint32_t kStretchMs = 600;
constexpr uint32_t kEndMs = 200 + 700 * std::size(kStarts) + 500;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sample's audio channels: their records at time 0 as they are, and
// the records of each stretch moved to 200 + 700 k ms (the raw records'
// own time stamps with them).
qvxpfw::Recording AudioStretches() {
  qvxpfw::Recording sample, out;
  std::string error;
  EXPECT_TRUE(sample.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  for (const qvxpfw::RecordedChannel& c : sample.channels()) {
    if (c.id != 5 && c.id != 20) continue;
    qvxpfw::RecordedChannel& to = out.AddChannel(c.id, c.bundle);
    for (const qvxpfw::RecordedRecord& r : c.records) {
      if (r.time == 0) {
        to.records.push_back(r);
        continue;
      }
      for (size_t k = 0; k < std::size(kStarts); ++k) {
        if (r.time < kStarts[k] || r.time >= kStarts[k] + kStretchMs) continue;
        qvxpfw::RecordedRecord moved = r;
        moved.time = 200 + 700 * uint32_t(k) + (r.time - kStarts[k]);
        CPSESendRawPDU raw;
        if (r.kind == kRaw && QVXPduFromBytes(raw, r.bytes.data(), r.bytes.size()) == 1) {
          raw.Set(raw.GetLeadWord(), moved.time, raw.GetFlags(), std::span(raw.GetData(), raw.GetDataLen()));
          moved.bytes = QVXPduToBytes(raw);
        }
        to.records.push_back(std::move(moved));
      }
    }
  }
  out.SortRecords();
  return out;
}

using sampletest::ChangePayload;

// The same voice records of channel 20 held in data file 1000 instead
// (each u16 version, u32 size, the record), with an index item per
// stretch pointing at it; the index's key entry kept.
qvxpfw::Recording InDataFile(const qvxpfw::Recording& stretches) {
  qvxpfw::Recording out;
  Bytes file(72, 0);  // the data file's header
  Bytes items;
  for (const qvxpfw::RecordedChannel& c : stretches.channels()) {
    qvxpfw::RecordedChannel& to = out.AddChannel(c.id, c.bundle);
    uint32_t last_stretch = ~0u;
    for (const qvxpfw::RecordedRecord& r : c.records) {
      if (c.id != 20 || r.kind != kRaw || r.time == 0) {
        to.records.push_back(r);
        continue;
      }
      const uint32_t stretch = (r.time - 200) / 700;
      if (stretch != last_stretch) {
        const Bytes item = voipwriter::IndexItem(r.time, uint32_t(file.size()));
        items.insert(items.end(), item.begin(), item.end());
        last_stretch = stretch;
      }
      file.insert(file.end(), r.bytes.begin(), r.bytes.end());
    }
  }
  out.AddDataFile(1000, file);
  // The index record gains the items after its own (the key entry).
  for (qvxpfw::RecordedChannel& c : out.channels()) {
    for (qvxpfw::RecordedRecord& r : c.records) {
      if (c.id != 20 || r.kind != kIndex) continue;
      CPSESendInitPDU init;
      if (QVXPduFromBytes(init, r.bytes.data(), r.bytes.size()) != 1) continue;
      Bytes data(init.GetData(), init.GetData() + init.GetDataLen());
      data.insert(data.end(), items.begin(), items.end());
      init.Set(init.GetSessionId(), init.GetFileId(), true, data);
      r.bytes = QVXPduToBytes(init);
    }
  }
  return out;
}

class SampleAudioSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sample_sweep_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    platform::audio::SetProcessWavOutput({});
    platform::RunLoop::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }

  // Plays the recording headless to kEndMs; the RMS of the WAV output's
  // first channel, or -1 when no WAV came out.
  double Play(qvxpfw::Recording recording) {
    platform::RunLoop::ResetForTesting();
    platform::ManualClock clock;
    clock.Set(1700000000s);
    platform::RunLoop::Current().SetClock(&clock);
    const std::string wav_path = dir_ + "/sweep.wav";
    std::filesystem::remove(wav_path);
    platform::audio::SetProcessWavOutput({wav_path, ""});
    qvxpfw::Player::Config config;
    config.bundle_folder = getenv("QVX_APP_DIR");
    config.headless = true;
    config.step_clock = &clock;
    config.snapshot_times_ms = {kEndMs + 60000};  // not reached
    config.output_folder = dir_;
    std::string error;
    {
      auto player = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
      EXPECT_TRUE(player) << error;
      if (!player) return -1;
      player->Play();
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kEndMs));
    }
    platform::audio::SetProcessWavOutput({});
    platform::RunLoop::ResetForTesting();
    const std::string bytes = ReadAll(wav_path);
    platform::audio::WavData wav;
    if (!platform::audio::ParseWav(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), wav))
      return -1;
    double e = 0;
    size_t n = 0;
    const size_t channels = std::max<size_t>(wav.format.channels, 1);
    for (size_t i = 0; i < wav.samples.size(); i += channels, ++n) e += double(wav.samples[i]) * wav.samples[i];
    return n ? std::sqrt(e / double(n)) : 0;
  }

  std::string dir_;
};

TEST_F(SampleAudioSweepTest, CutAndCorruptedRecordsPlayWithoutHarm) {
  const qvxpfw::Recording base = AudioStretches();
  ASSERT_EQ(base.channels().size(), 2u);
  const double clean = Play(base);
  std::printf("unharmed: RMS %.4f\n", clean);
  ASSERT_GT(clean, 0.005) << "the unharmed stretches are heard";

  struct Variant {
    const char* name;
    bool head_records;  // the records at time 0 too
    bool whole_record;  // the record's bytes; else the raw record's payload
    std::function<void(Bytes&, size_t)> change;  // bytes, record number
  };
  const auto cut = [](double f) {
    return [f](Bytes& b, size_t) { b.resize(size_t(double(b.size()) * f)); };
  };
  const auto flip = [](size_t seed) {
    return [seed](Bytes& b, size_t n) {
      if (!b.empty()) b[(seed * 7919 + n * 104729) % b.size()] ^= uint8_t(1u << (seed % 8));
    };
  };
  const Variant variants[] = {
      {"payloads cut to nothing", false, false, cut(0)},
      {"payloads cut to a quarter", false, false, cut(0.25)},
      {"payloads cut to a half", false, false, cut(0.5)},
      {"payloads one byte short", false, false, [](Bytes& b, size_t) { if (!b.empty()) b.pop_back(); }},
      {"payloads one byte long", false, false, [](Bytes& b, size_t n) { b.push_back(uint8_t(n)); }},
      {"one bit flipped in each payload", false, false, flip(1)},
      {"another bit flipped in each payload", false, false, flip(5)},
      {"first byte of each payload changed", false, false, [](Bytes& b, size_t n) { if (!b.empty()) b[0] ^= uint8_t(n | 1); }},
      {"head payloads cut to a half", true, false, cut(0.5)},
      {"head payloads flipped", true, false, flip(3)},
      {"records cut to a half", true, true, cut(0.5)},
      {"records one byte short", true, true, [](Bytes& b, size_t) { if (!b.empty()) b.pop_back(); }},
      {"records flipped", true, true, flip(2)},
      {"records' size fields flipped", true, true, [](Bytes& b, size_t) { for (size_t i = 0; i < std::min<size_t>(b.size(), 8); ++i) b[i] ^= 0xff; }},
  };
  size_t n = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    qvxpfw::Recording r = base;
    for (qvxpfw::RecordedChannel& c : r.channels()) {
      for (qvxpfw::RecordedRecord& rec : c.records) {
        if (rec.time == 0 && !v.head_records) continue;
        const size_t number = n++;
        if (v.whole_record) {
          v.change(rec.bytes, number);
        } else {
          ChangePayload(rec, [&](Bytes& b) { v.change(b, number); });
        }
      }
    }
    const double rms = Play(std::move(r));
    std::printf("%s: RMS %.4f\n", v.name, rms);
    EXPECT_GE(rms, 0.0) << "no WAV output";
  }

  // The voice records in a data file: the file cut short (the host then
  // refuses the ranges that cut a record), and whole records in it whose
  // payloads are cut or corrupted (the host hands those on).
  const qvxpfw::Recording filed = InDataFile(base);
  const double from_file = Play(filed);
  std::printf("from the data file: RMS %.4f\n", from_file);
  EXPECT_GT(from_file, 0.005) << "the voices are heard from the data file";
  for (int quarters = 1; quarters < 4; ++quarters) {
    SCOPED_TRACE("data file cut to " + std::to_string(quarters) + " quarters");
    qvxpfw::Recording r;
    for (const qvxpfw::RecordedChannel& c : filed.channels()) r.AddChannel(c.id, c.bundle).records = c.records;
    Bytes file = filed.FindDataFile(1000)->bytes;
    file.resize(72 + (file.size() - 72) * size_t(quarters) / 4);
    r.AddDataFile(1000, file);
    EXPECT_GE(Play(std::move(r)), 0.0) << "no WAV output";
  }
  for (size_t k = 0; k < std::size(variants); ++k) {
    const Variant& v = variants[k];
    if (v.whole_record || v.head_records) continue;  // the file's records must stay whole
    SCOPED_TRACE(std::string("in the data file: ") + v.name);
    qvxpfw::Recording r = base;
    for (qvxpfw::RecordedChannel& c : r.channels()) {
      for (qvxpfw::RecordedRecord& rec : c.records) {
        if (c.id != 20 || rec.time == 0) continue;
        const size_t number = n++;
        ChangePayload(rec, [&](Bytes& b) { v.change(b, number); });
      }
    }
    const double rms = Play(InDataFile(r));
    std::printf("in the data file, %s: RMS %.4f\n", v.name, rms);
    EXPECT_GE(rms, 0.0) << "no WAV output";
  }
}

}  // namespace
