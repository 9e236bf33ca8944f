// The sample's document channel cut short and corrupted: its index
// records (the whole record, or the index record inside it), its cache
// index and the data file of its cached blocks, each played headless with
// the chat beside it, through jumps back and forth. Every variant plays to
// its end with no crash and no sanitizer report; the document channel
// either plays or fails with one of its messages, shown in its own view,
// and the chat plays on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The same number is also the session id of the channel's index blocks, which the test below
// compares as a plain 6.
constexpr uint32_t kDocument = 6;
constexpr uint32_t kChat = 1;
// Blocks of this session sit in the document channel too but carry the cache index, so the session
// id alone tells them from index records.
constexpr uint32_t kCacheSession = 99;
constexpr uint32_t kEndMs = 262000;

// The sample's document channel with its data file, and its chat.
qvxpfw::Recording DocumentAndChat() {
  // Starting from an empty recording keeps the sample's other channels, and the data files only
  // they name, out of the many plays below.
  qvxpfw::Recording sample, out;
  std::string error;
  EXPECT_TRUE(sample.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  // The data files these channels' index blocks name (the share has its own).
  std::set<uint32_t> named;
  for (const qvxpfw::RecordedChannel& c : sample.channels()) {
    if (c.id != kDocument && c.id != kChat) continue;
    out.AddChannel(c.id, c.bundle).records = c.records;
    for (const qvxpfw::RecordedRecord& r : c.records) {
      CPSESendInitPDU block;
      // A record names a file only if it is an init block that parses (result 1). The set keeps an
      // id once however many blocks repeat it, so no file is added twice.
      if (r.kind == QVX_PSE_SEND_CC_INIT_DATA && QVXPduFromBytes(block, r.bytes.data(), r.bytes.size()) == 1)
        named.insert(block.GetFileId());
    }
  }
  for (const qvxpfw::DataFile& f : sample.data_files())
    if (named.count(f.id)) out.AddDataFile(f.id, f.bytes);
  return out;
}

// The session id of an index block, or -1 when the record is none.
int64_t SessionOf(const qvxpfw::RecordedRecord& r) {
  CPSESendInitPDU block;
  // The kind is tested first, so sync records are not parsed as blocks. The signed 64-bit result
  // keeps -1 apart from any 32-bit id.
  if (r.kind != QVX_PSE_SEND_CC_INIT_DATA || QVXPduFromBytes(block, r.bytes.data(), r.bytes.size()) != 1) return -1;
  return block.GetSessionId();
}

// The index block's data changed by f, the block written again.
void ChangeBlockData(qvxpfw::RecordedRecord& r, const std::function<void(Bytes&)>& f) {
  CPSESendInitPDU block;
  // A record that does not parse as a block stays as it was, and f is not called.
  if (QVXPduFromBytes(block, r.bytes.data(), r.bytes.size()) != 1) return;
  Bytes data(block.GetData(), block.GetData() + block.GetDataLen());
  f(data);
  // Session, file id and end flag go back unchanged, so the outer block still reads and the damage
  // reaches whatever parses the data inside it.
  block.Set(block.GetSessionId(), block.GetFileId(), block.IsEnd(), data);
  r.bytes = QVXPduToBytes(block);
}

// Walks the view tree with its own stack and joins the text of the labels that are not hidden,
// with no separator and the last subview first. An empty result means no such label has text.
std::string ShownText(platform::ui::View* root) {
  std::string found;
  std::vector<platform::ui::View*> open = {root};
  while (!open.empty()) {
    platform::ui::View* v = open.back();
    open.pop_back();
    if (auto* label = dynamic_cast<platform::ui::TextField*>(v); label != nullptr && !label->IsHidden())
      found += label->StringValue();
    for (platform::ui::View* sub : v->subviews()) open.push_back(sub);
  }
  return found;
}

// The defaults describe a play that never started: if the player cannot be created, reached_end
// stays false and the caller's check fails as well.
struct Outcome {
  bool reached_end = false;
  std::string failure;  // the document channel's, "" when it played
  std::string shown;    // what its own view says
  std::string chat_failure;
};

class SampleDocumentSweepTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::RunLoop::ResetForTesting(); }

  // Plays to the end with a jump forward and one back on the way.
  static Outcome Play(qvxpfw::Recording recording) {
    // One test calls this many times, so timers or tasks left by the previous variant must go
    // before the new clock is set.
    platform::RunLoop::ResetForTesting();
    platform::ManualClock clock;
    platform::RunLoop::Current().SetClock(&clock);
    qvxpfw::Player::Config config;
    config.bundle_folder = getenv("QVX_APP_DIR");
    // The player and the run loop share one clock, so RunFor advances play time without waiting in
    // real time.
    config.step_clock = &clock;
    config.window_size = {800, 500};
    std::string error;
    Outcome o;
    {
      auto player = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
      EXPECT_TRUE(player) << error;
      if (!player) return o;
      player->Play();
      auto run = [](std::chrono::milliseconds d) { platform::RunLoop::Current().RunFor(d); };
      // Play time runs from 0 to 95 s, jumps to 210 and runs to 212, goes back to 140 and runs to
      // 142, then jumps to 150 and runs the remaining 112 s to 262 s.
      run(95000ms);
      player->Jump(210000);
      run(2000ms);
      player->Jump(140000);
      run(2000ms);
      player->Jump(150000);
      run(std::chrono::milliseconds(kEndMs - 150000));
      // A second of slack: 261000 ms or later counts as the end.
      o.reached_end = player->PlayTime() >= kEndMs - 1000;
      for (const auto& c : player->Channels()) {
        if (c.id == kDocument) o.failure = c.failure;
        if (c.id == kChat) o.chat_failure = c.failure;
      }
      // Views are numbered by position, not by channel id, so the document's is found by its
      // title; a null view ends the list. This must happen while the player still lives.
      for (size_t i = 0; player->player_window().channel_view(i) != nullptr; ++i) {
        if (player->player_window().channel_title(i) == "Document")
          o.shown = ShownText(player->player_window().channel_view(i));
      }
    }
    // The loop holds a pointer to the local clock, so it is reset before the clock goes out of
    // scope, and after the block above has destroyed the player.
    platform::RunLoop::ResetForTesting();
    return o;
  }
};

TEST_F(SampleDocumentSweepTest, CutAndCorruptedDocumentDataPlaysOrSaysWhy) {
  const qvxpfw::Recording base = DocumentAndChat();
  ASSERT_EQ(base.channels().size(), 2u);
  ASSERT_EQ(base.data_files().size(), 1u);
  size_t index_records = 0;
  for (const qvxpfw::RecordedChannel& c : base.channels()) {
    for (const qvxpfw::RecordedRecord& r : c.records) index_records += SessionOf(r) == 6 ? 1 : 0;
  }
  // Without enough index records the variants that change them would pass while damaging next to
  // nothing.
  ASSERT_GT(index_records, 20u);

  // The undamaged recording goes first: if it failed or showed a message, the variants' results
  // would mean nothing.
  const Outcome clean = Play(base);
  EXPECT_TRUE(clean.reached_end);
  EXPECT_EQ(clean.failure, "") << "the unharmed channel plays";
  EXPECT_EQ(clean.shown, "");

  // Matched as whole strings, so a reworded or new failure message has to be entered here too.
  const std::set<std::string> failures = {"its recorded data is cut short",
                                          "a block of its document is missing from the recording",
                                          "its stored document does not load",
                                          "a record of its index (1001) does not read"};
  // The length is rounded down: 10 bytes cut by 0.25 leave 2, and a factor of 0 leaves none.
  const auto cut = [](double f) { return [f](Bytes& b, size_t) { b.resize(size_t(double(b.size()) * f)); }; };
  // Flips one bit, at a place that moves with the record number yet repeats on every run. Seed 2
  // flips bit 2; in 100 bytes that is byte 38 for record 0 and byte 67 for record 1. The empty
  // check also prevents a modulo by zero.
  const auto flip = [](size_t seed) {
    return [seed](Bytes& b, size_t n) {
      if (!b.empty()) b[(seed * 7919 + n * 104729) % b.size()] ^= uint8_t(1u << (seed % 8));
    };
  };
  // kIndexRecords damages the whole record, block header included; kIndexPayloads and kCacheIndex
  // change only the data inside a block that still parses.
  enum class Where { kIndexRecords, kIndexPayloads, kCacheIndex, kDataFile };
  struct Variant {
    const char* name;
    Where where;
    std::function<void(Bytes&, size_t)> change;  // bytes, record number
  };
  // The cache index changes work in steps of 16 bytes: one drops the last 16, another alters bytes
  // 5, 21, 37 and so on. The scattered data file flips hit bytes 17, 1014, 2011 and onwards.
  const Variant variants[] = {
      {"index records cut to a half", Where::kIndexRecords, cut(0.5)},
      {"index records one byte short", Where::kIndexRecords, [](Bytes& b, size_t) { if (!b.empty()) b.pop_back(); }},
      {"index records flipped", Where::kIndexRecords, flip(2)},
      {"index records' size fields flipped", Where::kIndexRecords,
       [](Bytes& b, size_t) { for (size_t i = 0; i < std::min<size_t>(b.size(), 8); ++i) b[i] ^= 0xff; }},
      {"index payloads cut to nothing", Where::kIndexPayloads, cut(0)},
      {"index payloads cut to a quarter", Where::kIndexPayloads, cut(0.25)},
      {"index payloads cut to a half", Where::kIndexPayloads, cut(0.5)},
      {"index payloads one byte long", Where::kIndexPayloads, [](Bytes& b, size_t n) { b.push_back(uint8_t(n)); }},
      {"one bit flipped in each index payload", Where::kIndexPayloads, flip(1)},
      {"another bit flipped in each index payload", Where::kIndexPayloads, flip(5)},
      {"index payloads' size words changed", Where::kIndexPayloads,
       [](Bytes& b, size_t n) { if (b.size() > 4) b[4 + n % 4] ^= 0x5a; }},
      {"cache index cut to a half", Where::kCacheIndex, cut(0.5)},
      {"cache index one entry short", Where::kCacheIndex, [](Bytes& b, size_t) { b.resize(b.size() >= 16 ? b.size() - 16 : 0); }},
      {"cache index flipped", Where::kCacheIndex, flip(3)},
      {"cache index offsets changed", Where::kCacheIndex,
       [](Bytes& b, size_t) { for (size_t i = 4; i + 4 <= b.size(); i += 16) b[i + 1] ^= 0x11; }},
      {"data file cut to a quarter", Where::kDataFile, cut(0.25)},
      {"data file cut to a half", Where::kDataFile, cut(0.5)},
      {"data file cut to three quarters", Where::kDataFile, cut(0.75)},
      {"data file one byte short", Where::kDataFile, [](Bytes& b, size_t) { if (!b.empty()) b.pop_back(); }},
      {"data file flipped here and there", Where::kDataFile,
       [](Bytes& b, size_t) { for (size_t i = 17; i < b.size(); i += 997) b[i] ^= 0x40; }},
      {"data file's record heads flipped", Where::kDataFile,
       [](Bytes& b, size_t) { for (size_t i = 0; i < std::min<size_t>(b.size(), 64); ++i) b[i] ^= 0xff; }},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    qvxpfw::Recording r;
    for (const qvxpfw::RecordedChannel& c : base.channels()) {
      qvxpfw::RecordedChannel& to = r.AddChannel(c.id, c.bundle);
      // Counts the changed records only, since it advances just where a change is applied, and
      // starts again at 0 for each channel.
      size_t n = 0;
      // Taken by value, so the damage stays in this variant and base serves the next one intact.
      for (qvxpfw::RecordedRecord rec : c.records) {
        // Read before any change, because a damaged record may no longer give its session. Chat
        // records get -1 and so pass through untouched.
        const int64_t session = c.id == kDocument ? SessionOf(rec) : -1;
        if (session == 6 && v.where == Where::kIndexRecords) v.change(rec.bytes, n++);
        if (session == 6 && v.where == Where::kIndexPayloads) ChangeBlockData(rec, [&](Bytes& b) { v.change(b, n++); });
        if (session == kCacheSession && v.where == Where::kCacheIndex)
          ChangeBlockData(rec, [&](Bytes& b) { v.change(b, n++); });
        to.records.push_back(std::move(rec));
      }
    }
    for (const qvxpfw::DataFile& f : base.data_files()) {
      Bytes bytes = f.bytes;
      if (v.where == Where::kDataFile) v.change(bytes, 0);
      r.AddDataFile(f.id, bytes);
    }
    const Outcome o = Play(std::move(r));
    // No variant has a fixed expected outcome, so the log records whether it played or which
    // message it gave.
    std::printf("%s: %s\n", v.name, o.failure.empty() ? "plays" : o.failure.c_str());
    EXPECT_TRUE(o.reached_end);
    // Required whatever became of the document: damage in one channel must not stop the other.
    EXPECT_EQ(o.chat_failure, "");
    if (o.failure.empty()) {
      EXPECT_EQ(o.shown, "");
    } else {
      // A failed channel must give a listed reason, and its view's text must begin with the fixed
      // sentence; rfind from position 0 tests the prefix only.
      EXPECT_EQ(failures.count(o.failure), 1u) << o.failure;
      EXPECT_EQ(o.shown.rfind("The shared document cannot be shown: ", 0), 0u) << o.shown;
    }
  }
}

}  // namespace
