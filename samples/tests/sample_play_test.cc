// The sample meeting played in-process through the host with jumps back and
// forth: at every stop each channel view shows exactly the items its script
// has put there by then.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/player_window.h"
#include "outside/qvxpfw/plugin_policy.h"
#include "outside/qvxpfw/recording.h"
#include "outside/qvxpfw/stored_records.h"
#include "platform/audio/audio_device.h"
#include "platform/base/paths.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/child_process.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "player/channels/p_list/qvx_user_list.h"
#include "samples/tests/script_text.h"
#include "samples/tests/share_layout.h"
#include "samples/tests/video_shots.h"
#include "samples/tests/window_shots.h"
#include "tools/mkclip/clip_writer.h"
#include "tools/qvxcams/camera_sample.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxrec/rec_script.h"
#include "tools/qvxrec/record_builders.h"
#include "tools/qvxshare/share_scene.h"
#include "tools/qvxstream/stream_records.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kForever = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kChannelLagMs = 500;
constexpr uint32_t kDocumentChannel = 6;

// One thing a channel view shows from `from` until before `until`.
struct Item {
  uint32_t channel;
  uint32_t from;
  uint32_t until;
  std::string text;
};

using sampletest::ReadAll;
using sampletest::ValueOf;

// Each channel's view: the window lays them out in the script's order.
std::map<uint32_t, size_t> ViewOfChannel(const std::string& script) {
  std::map<uint32_t, size_t> views;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    uint32_t id = 0;
    if (words >> word && word == "channel" && words >> id) views.emplace(id, views.size());
  }
  return views;
}

// What the script says each view shows, read from the script itself.
std::vector<Item> ExpectedItems(const std::string& script) {
  std::vector<Item> items;
  std::map<std::string, size_t> present;  // participant list rows by node
  std::map<std::string, bool> note_lines;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string at, word;
    uint32_t ms = 0, channel = 0;
    if (!(words >> at) || at != "at" || !(words >> ms >> channel >> word)) continue;
    if (word == "chat_private" || word == "qa_question" || word == "qa_answer") {
      items.push_back({channel, ms, kForever, ValueOf(line, "text")});
    } else if (word == "ftfile") {
      const std::string src = ValueOf(line, "src");
      items.push_back({channel, ms, kForever, src.substr(src.rfind('\\') + 1)});
    } else if (word == "note") {
      // Each note is the whole text so far: a line shows from its first note.
      std::string text = ValueOf(line, "text");
      for (size_t pos = 0;;) {
        const size_t nl = text.find("\\n", pos);
        const std::string piece = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!note_lines[piece]) items.push_back({channel, ms, kForever, piece});
        note_lines[piece] = true;
        if (nl == std::string::npos) break;
        pos = nl + 2;
      }
    } else if (word == "poll_result") {
      const std::string q = ValueOf(line, "q");
      items.push_back({channel, ms, kForever, q.substr(q.find(':') + 1)});
    } else if (word == "attendance" && channel == 2) {
      for (std::string w; words >> w;) {
        if (w.rfind("join=", 0) == 0) {
          const std::string node = w.substr(5, w.find(':') - 5);
          present[node] = items.size();
          items.push_back({channel, ms, kForever, w.substr(w.rfind(':') + 1)});
        } else if (w.rfind("leave=", 0) == 0) {
          items[present.at(w.substr(6, w.find(':') - 6))].until = ms;
        }
      }
    }
  }
  return items;
}

void Collect(platform::ui::View* v, std::string& texts) {
  if (auto* t = dynamic_cast<platform::ui::StyledTextView*>(v)) texts += t->storage().Utf8() + "\n";
  if (auto* table = dynamic_cast<platform::ui::TableView*>(v)) {
    // A list row's item id is its row object.
    for (size_t r = 0; r < table->ItemCount(); ++r) {
      texts += reinterpret_cast<const STableUserItem*>(table->ItemAtRow(r))->name + "\n";
    }
  }
  for (platform::ui::View* s : v->subviews()) Collect(s, texts);
}

// The media page's turn, the movie's frame length and where its picture
// lies on the page (twips of a 14400-twip-wide page, from the deck).
constexpr uint32_t kMediaPageMs = 282000;
constexpr int64_t kMovieFrameMs = 40;
constexpr double kMovieCentreTwips = 1000 + 8000 / 2;
constexpr double kMovieHeightTwips = 4500;

// Where the presenter's movie stands at t, from the script's media lines:
// play (from at= when given), pause (where it stands), seek (at=).
int64_t MovieTimeAt(const std::string& script, uint32_t object, uint32_t t) {
  int64_t pos = 0;
  uint32_t since = 0;
  bool playing = false;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string at, word;
    uint32_t ms = 0, channel = 0;
    if (!(words >> at) || at != "at" || !(words >> ms >> channel >> word) || word != "doc_media") continue;
    if (ms > t || ValueOf(line, "object") != std::to_string(object)) continue;
    if (playing) pos += ms - since;
    since = ms;
    const std::string scene = ValueOf(line, "scene"), where = ValueOf(line, "at");
    if (!where.empty()) pos = std::stoll(where);
    if (scene == "play") playing = true;
    if (scene == "pause" || scene == "stop") playing = false;
    if (scene == "stop") pos = 0;
  }
  return playing ? pos + (t - since) : pos;
}

// The frame number the movie's colour code shows in a shot of the
// document panel: a quarter down the picture, below the page's white,
// in its middle.
int MovieFrameShown(const platform::gfx::Image& panel) {
  const double scale = panel.width() / 14400.0;
  const int x = static_cast<int>(kMovieCentreTwips * scale);
  int y = 20;  // below the panel's title
  auto white = [&](int row) {
    const auto p = panel.PixelAt(x, row);
    return p.r > 240 && p.g > 240 && p.b > 240;
  };
  while (y < panel.height() && white(y)) ++y;
  y += static_cast<int>(kMovieHeightTwips * scale / 4);
  if (y >= panel.height()) return -1;
  const auto p = panel.PixelAt(x, y);
  return mkclip::FrameFromColour(p.r, p.g, p.b);
}

class SamplePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    const char* app = getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    app_ = app;
    platform::paths::SetApplicationFolderForTesting(app_);
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    // The movie objects' clocks are the process clock: they play on the
    // same steps as the loop.
    platform::SetProcessClock(&clock_);
  }
  void TearDown() override {
    player_.reset();
    platform::audio::SetProcessWavOutput({});
    if (!sound_dir_.empty()) std::filesystem::remove_all(sound_dir_);
    platform::ResetProcessClockForTesting();
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
  }

  // The sample's player, made from its script; the clock is the test's.
  void CreateSample(qvxpfw::Player::Config config) {
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(ReadAll(QVX_SAMPLE_SCRIPT), qvxrec::RecordBuilderTable::Default(),
                                       recording, &error, QVX_SAMPLE_DOCUMENTS))
        << error;
    config.bundle_folder = app_;
    player_ = qvxpfw::Player::Create(std::move(recording), config, &error);
    ASSERT_TRUE(player_) << error;
  }
  // Plays the recording as built (voices, shared screen and all) in a
  // window that runs until stopped.
  void PlayRecording(qvxpfw::Player::Config config) {
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
    config.bundle_folder = app_;
    config.headless = false;
    player_ = qvxpfw::Player::Create(std::move(recording), config, &error);
    ASSERT_TRUE(player_) << error;
    player_->Play();
  }
  // The same with the plug-ins' threads stepped on the test's clock and the
  // sound played into a WAV file on it instead of the sound device: the
  // voices, the sync controller and the cameras all follow the one play
  // time, however slowly the machine runs them.
  // The WAV output may report a latency, as a sound server's stream does.
  void PlayRecordingStepped(uint32_t reported_latency_us = 0) {
    ASSERT_NO_FATAL_FAILURE(SoundToWav(reported_latency_us));
    qvxpfw::Player::Config config;
    config.step_clock = &clock_;
    PlayRecording(std::move(config));
  }
  // The sample's script with more lines played with it, in a window, stepped
  // as above; the play starts at from.
  void PlayScriptStepped(const std::string& extra, uint32_t from) {
    ASSERT_NO_FATAL_FAILURE(SoundToWav(0));
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(ReadAll(QVX_SAMPLE_SCRIPT) + extra, qvxrec::RecordBuilderTable::Default(),
                                       recording, &error, QVX_SAMPLE_DOCUMENTS))
        << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = app_;
    config.headless = false;
    config.step_clock = &clock_;
    player_ = qvxpfw::Player::Create(std::move(recording), config, &error);
    ASSERT_TRUE(player_) << error;
    player_->Play(from);
  }
  void SoundToWav(uint32_t reported_latency_us) {
    if (sound_dir_.empty()) {
      std::string dir = (std::filesystem::temp_directory_path() / "sample_play_XXXXXX").string();
      ASSERT_NE(mkdtemp(dir.data()), nullptr);
      sound_dir_ = dir;
    }
    platform::audio::WavBackendOptions wav;
    wav.output_path = sound_dir_ + "/meeting.wav";
    wav.reported_latency_us = reported_latency_us;
    platform::audio::SetProcessWavOutput(wav);
  }
  // Runs the stepped play on to t.
  void RunTo(uint32_t t) {
    if (player_->PlayTime() < t) platform::RunLoop::Current().RunFor(std::chrono::milliseconds(t - player_->PlayTime()));
  }
  // The streamed movie's picture, played on to 1.5 s into it: the part of
  // the document view that changes while the stream plays.
  void FindStreamBox(platform::gfx::Rect& box) {
    size_t doc = 0;
    while (player_->player_window().channel_view(doc) != nullptr &&
           player_->player_window().channel_title(doc) != "Document")
      ++doc;
    ASSERT_NE(player_->player_window().channel_view(doc), nullptr);
    const platform::gfx::Rect view = sampletest::InWindow(player_->player_window().channel_view(doc));
    RunTo(QVX_SAMPLE_STREAM_START + 900);
    const platform::gfx::Image a = player_->window().Snapshot();
    RunTo(QVX_SAMPLE_STREAM_START + 1500);
    box = sampletest::ChangedBox(a, player_->window().Snapshot(), view);
    ASSERT_GT(box.size.width - 1, 20) << "the stream's picture does not change in the document view";
    ASSERT_GT(box.size.height - 1, 20) << "the stream's picture does not change in the document view";
  }
  static std::pair<int, int> Middle(const platform::gfx::Rect& box) {
    return {int(box.origin.x) + (int(box.size.width) - 1) / 2, int(box.origin.y) + (int(box.size.height) - 1) / 2};
  }
  // Plays the sample in a window that runs until stopped.
  void PlaySample(qvxpfw::Player::Config config) {
    config.headless = false;
    CreateSample(config);
    if (player_) player_->Play();
  }

  // The text each channel view shows, in channel order.
  std::vector<std::string> ViewTexts() {
    std::vector<std::string> out;
    for (size_t i = 0; platform::ui::View* view = player_->player_window().channel_view(i); ++i) {
      std::string texts;
      Collect(view, texts);
      out.push_back(texts);
    }
    return out;
  }

  void ExpectShownAt(uint32_t t, const std::vector<Item>& items, uint32_t lag_ms = kChannelLagMs) {
    const std::vector<std::string> texts = ViewTexts();
    ASSERT_EQ(texts.size(), 7u);  // the document and the six text channels
    const std::map<uint32_t, size_t> views = ViewOfChannel(ReadAll(QVX_SAMPLE_SCRIPT));
    for (const Item& item : items) {
      // A channel shows a record on its own timer, a little after its
      // delivery: what changed in that last moment is not checked.
      if ((item.from <= t && uint64_t{t} < uint64_t{item.from} + lag_ms) ||
          (item.until <= t && uint64_t{t} < uint64_t{item.until} + lag_ms)) {
        continue;
      }
      const bool due = item.from <= t && t < item.until;
      const std::string& view = texts.at(views.at(item.channel));
      const bool shown = view.find(item.text) != std::string::npos;
      EXPECT_EQ(shown, due) << "channel " << item.channel << " at " << t << " ms: \"" << item.text
                            << "\"\nview: " << view;
    }
  }

  platform::ManualClock clock_;
  std::string app_;
  std::string sound_dir_;  // PlayRecordingStepped's WAV file
  std::unique_ptr<qvxpfw::Player> player_;
};

TEST_F(SamplePlayTest, EveryChannelFollowsTheScriptThroughJumps) {
  const std::string script = ReadAll(QVX_SAMPLE_SCRIPT);
  const std::vector<Item> items = ExpectedItems(script);
  // Something for every channel, and the participant who leaves.
  const std::map<uint32_t, size_t> views = ViewOfChannel(script);
  ASSERT_EQ(views.size(), 7u);
  for (const auto& [ch, view] : views) {
    if (ch == kDocumentChannel) continue;  // pages, no text
    bool any = false;
    for (const Item& i : items) any = any || i.channel == ch;
    EXPECT_TRUE(any) << "channel " << ch;
  }

  qvxpfw::Player::Config config;
  config.window_size = {1200, 600};
  PlaySample(config);
  ASSERT_TRUE(player_);

  // Forward in play, then jumps back and forth, each followed by a little
  // play so that the channels' own timers run.
  platform::RunLoop::Current().RunFor(130500ms);
  ExpectShownAt(player_->PlayTime(), items);
  for (uint32_t to : {30000u, 245000u, 52000u, 0u, 160500u, 299000u, 21000u, 300000u, 110000u}) {
    SCOPED_TRACE("jump to " + std::to_string(to));
    player_->Jump(to);
    platform::RunLoop::Current().RunFor(1000ms);
    ExpectShownAt(player_->PlayTime(), items);
  }
}

// Paused, a jump shows every channel at its time as soon as it returns,
// forwards and back, with no time update after it; and so it stays while
// the channels' own timers run.
TEST_F(SamplePlayTest, APausedJumpShowsEveryChannelAtOnceAndItStays) {
  const std::vector<Item> items = ExpectedItems(ReadAll(QVX_SAMPLE_SCRIPT));
  qvxpfw::Player::Config config;
  config.window_size = {1200, 600};
  PlaySample(config);
  ASSERT_TRUE(player_);
  platform::RunLoop::Current().RunFor(40500ms);
  player_->Pause();
  for (uint32_t to : {160500u, 52000u, 299000u, 21000u, 245000u, 110000u}) {
    SCOPED_TRACE("jump to " + std::to_string(to));
    player_->Jump(to);
    ExpectShownAt(to, items, 0);
    platform::RunLoop::Current().RunFor(2000ms);
    ExpectShownAt(to, items, 0);
  }
}

// Headless, a snapshot shows every record stamped at or before its time,
// those stamped right at it too (the chat line of 90 s at 90 s).
TEST_F(SamplePlayTest, AHeadlessSnapshotShowsWhatIsStampedAtItsTime) {
  const std::string script = ReadAll(QVX_SAMPLE_SCRIPT);
  const std::vector<Item> items = ExpectedItems(script);
  ASSERT_TRUE(std::any_of(items.begin(), items.end(), [](const Item& i) { return i.from == 90000; }));
  char tmpl[] = "/tmp/qvx-sample-snapshot-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  qvxpfw::Player::Config config;
  config.window_size = {1200, 600};
  config.headless = true;
  config.snapshot_times_ms = {90000};
  config.until_ms = 90000;  // the views stay as the snapshot saw them
  config.output_folder = tmpl;
  CreateSample(config);
  ASSERT_TRUE(player_);
  // Right after the snapshot, before any timer of the channels runs again.
  bool finished = false;
  player_->on_finished = [&] {
    finished = true;
    ASSERT_EQ(player_->snapshots().size(), 1u);
    ExpectShownAt(90000, items, 0);
  };
  player_->Play();
  platform::RunLoop::Current().RunFor(100s);
  ASSERT_TRUE(finished);
  std::filesystem::remove_all(tmpl);
}

// Every channel's lines carry the meeting's own clock: the base time of its
// user record (1700000000 s, 22:13:20 UTC) plus the play time.
TEST_F(SamplePlayTest, FileTransferLinesShowTheMeetingsClock) {
  qvxpfw::Player::Config config;
  config.window_size = {1200, 600};
  ASSERT_NO_FATAL_FAILURE(PlaySample(config));
  platform::RunLoop::Current().RunFor(115000ms);
  const std::vector<std::string> texts = ViewTexts();
  ASSERT_EQ(texts.size(), 7u);
  // The file offer at 110 s, in the file transfer's view (after the
  // document's and the chat's).
  EXPECT_NE(texts[3].find("10:15:10 PM"), std::string::npos) << texts[3];
  EXPECT_EQ(texts[3].find("AM"), std::string::npos) << texts[3];
}

// At the window's default size every channel has its titled panel, and no
// list's column titles are cut off.
TEST_F(SamplePlayTest, TitledPanelsShowWholeColumnHeadersAt1280By800) {
  qvxpfw::Player::Config config;
  ASSERT_EQ(config.window_size, (platform::gfx::Size{1280, 800}));
  ASSERT_NO_FATAL_FAILURE(PlaySample(config));
  platform::RunLoop::Current().RunFor(260000ms);
  qvxpfw::PlayerWindow& w = player_->player_window();
  std::vector<std::string> titles;
  int tables = 0;
  for (size_t i = 0; w.channel_view(i) != nullptr; ++i) {
    titles.push_back(w.channel_title(i));
    std::vector<platform::ui::View*> stack = {w.channel_view(i)};
    const platform::gfx::Rect panel = w.channel_view(i)->ConvertRectToWindow(w.channel_view(i)->bounds());
    while (!stack.empty()) {
      platform::ui::View* v = stack.back();
      stack.pop_back();
      for (platform::ui::View* s : v->subviews()) stack.push_back(s);
      auto* table = dynamic_cast<platform::ui::TableView*>(v);
      if (table == nullptr) continue;
      ++tables;
      // Each column's title, in the header's bold face after a little
      // padding, ends inside both its column and the panel.
      platform::gfx::Font bold = table->font();
      bold.bold = true;
      double left = table->ConvertRectToWindow(table->bounds()).origin.x;
      for (const auto& c : table->columns()) {
        const double width = table->ColumnWidth(c.property);
        const double visible_right = std::min(left + width, panel.origin.x + panel.size.width);
        EXPECT_LE(left + 4 + platform::gfx::TextMeasurer::Current().Width(c.title, bold), visible_right)
            << "\"" << c.title << "\" in panel " << w.channel_title(i);
        left += width;
      }
    }
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Document", "Chat", "Participants", "Files", "Notes", "Questions", "Polls"}));
  EXPECT_GT(tables, 0);
}

}  // namespace

namespace {

// The document view after jumps (to the end, the start, into the meeting
// and back) draws what a straight play to the same time draws: on the
// pictures, the bulleted list part built and whole, the handout and the
// closing page.
TEST_F(SamplePlayTest, TheDocumentAfterJumpsEqualsAStraightPlay) {
  qvxpfw::Player::Config config;
  config.window_size = {1200, 700};
  // The document view's pixels after play to `to` (with jumps on the way
  // when asked) and a second of play.
  auto shot = [&](uint32_t to, bool jumps) {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    PlaySample(config);
    if (player_ == nullptr) return platform::gfx::Image();
    if (jumps) {
      platform::RunLoop::Current().RunFor(100000ms);
      for (uint32_t t : {299000u, 0u, 160000u, 30000u}) {
        player_->Jump(t);
        platform::RunLoop::Current().RunFor(500ms);
      }
      player_->Jump(to);
    } else {
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(to));
    }
    platform::RunLoop::Current().RunFor(1000ms);
    EXPECT_EQ(player_->PlayTime(), to + 1000);
    const platform::gfx::Image window = player_->window().Snapshot();
    platform::ui::View* panel = player_->player_window().channel_panel(0);
    EXPECT_EQ(player_->player_window().channel_title(0), "Document");
    const platform::gfx::Rect r = panel->ConvertRectToWindow(panel->bounds());
    platform::gfx::Image out(static_cast<int>(r.size.width), static_cast<int>(r.size.height));
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        out.SetPixel(x, y, window.PixelAt(x + static_cast<int>(r.origin.x), y + static_cast<int>(r.origin.y)));
    player_.reset();
    return out;
  };
  // The bulleted list before its first build step (the jumps have passed
  // it built), between its first and second steps, and whole.
  // On the media page: the movie playing from its start, paused, played on
  // and sought, with the sound clip playing.
  const std::string script = ReadAll(QVX_SAMPLE_SCRIPT);
  for (uint32_t to : {92000u, 126500u, 137000u, 150000u, 196000u, 285500u, 288000u, 290500u, 292500u, 298000u}) {
    SCOPED_TRACE("at " + std::to_string(to) + " ms");
    const platform::gfx::Image straight = shot(to, false);
    const platform::gfx::Image jumped = shot(to, true);
    ASSERT_EQ(straight.width(), jumped.width());
    ASSERT_EQ(straight.height(), jumped.height());
    // The movie is held to the presenter's frame in both plays; straight
    // play hands it its records on the ticks, so on a frame's edge the two
    // may show neighbouring frames (and the strip under the picture their
    // times). The rest is compared.
    int straight_frame = -1, jumped_frame = -1;
    if (to > kMediaPageMs) {
      straight_frame = MovieFrameShown(straight);
      jumped_frame = MovieFrameShown(jumped);
      const int64_t want = MovieTimeAt(script, 1, to + 1000) / kMovieFrameMs;
      EXPECT_LE(std::abs(straight_frame - want), 1) << "frame " << straight_frame << ", the presenter's is " << want;
      EXPECT_LE(std::abs(jumped_frame - want), 1) << "frame " << jumped_frame << ", the presenter's is " << want;
    }
    platform::gfx::Rect movie;
    if (straight_frame != jumped_frame) {
      int left = straight.width(), top = straight.height(), right = -1, bottom = -1;
      for (int y = 0; y < straight.height(); ++y)
        for (int x = 0; x < straight.width(); ++x) {
          const auto a = straight.PixelAt(x, y), b = jumped.PixelAt(x, y);
          if (mkclip::FrameFromColour(a.r, a.g, a.b) != straight_frame ||
              mkclip::FrameFromColour(b.r, b.g, b.b) != jumped_frame)
            continue;
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
      ASSERT_GE(right, left) << "no movie picture";
      movie = platform::gfx::Rect(left, top, right - left + 1, (bottom - top + 1) * 5 / 4);
    }
    int differ = 0;
    for (int y = 0; y < straight.height(); ++y)
      for (int x = 0; x < straight.width(); ++x) {
        if (movie.Contains(platform::gfx::Point(x, y))) continue;
        const auto a = straight.PixelAt(x, y), b = jumped.PixelAt(x, y);
        differ += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8;
      }
    EXPECT_LE(differ, straight.width() * straight.height() / 1000);
  }
}

// Home, and jumps back to before the document and the share start, from
// inside the share (where the share holds the main area) and from the
// slides, leave nothing of the later state: half a second and a second
// after, the main area shows what a straight play shows then (nothing
// white: no page, no screen has come yet).
TEST_F(SamplePlayTest, HomeAndJumpsBackLeaveNoRemnantOfALaterState) {
  qvxpfw::Player::Config config;
  config.window_size = {1280, 800};
  // The main area of the window.
  auto main_area = [&](const platform::gfx::Image& window) {
    const platform::gfx::Rect r = sampletest::InWindow(player_->player_window().main_area());
    platform::gfx::Image out(static_cast<int>(r.size.width), static_cast<int>(r.size.height));
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        out.SetPixel(x, y, window.PixelAt(x + static_cast<int>(r.origin.x), y + static_cast<int>(r.origin.y)));
    return out;
  };
  auto shot = [&](uint32_t from, uint32_t to) {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    PlayRecording(config);
    if (player_ == nullptr) return platform::gfx::Image();
    if (from > 0) {
      player_->Jump(from);
      platform::RunLoop::Current().RunFor(2000ms);
      // Home as the key gives it.
      player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Special(platform::ui::KeyEvent::Key::kHome));
    }
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(to));
    EXPECT_EQ(player_->PlayTime(), to);
    platform::gfx::Image out = main_area(player_->window().Snapshot());
    player_.reset();
    return out;
  };
  for (const uint32_t to : {500u, 1000u}) {
    const platform::gfx::Image straight = shot(0, to);
    ASSERT_GT(straight.width(), 0);
    for (const uint32_t from : {uint32_t(QVX_SAMPLE_SHARE_START_MS + 26000), 100000u}) {
      SCOPED_TRACE("at " + std::to_string(to) + " ms after Home from " + std::to_string(from) + " ms");
      const platform::gfx::Image home = shot(from, to);
      ASSERT_EQ(home.width(), straight.width());
      ASSERT_EQ(home.height(), straight.height());
      int differ = 0, white = 0, x0 = home.width(), y0 = home.height(), x1 = -1, y1 = -1;
      for (int y = 0; y < home.height(); ++y)
        for (int x = 0; x < home.width(); ++x) {
          const auto a = straight.PixelAt(x, y), b = home.PixelAt(x, y);
          white += b.r == 255 && b.g == 255 && b.b == 255;
          if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
          ++differ;
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
      EXPECT_EQ(differ, 0) << "within " << x0 << "," << y0 << " to " << x1 << "," << y1;
      EXPECT_EQ(white, 0);
    }
  }
}

// Headless, where only what is marked for drawing is drawn before a
// snapshot, the movie shows the frame of the presenter's movie time while
// it plays, after its pause and after the seek.
TEST_F(SamplePlayTest, HeadlessTheMovieShowsThePresentersFrame) {
  qvxpfw::Player::Config config;
  config.window_size = {1200, 700};
  const std::string script = ReadAll(QVX_SAMPLE_SCRIPT);
  for (uint32_t to : {286500u, 289000u, 293500u, 298500u}) {
    SCOPED_TRACE("at " + std::to_string(to) + " ms");
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    config.headless = true;
    CreateSample(config);
    if (player_ == nullptr) return;
    player_->Play();
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(to));
    ASSERT_EQ(player_->player_window().channel_title(0), "Document");
    platform::ui::View* panel = player_->player_window().channel_panel(0);
    const platform::gfx::Image window = player_->window().Snapshot();
    const platform::gfx::Rect r = panel->ConvertRectToWindow(panel->bounds());
    platform::gfx::Image out(static_cast<int>(r.size.width), static_cast<int>(r.size.height));
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        out.SetPixel(x, y, window.PixelAt(x + static_cast<int>(r.origin.x), y + static_cast<int>(r.origin.y)));
    player_.reset();
    const int frame = MovieFrameShown(out);
    const int64_t want = MovieTimeAt(script, 1, to) / kMovieFrameMs;
    EXPECT_LE(std::abs(frame - want), 1) << "frame " << frame << ", the presenter's is " << want;
  }
}

// The shared screen after a jump into the share (from before it, after
// plays through the slides and the share's start) shows what a straight
// play to the same time shows: the jump clears the screen, and the channel
// fetches the key frame before the jump time, the records it lists and
// those after it through the session's index, up to the jump time even
// when it comes back from later in the share.
TEST_F(SamplePlayTest, TheSharedScreenAfterAJumpEqualsAStraightPlay) {
  qvxpfw::Player::Config config;
  config.window_size = {1600, 800};
  auto shot = [&](uint32_t to, bool jumps) {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    PlayRecording(config);
    if (player_ == nullptr) return platform::gfx::Image();
    if (jumps) {
      platform::RunLoop::Current().RunFor(100000ms);
      // The last one lands past the time asked for: the channel knows the
      // whole index by then, and must fetch only up to the jump time.
      for (uint32_t t : {uint32_t(QVX_SAMPLE_SHARE_START_MS + 2000), 0u, 200000u,
                         uint32_t(QVX_SAMPLE_SHARE_START_MS + 55000)}) {
        player_->Jump(t);
        platform::RunLoop::Current().RunFor(500ms);
      }
      player_->Jump(to);
    } else {
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(to));
    }
    platform::RunLoop::Current().RunFor(1000ms);
    EXPECT_EQ(player_->PlayTime(), to + 1000);
    size_t share = 0;
    while (player_->player_window().channel_panel(share) != nullptr &&
           player_->player_window().channel_title(share) != "Shared screen")
      ++share;
    platform::ui::View* panel = player_->player_window().channel_panel(share);
    EXPECT_NE(panel, nullptr);
    if (panel == nullptr || panel->IsHidden()) {
      player_.reset();
      return platform::gfx::Image();
    }
    const platform::gfx::Image window = player_->window().Snapshot();
    const platform::gfx::Rect r = panel->ConvertRectToWindow(panel->bounds());
    platform::gfx::Image out(static_cast<int>(r.size.width), static_cast<int>(r.size.height));
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        out.SetPixel(x, y, window.PixelAt(x + static_cast<int>(r.origin.x), y + static_cast<int>(r.origin.y)));
    player_.reset();
    return out;
  };
  // After the tiles, after the two scrolls, and in the chart (its last
  // bar lands at 355 s, and the recording ends soon after).
  for (uint32_t to : {uint32_t(QVX_SAMPLE_SHARE_START_MS + 23000), uint32_t(QVX_SAMPLE_SHARE_START_MS + 46000),
                      uint32_t(QVX_SAMPLE_SHARE_START_MS + 54000)}) {
    SCOPED_TRACE("at " + std::to_string(to) + " ms");
    const platform::gfx::Image straight = shot(to, false);
    const platform::gfx::Image jumped = shot(to, true);
    ASSERT_GT(straight.width(), 0);
    ASSERT_EQ(straight.width(), jumped.width());
    ASSERT_EQ(straight.height(), jumped.height());
    int differ = 0, x0 = straight.width(), y0 = straight.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < straight.height(); ++y)
      for (int x = 0; x < straight.width(); ++x) {
        const auto a = straight.PixelAt(x, y), b = jumped.PixelAt(x, y);
        if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
        ++differ;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    EXPECT_EQ(differ, 0) << "within " << x0 << "," << y0 << " to " << x1 << "," << y1;
  }
}

// At every window size the shared screen is readable or uses its place:
// shown whole at 0.6 of its size or more, or else taking the place the
// document leaves it in the main area and drawing over it, with no empty
// band of more than a tenth of its view (drawing past the view's side, a
// scroller shows there).
TEST_F(SamplePlayTest, TheShareUsesItsPlaceAtEveryWindowSize) {
  constexpr double kShareW = 1280, kShareH = 800;  // the sample's shared desktop
  const platform::gfx::Size sizes[] = {{900, 500},  {880, 490},  {920, 520},  {860, 480},  {960, 540},
                                       {1024, 600}, {1200, 760}, {1260, 780}, {1280, 800}, {1300, 820},
                                       {1600, 800}, {1920, 1080}};
  int filled = 0, whole = 0;
  for (const platform::gfx::Size size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    qvxpfw::Player::Config config;
    config.window_size = size;
    PlayRecording(config);
    ASSERT_NE(player_, nullptr);
    platform::RunLoop::Current().RunFor(1000ms);
    player_->Jump(uint32_t(QVX_SAMPLE_SHARE_START_MS + 26000));
    platform::RunLoop::Current().RunFor(1500ms);
    qvxpfw::PlayerWindow& w = player_->player_window();
    size_t share = 0, doc = 0;
    while (w.channel_panel(share) != nullptr && w.channel_title(share) != "Shared screen") ++share;
    while (w.channel_panel(doc) != nullptr && w.channel_title(doc) != "Document") ++doc;
    ASSERT_NE(w.channel_panel(share), nullptr);
    ASSERT_NE(w.channel_panel(doc), nullptr);
    ASSERT_FALSE(w.channel_panel(share)->IsHidden());
    // Inside its view: the view's background where the share is not drawn.
    const platform::gfx::Rect body = w.channel_view(share)->ConvertRectToWindow(w.channel_view(share)->bounds());
    const platform::gfx::Image shot = player_->window().Snapshot();
    auto empty_line = [&](int i, bool row) {
      const int n = int(row ? body.size.width : body.size.height);
      for (int k = 0; k < n; k += 2) {
        const int x = row ? int(body.origin.x) + k : i, y = row ? i : int(body.origin.y) + k;
        const auto p = shot.PixelAt(x, y);
        if (!(p.r < 8 && std::abs(p.g - 127) < 8 && std::abs(p.b - 127) < 8)) return false;
      }
      return true;
    };
    int rows = 0, columns = 0;
    for (int y = int(body.max_y()) - 1; y >= int(body.origin.y) && empty_line(y, true); --y) ++rows;
    for (int x = int(body.max_x()) - 1; x >= int(body.origin.x) && empty_line(x, false); --x) ++columns;
    ASSERT_LT(rows, body.size.height) << "nothing drawn";
    // Shown whole: the view (less its empty band) has the desktop's shape.
    const double shown_w = body.size.width - columns, shown_h = body.size.height - rows;
    if (std::fabs(shown_w / shown_h - kShareW / kShareH) < 0.02 && shown_w / kShareW >= 0.6) {
      ++whole;
      player_.reset();
      continue;
    }
    ++filled;
    const platform::gfx::Rect main = w.main_area()->ConvertRectToWindow(w.main_area()->bounds());
    const platform::gfx::Rect panel = w.channel_panel(share)->ConvertRectToWindow(w.channel_panel(share)->bounds());
    const platform::gfx::Rect other = w.channel_panel(doc)->ConvertRectToWindow(w.channel_panel(doc)->bounds());
    // The document beside it or under it: the rest of the main area is
    // the share's.
    const bool beside = other.origin.x >= panel.max_x() - 1;
    const platform::gfx::Rect place = beside ? platform::gfx::Rect(main.origin.x, main.origin.y,
                                                                   other.origin.x - main.origin.x, main.size.height)
                                             : platform::gfx::Rect(main.origin.x, main.origin.y, main.size.width,
                                                                   other.origin.y - main.origin.y);
    EXPECT_GE(panel.size.width, place.size.width * 0.9) << "of the room the document leaves";
    EXPECT_GE(panel.size.height, place.size.height * 0.9) << "of the room the document leaves";
    EXPECT_LE(rows, body.size.height / 10);
    EXPECT_LE(columns, body.size.width / 10);
    player_.reset();
  }
  EXPECT_GT(filled, 0);
  EXPECT_GT(whole, 0);
}

// The share's screen at a play time as the reference screen has it: the
// whole share area within the tolerances, and each photo tile, with the
// white it lies on, pixel for pixel at scale 1.
void ExpectShareAsReference(const platform::gfx::Image& shot, int left, int top, uint32_t share_ms) {
  const auto steps = qvxshare::SampleShareScene();
  platform::gfx::Image reference = qvxshare::ReferenceScreen(steps, share_ms);
  qvxshare::DrawPointer(steps, share_ms, reference);
  const qvxshare::Closeness c = qvxshare::Compare(shot, left, top, reference, qvxshare::ToleranceZones(steps, share_ms));
  EXPECT_EQ(c.inexact, 0);
  EXPECT_EQ(c.far, 0);
  for (int k = 0; k < 6; ++k) {
    int differ = 0;
    for (int y = 460; y < 500; ++y)
      for (int x = 120 + 72 * k; x < 160 + 72 * k; ++x) {
        const auto a = shot.PixelAt(left + x, top + y), b = reference.PixelAt(x, y);
        differ += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    EXPECT_EQ(differ, 0) << "tile " << k;
  }
}

// A window whose share body is the 1280 x 800 desktop beside the other
// main view, as the headless snapshot check lays them out, and where that
// body's picture starts in it.
struct ShareWindow {
  platform::gfx::Size size;
  int left = 0, top = 0;
};
ShareWindow ShareAtScaleOne() {
  ShareWindow w;
  w.size = {3680, 800 + qvxpfw::PlayerWindow::kMenuBarHeight + qvxpfw::PlayerWindow::kControlBarHeight +
                      qvxpfw::PlayerWindow::kTitleHeight};
  sampletest::ShareLayout layout;
  std::string error;
  EXPECT_TRUE(sampletest::LoadShareLayout(QVX_SAMPLE_RECORDING, layout, &error)) << error;
  if (layout.share >= layout.policies.size()) {
    ADD_FAILURE() << "no share channel";
    return w;
  }
  std::vector<bool> shown(layout.policies.size(), false);
  shown[layout.share] = true;
  // The shared desktop is 1280 x 800.
  std::vector<double> aspects(layout.policies.size(), 0);
  aspects[layout.share] = 1280.0 / 800;
  const platform::gfx::Rect body =
      qvxpfw::PlayerWindow::PanelsInWindow(layout.policies, w.size, shown, aspects)[layout.share];
  w.left = int(body.origin.x);
  w.top = int(body.origin.y + qvxpfw::PlayerWindow::kTitleHeight);
  return w;
}

// A jump past the photo tiles shows them as the reference screen has them,
// pixel for pixel at scale 1: their bitmaps are stored apart from the
// records that draw them, and the channel fetches them through the cache
// entries those records name. Landing from before the share and from later
// in it.
TEST_F(SamplePlayTest, AJumpPastThePhotoTilesShowsThemFromTheirCacheRecords) {
  constexpr uint32_t kAfterTiles = QVX_SAMPLE_SHARE_START_MS + 23000;
  const ShareWindow w = ShareAtScaleOne();
  qvxpfw::Player::Config config;
  config.window_size = w.size;
  for (const uint32_t from : {200000u, uint32_t(QVX_SAMPLE_SHARE_START_MS + 55000)}) {
    SCOPED_TRACE("from " + std::to_string(from) + " ms");
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    PlayRecording(config);
    ASSERT_NE(player_, nullptr);
    platform::RunLoop::Current().RunFor(100000ms);
    player_->Jump(from);
    platform::RunLoop::Current().RunFor(500ms);
    player_->Jump(kAfterTiles);
    platform::RunLoop::Current().RunFor(1000ms);
    const platform::gfx::Image shot = player_->window().Snapshot();
    player_.reset();
    ExpectShareAsReference(shot, w.left, w.top, kAfterTiles + 1000 - QVX_SAMPLE_SHARE_START_MS);
  }
}

// The packet types of a share record of one plain block (u16 0, u16
// version, u32 block size 0, then packets: u8 type, u32 length counting
// the 5-byte head), read by hand; empty when it is not such a record.
std::vector<uint8_t> PlainSharePacketTypes(const std::vector<uint8_t>& raw) {
  // The raw record's head: u16 version, u32 size, u32, u32 time stamp, u16
  // flags, u32 payload length.
  constexpr size_t kHead = 20;
  auto le32 = [](const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; };
  if (raw.size() < kHead + 8) return {};
  const uint8_t* p = raw.data() + kHead;
  const size_t n = raw.size() - kHead;
  if (le32(raw.data() + 16) != n || p[0] != 0 || p[1] != 0 || le32(p + 4) != 0) return {};
  std::vector<uint8_t> types;
  for (size_t at = 8; at + 5 <= n;) {
    const uint32_t length = le32(p + at + 1);
    if (length < 5 || length > n - at) return {};
    types.push_back(p[at]);
    at += length;
  }
  return types;
}

// The photo tiles and the pattern brush reach the share channel without
// their bitmap cache packets, as after a session's loss: only the share's
// data file keeps them, each as a record of its own.
TEST_F(SamplePlayTest, TheTilesReachTheShareChannelWithoutTheirCaches) {
  qvxpfw::Recording rec;
  std::string error;
  ASSERT_TRUE(rec.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  const qvxpfw::RecordedChannel* share = nullptr;
  for (const auto& c : rec.channels())
    if (c.bundle == "qvxas") share = &c;
  ASSERT_NE(share, nullptr);
  constexpr uint8_t kCacheBitmap = 31;  // the send side's cache bitmap order
  constexpr uint8_t kMemoryBlt = 53;    // a blit from the bitmap cache
  int blits = 0, caches = 0;
  for (const auto& r : share->records) {
    if (r.kind != QVX_PSE_SEND_CC_RAW_DATA || r.time < QVX_SAMPLE_SHARE_START_MS) continue;
    const std::vector<uint8_t> types = PlainSharePacketTypes(r.bytes);
    caches += int(std::count(types.begin(), types.end(), kCacheBitmap));
    if (std::count(types.begin(), types.end(), kMemoryBlt) == 0) continue;
    ++blits;
    const uint32_t at = r.time - QVX_SAMPLE_SHARE_START_MS;
    EXPECT_TRUE(at >= 16000 && at <= 21001 && at % 1000 <= 1) << at;
  }
  EXPECT_EQ(blits, 6);
  EXPECT_EQ(caches, 0);
  // The data file holds them: a record of cache packets alone for each
  // tile and for the brush.
  const qvxpfw::DataFile* file = rec.FindDataFile(9001);
  ASSERT_NE(file, nullptr);
  std::vector<std::span<const uint8_t>> stored;
  ASSERT_TRUE(qvxpfw::SplitStoredRecords(QVX_PSE_SEND_CC_RAW_DATA, file->bytes, stored));
  int alone = 0;
  for (const auto& s : stored) {
    const std::vector<uint8_t> types = PlainSharePacketTypes({s.begin(), s.end()});
    alone += !types.empty() && std::all_of(types.begin(), types.end(), [&](uint8_t t) { return t == kCacheBitmap; });
  }
  EXPECT_EQ(alone, 7);
}

// A straight play shows the tiles as the reference screen has them: each
// tile record asks for the cache record it lacks and waits for it.
TEST_F(SamplePlayTest, AStraightPlayFetchesTheCachesTheTilesLack) {
  constexpr uint32_t kAfterTiles = QVX_SAMPLE_SHARE_START_MS + 23000;
  const ShareWindow w = ShareAtScaleOne();
  qvxpfw::Player::Config config;
  config.window_size = w.size;
  PlayRecording(config);
  ASSERT_NE(player_, nullptr);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kAfterTiles + 1000));
  EXPECT_EQ(player_->PlayTime(), kAfterTiles + 1000);
  const platform::gfx::Image shot = player_->window().Snapshot();
  uint32_t waits = 0;
  for (const auto& c : player_->Channels())
    if (c.bundle == "qvxas") waits = c.wait_calls;
  player_.reset();
  // The pattern brush and the six tiles.
  EXPECT_EQ(waits, 7u);
  ExpectShareAsReference(shot, w.left, w.top, kAfterTiles + 1000 - QVX_SAMPLE_SHARE_START_MS);
}

// The voices, the share and the clock stay in step: where the presenter
// says "now the editor" and clicks into it, the shared screen has changed
// by the next frame after her voice starts, and not before it.
TEST_F(SamplePlayTest, TheShareChangesWithTheVoiceThatSaysSo) {
  uint32_t said = 0;
  {
    std::ifstream in(QVX_SAMPLE_VOICES_FILE);
    for (std::string line; std::getline(in, line);) {
      const std::string tail = " Ann now the editor";
      if (line.rfind("say ", 0) == 0 && line.size() > tail.size() &&
          line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
        said = uint32_t(std::stoul(line.substr(4)));
    }
  }
  ASSERT_GT(said, uint32_t(QVX_SAMPLE_SHARE_START_MS));
  // Her voice is the first one since the slides, and starts there.
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  bool found = false;
  for (const qvxpfw::RecordedChannel& c : recording.channels()) {
    if (c.bundle != "qvxaudio" || c.id != 20) continue;
    found = true;
    uint32_t first = UINT32_MAX;
    for (const qvxpfw::RecordedRecord& r : c.records)
      if (r.time >= said - 3000 && r.kind == QVX_PSE_SEND_CC_RAW_DATA) first = std::min(first, r.time);
    EXPECT_EQ(first, said);
  }
  EXPECT_TRUE(found) << "no VoIP channel";
  qvxpfw::Player::Config config;
  config.window_size = {1600, 800};
  ASSERT_NO_FATAL_FAILURE(PlayRecording(config));
  size_t share = 0;
  while (player_->player_window().channel_panel(share) != nullptr &&
         player_->player_window().channel_title(share) != "Shared screen")
    ++share;
  auto picture = [&] {
    platform::ui::View* panel = player_->player_window().channel_panel(share);
    EXPECT_NE(panel, nullptr);
    std::vector<uint32_t> out;
    if (panel == nullptr || panel->IsHidden()) return out;
    const platform::gfx::Image window = player_->window().Snapshot();
    const platform::gfx::Rect r = panel->ConvertRectToWindow(panel->bounds());
    for (int y = int(r.origin.y); y < int(r.max_y()); ++y)
      for (int x = int(r.origin.x); x < int(r.max_x()); ++x) {
        const auto p = window.PixelAt(x, y);
        out.push_back(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
      }
    return out;
  };
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(said - 500));
  const std::vector<uint32_t> earlier = picture();
  platform::RunLoop::Current().RunFor(480ms);
  ASSERT_EQ(player_->PlayTime(), said - 20);
  const std::vector<uint32_t> before = picture();
  ASSERT_FALSE(before.empty()) << "the share is shown";
  EXPECT_TRUE(before == earlier) << "nothing changes on the shared screen in the half second before";
  // The frames after the voice starts (one each 20 ms): the view shows
  // the click on its next redraw, which its 0.3 s timer asks for: here
  // within 100 ms of the voice's start.
  uint32_t shown = 0;
  while (shown == 0 && player_->PlayTime() < said + 300) {
    platform::RunLoop::Current().RunFor(20ms);
    if (picture() != before) shown = player_->PlayTime();
  }
  EXPECT_GT(shown, said) << "not shown within 300 ms";
  EXPECT_LE(shown, said + 100);
}

// The share's session, its index and its data file cut short and with
// bytes flipped, each played with jumps into the share that fetch through
// the index: no crash, no hang, no sanitizer report, and the channel keeps
// playing (the sanitizers and the test's own end watch), or, for an index
// record or session table that no longer reads or fits the other, or an
// index naming data the recording does not hold, fails saying so while
// the play goes on.
TEST_F(SamplePlayTest, ACutOrCorruptedShareIndexOrDataFilePlaysOn) {
  qvxpfw::Recording full;
  std::string error;
  ASSERT_TRUE(full.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  const qvxpfw::RecordedChannel* share = nullptr;
  for (const qvxpfw::RecordedChannel& c : full.channels())
    if (c.bundle == "qvxas") share = &c;
  ASSERT_NE(share, nullptr);
  const qvxpfw::DataFile* file = full.FindDataFile(9001);
  ASSERT_NE(file, nullptr);
  size_t index = SIZE_MAX, session = SIZE_MAX;
  for (size_t k = 0; k < share->records.size(); ++k) {
    if (share->records[k].kind == QVX_PSE_SEND_CC_INIT_DATA) index = k;
    if (share->records[k].kind == QVX_PSE_SEND_CC_SESSION_INFO_DATA) session = k;
  }
  ASSERT_NE(index, SIZE_MAX);
  ASSERT_NE(session, SIZE_MAX);

  struct Variant {
    std::string name;
    std::vector<qvxpfw::RecordedRecord> records;
    std::vector<uint8_t> file;
    bool index_damaged = false;  // the index or the session table
  };
  std::vector<Variant> variants;
  auto damaged = [&](const std::string& name, size_t record, const std::vector<uint8_t>* bytes,
                     const std::vector<uint8_t>* data) {
    Variant v{name, share->records, file->bytes, bytes != nullptr};
    if (bytes != nullptr) v.records[record].bytes = *bytes;
    if (data != nullptr) v.file = *data;
    variants.push_back(std::move(v));
  };
  for (size_t which : {index, session}) {
    const std::vector<uint8_t>& whole = share->records[which].bytes;
    const size_t step = std::max<size_t>(1, whole.size() / 12);
    for (size_t n = 0; n < whole.size(); n += step) {
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
      damaged("record " + std::to_string(which) + " cut to " + std::to_string(n), which, &cut, nullptr);
    }
    for (size_t at = 0; at < whole.size(); at += step) {
      std::vector<uint8_t> bad = whole;
      bad[at] ^= 0xFF;
      damaged("record " + std::to_string(which) + " flipped at " + std::to_string(at), which, &bad, nullptr);
    }
  }
  const size_t step = std::max<size_t>(1, file->bytes.size() / 10);
  for (size_t n = 1; n < file->bytes.size(); n += step) {
    const std::vector<uint8_t> cut(file->bytes.begin(), file->bytes.begin() + long(n));
    damaged("file cut to " + std::to_string(n), 0, nullptr, &cut);
  }
  for (size_t at = 0; at < file->bytes.size(); at += step) {
    std::vector<uint8_t> bad = file->bytes;
    bad[at] ^= 0x80;
    damaged("file flipped at " + std::to_string(at), 0, nullptr, &bad);
  }
  ASSERT_GT(variants.size(), 50u);

  for (Variant& v : variants) {
    SCOPED_TRACE(v.name);
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    qvxpfw::Recording recording;
    recording.AddChannel(share->id, share->bundle).records = std::move(v.records);
    recording.AddDataFile(9001, std::move(v.file));
    qvxpfw::Player::Config config;
    config.bundle_folder = app_;
    config.window_size = {1600, 800};
    player_ = qvxpfw::Player::Create(std::move(recording), config, &error);
    ASSERT_TRUE(player_) << error;
    player_->Play();
    for (uint32_t t : {uint32_t(QVX_SAMPLE_SHARE_START_MS + 23000), uint32_t(QVX_SAMPLE_SHARE_START_MS + 46000),
                       uint32_t(QVX_SAMPLE_SHARE_START_MS + 500)}) {
      player_->Jump(t);
      platform::RunLoop::Current().RunFor(300ms);
      EXPECT_GE(player_->PlayTime(), t);
    }
    const std::string failure = player_->Channels().at(0).failure;
    if (v.index_damaged && !failure.empty()) {
      // A damaged index or session table fails the share, saying which.
      bool named = false;
      for (uint32_t code : {QVX_MEDIA_FAIL_INDEX_UNREADABLE, QVX_MEDIA_FAIL_INDEX_ITEM,
                            QVX_MEDIA_FAIL_SESSIONS_UNREADABLE, QVX_MEDIA_FAIL_SESSION_SPAN,
                            QVX_MEDIA_FAIL_INDEX_NO_SESSION, QVX_MEDIA_FAIL_INDEX_DATA_ID,
                            QVX_MEDIA_FAIL_INDEX_ORDER, QVX_MEDIA_FAIL_DATA_MISSING})
        named |= failure == QvxMediaFailureText(code);
      EXPECT_TRUE(named) << failure;
    } else if (!failure.empty()) {
      // A range the index names that the cut or flipped file no longer
      // holds whole is refused, and the share says so.
      EXPECT_EQ(failure, QvxMediaFailureText(QVX_MEDIA_FAIL_DATA_MISSING));
    }
    player_.reset();
  }
}

}  // namespace

namespace {

using sampletest::InWindow;
using sampletest::TextLines;

// The page of the pictures, at each size a desktop gives the window: drawn
// again in the same frame as the resize (no turn of the loop between), the
// page fitted to the document's area, its content scaled with the fit.
TEST_F(SamplePlayTest, TheDocumentPageIsFittedInTheFrameOfEveryResize) {
  qvxpfw::Player::Config config;
  ASSERT_NO_FATAL_FAILURE(PlaySample(config));
  platform::RunLoop::Current().RunFor(100000ms);
  qvxpfw::PlayerWindow& w = player_->player_window();
  ASSERT_EQ(w.channel_title(0), "Document");
  sampletest::PageFitFollower page;
  for (const platform::gfx::Size size : {platform::gfx::Size{1280, 800}, platform::gfx::Size{1280, 720},
                                         platform::gfx::Size{1580, 960}, platform::gfx::Size{1920, 1080},
                                         platform::gfx::Size{1280, 800}}) {
    SCOPED_TRACE(std::to_string(int(size.width)) + " x " + std::to_string(int(size.height)));
    player_->window().SetSize(size);
    page.Check(player_->window().Snapshot(), InWindow(w.channel_view(0)));
  }
}

// At 1280 x 720, the smallest size asked for, the chat still shows eight
// lines of its sixteen by then; every panel shown has its channel's view in
// it, and the voices, which draw nothing, take none. A panel of text
// holding nothing yet (no question asked, no poll opened by 100 s; the
// file offered at 100 s may not have come) is only its title; every other
// one is at least the least panel's height.
// The texts the window draws that the clip cuts without an ellipsis: cut
// at a side, or a line only partly inside the clip's height. A text wholly
// outside its clip (a row scrolled away) is not shown at all.
// Those shown (drawn inside their clip) go to shown.
std::vector<std::string> TextsCutBare(platform::ui::Window& window, std::vector<std::string>& shown) {
  platform::gfx::RecordingContext recorder(platform::gfx::Rect(platform::gfx::Point{}, window.size()));
  window.Draw(recorder, platform::gfx::Rect(platform::gfx::Point{}, window.size()));
  std::vector<std::string> cut;
  auto& measurer = platform::gfx::TextMeasurer::Current();
  for (const auto& op : recorder.ops()) {
    if (op.kind != platform::gfx::RecordingContext::OpKind::kDrawText || op.points.empty()) continue;
    std::string text = op.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    if (start == text.size()) continue;
    const platform::gfx::FontMetrics m = measurer.Metrics(op.font);
    const platform::gfx::Point at = op.points[0];
    const double lead = measurer.Width(std::string_view(text).substr(0, start), op.font);
    const platform::gfx::Point a = op.transform.Apply(platform::gfx::Point{at.x + lead, at.y - m.ascent});
    const platform::gfx::Point b =
        op.transform.Apply(platform::gfx::Point{at.x + measurer.Width(text, op.font), at.y + m.descent});
    const platform::gfx::Rect box(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    const platform::gfx::Rect& clip = op.clip;
    if (box.max_x() <= clip.x() || box.x() >= clip.max_x() || box.max_y() <= clip.y() || box.y() >= clip.max_y())
      continue;  // not shown
    shown.push_back(text.substr(start));
    constexpr double kSlack = 1.5;
    const bool ellipsis = text.size() >= 3 && text.compare(text.size() - 3, 3, "\u2026") == 0;
    const bool cut_side = box.max_x() > clip.max_x() + kSlack || box.x() < clip.x() - kSlack;
    const bool cut_height = box.y() < clip.y() - kSlack - 1 || box.max_y() > clip.max_y() + kSlack + 1;
    if ((cut_side && !ellipsis) || cut_height) {
      char where[160];
      std::snprintf(where, sizeof where, " (%.0f,%.0f %.0fx%.0f in clip %.0f,%.0f %.0fx%.0f)", box.x(), box.y(),
                    box.width(), box.height(), clip.x(), clip.y(), clip.width(), clip.height());
      cut.push_back("\"" + op.text + "\"" + where);
    }
  }
  return cut;
}

// At every window size from 640 x 480 up, while the media page's sound
// clip plays and while the participant table holds its rows, no text is
// cut without an ellipsis: each fits its place or ends in one, and a table
// shows only whole rows.
TEST_F(SamplePlayTest, NoTextIsCutBareAtSmallWindowSizes) {
  for (const platform::gfx::Size size : {platform::gfx::Size{640, 480}, platform::gfx::Size{700, 500},
                                         platform::gfx::Size{900, 650}}) {
    qvxpfw::Player::Config config;
    config.window_size = size;
    ASSERT_NO_FATAL_FAILURE(PlaySample(config));
    for (uint32_t t : {200000u, 297500u}) {
      SCOPED_TRACE(std::to_string(int(size.width)) + " x " + std::to_string(int(size.height)) + " at " +
                   std::to_string(t) + " ms");
      if (player_->PlayTime() < t)
        platform::RunLoop::Current().RunFor(std::chrono::milliseconds(t - player_->PlayTime()));
      player_->window().DisplayIfNeeded();
      std::vector<std::string> shown;
      const std::vector<std::string> cut = TextsCutBare(player_->window(), shown);
      std::string all;
      for (const std::string& c : cut) all += "\n  " + c;
      EXPECT_TRUE(cut.empty()) << cut.size() << " texts cut bare:" << all;
      // The file offered shows by its name, not only by the end of its
      // line ("KB)").
      EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& text) {
        return text.rfind("Shared the file report.pdf", 0) == 0;
      }));
    }
    player_.reset();
  }
}

platform::ui::StyledTextView* FirstText(platform::ui::View* v) {
  if (auto* t = dynamic_cast<platform::ui::StyledTextView*>(v)) return t;
  for (platform::ui::View* s : v->subviews())
    if (platform::ui::StyledTextView* t = FirstText(s)) return t;
  return nullptr;
}

// Whether a paragraph names a time of day ("10:15:50 PM"), as the first
// line of every message of the side panels does with its sender: a chat
// message's "Bob to Ann (internal) (10:15:50 PM):", a file offer's
// "10:15:10 PM  Ann", a note's "-- Ann added to the note at 10:16:40 PM
// --", a question's "Cleo-(10:16:00 PM)", an answer's "A:(Ann-10:16:10
// PM)...", a poll's "Poll started at 10:16:30 PM".
bool NamesATime(const std::string& paragraph) {
  for (size_t at = paragraph.find(':'); at != std::string::npos; at = paragraph.find(':', at + 1)) {
    const auto digit = [&](size_t i) { return i < paragraph.size() && paragraph[i] >= '0' && paragraph[i] <= '9'; };
    if (at < 1 || !digit(at - 1) || !digit(at + 1) || !digit(at + 2)) continue;
    const size_t rest = paragraph.find_first_not_of("0123456789:", at);
    if (rest != std::string::npos && paragraph.compare(rest, 3, " AM") == 0) return true;
    if (rest != std::string::npos && paragraph.compare(rest, 3, " PM") == 0) return true;
  }
  return false;
}

// At 640 x 480 and 800 x 600, each side panel of text in view that holds
// more than it shows starts with a message's first line, its sender and
// time, and shows its last line where the last message fits: never the
// body of a message whose sender line is above the panel's edge.
TEST_F(SamplePlayTest, AtSmallSizesEachSidePanelStartsWithAMessagesFirstLine) {
  for (const platform::gfx::Size size : {platform::gfx::Size{640, 480}, platform::gfx::Size{800, 600}}) {
    qvxpfw::Player::Config config;
    config.window_size = size;
    ASSERT_NO_FATAL_FAILURE(PlaySample(config));
    qvxpfw::PlayerWindow& w = player_->player_window();
    int scrolled = 0;  // panels seen holding more than they show
    for (uint32_t t : {200000u, 260000u, 287000u, 325000u}) {
      if (player_->PlayTime() < t)
        platform::RunLoop::Current().RunFor(std::chrono::milliseconds(t - player_->PlayTime()));
      player_->window().DisplayIfNeeded();
      const platform::gfx::Rect column = sampletest::InWindow(w.side_column());
      for (size_t i = 0; w.channel_panel(i) != nullptr; ++i) {
        platform::ui::StyledTextView* text = FirstText(w.channel_view(i));
        if (w.channel_panel(i)->IsHidden() || text == nullptr || text->storage().length() == 0) continue;
        const platform::gfx::Rect area = text->ConvertRectToWindow(text->TextRect());
        if (area.x() < column.x() || area.y() < column.y() || area.y() >= column.max_y()) continue;  // not in view
        SCOPED_TRACE(std::to_string(int(size.width)) + " x " + std::to_string(int(size.height)) + " at " +
                     std::to_string(t) + " ms, " + w.channel_title(i));
        if (text->ContentHeight() <= text->bounds().height()) continue;  // all of it in view
        ++scrolled;
        const std::u16string& all = text->storage().text();
        const platform::gfx::Rect inner = text->TextRect();
        const size_t top = text->CharacterIndexAt(platform::gfx::Point{inner.x() + 1, inner.y() + 1});
        ASSERT_LT(top, all.size());
        EXPECT_TRUE(top == 0 || all[top - 1] == u'\n' || all[top - 1] == u'\r') << "the top line starts no paragraph";
        size_t end = top;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r') ++end;
        const std::string first = text->storage().Utf8(top, end);
        EXPECT_TRUE(NamesATime(first)) << "the top paragraph is \"" << first << "\"";
        // Its end in view too, unless the last message alone is taller
        // than the panel (then it shows from its first line).
        if (text->LastItemHeight() <= text->bounds().height() + 0.5) {
          EXPECT_GE(text->ScrollValue() + text->bounds().height() + 0.5, text->ContentHeight());
        }
      }
    }
    EXPECT_GT(scrolled, 0) << "no panel held more than it showed";
    player_.reset();
  }
}

TEST_F(SamplePlayTest, At1280By720TheChatShowsEightLinesAndNoPanelIsEmpty) {
  qvxpfw::Player::Config config;
  config.window_size = {1280, 720};
  ASSERT_NO_FATAL_FAILURE(PlaySample(config));
  platform::RunLoop::Current().RunFor(100000ms);
  qvxpfw::PlayerWindow& w = player_->player_window();
  ASSERT_EQ(w.channel_title(1), "Chat");
  const platform::gfx::Image shot = player_->window().Snapshot();
  EXPECT_GE(TextLines(shot, InWindow(w.channel_view(1))), 8);
  for (size_t i = 0; w.channel_panel(i) != nullptr; ++i) {
    if (w.channel_panel(i)->IsHidden()) continue;
    SCOPED_TRACE(w.channel_title(i));
    EXPECT_FALSE(w.channel_view(i)->subviews().empty());
    std::string held;
    Collect(w.channel_view(i), held);
    const bool nothing_yet = w.channel_title(i) == "Questions" || w.channel_title(i) == "Polls";
    if (nothing_yet) {
      EXPECT_EQ(held, "\n");
    }
    if (held == "\n") {
      EXPECT_EQ(InWindow(w.channel_panel(i)).size.height, qvxpfw::PlayerWindow::kTitleHeight);
    } else {
      EXPECT_GE(InWindow(w.channel_panel(i)).size.height, qvxpfw::PlayerWindow::kMinPanelHeight);
    }
  }
}

// The recording as built, voices and all: the voices take no panel, nor
// the shared screen before anything is shared.
// A camera's owner and their voice meet in the A/V sync controller under
// their node: while Bob speaks, the play time his voice reports and the
// time of the last picture of his camera let through are both close behind
// the play time (the pictures a decoding delay later). With an output that
// reports a latency, both are that much further behind: the voice tells
// where the sound heard stands, and the pictures wait for it.
TEST_F(SamplePlayTest, TheSpeakersVoiceAndCameraMeetInTheSyncController) {
  constexpr unsigned long kBobsNode = 8192;
  constexpr uint32_t kAt = 23000;  // Bob speaks from 22 s on
  for (const uint32_t latency : {0u, 150u}) {
    SCOPED_TRACE("output latency " + std::to_string(latency) + " ms");
    player_.reset();
    ASSERT_NO_FATAL_FAILURE(PlayRecordingStepped(latency * 1000));
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kAt));
    void* session = dlopen((app_ + "/libmediasess.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(session, nullptr) << "the plug-ins load the media session library";
    auto get = reinterpret_cast<int (*)(void**)>(dlsym(session, "MmGetAVSyncController"));
    ASSERT_NE(get, nullptr);
    void* any = nullptr;
    ASSERT_EQ(get(&any), 0);
    auto* sync = static_cast<IMmAVSyncController*>(any);
    // The voice plays on the stepped clock beside the camera: when RunFor
    // returns both have told the controller where they stand.
    unsigned long audio = 0, video = 0;
    ASSERT_EQ(sync->GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_NODE, kBobsNode,
                                     AV_SYNC_MEDIA_TYPE_AUDIO, audio), 0);
    ASSERT_EQ(sync->GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_NODE, kBobsNode,
                                     AV_SYNC_MEDIA_TYPE_VIDEO, video), 0);
    const uint32_t heard = kAt - latency;
    EXPECT_LE(audio, heard);
    EXPECT_GE(audio, heard - 100);
    EXPECT_LE(video, heard);
    EXPECT_GE(video, heard - 250);
    dlclose(session);
  }
}

// After a jump into a camera turn the video panel shows the play time's
// frame or the one before it, soon after the jump and still a second on,
// while the turn plays on: a jump into the turn, one just before the
// speaker's camera takes over from the last one, and one inside the
// packets of the turn's first key frame.
TEST_F(SamplePlayTest, AfterAJumpIntoACameraTurnThePictureFollowsThePlay) {
  constexpr uint32_t kFrom = 55000, kTo = 61000;  // Ann speaks from 60 s on
  uint32_t takeover = 0;  // Ann's first packet of that turn
  {
    qvxpfw::Recording rec;
    std::string error;
    ASSERT_TRUE(rec.Load(QVX_SAMPLE_RECORDING, &error)) << error;
    const auto packet_of = qvxpfw::PolicyFor("qvxvideo").media_packet;
    ASSERT_NE(packet_of, nullptr);
    uint32_t last = 0;
    for (const auto& c : rec.channels()) {
      if (c.bundle != "qvxvideo") continue;
      for (const auto& r : c.records) {
        qvxpfw::MediaPacketHead head;
        if (r.time > kTo || !packet_of(r.kind, r.bytes, &head)) continue;
        if (r.time > kFrom && head.source != last && takeover == 0) takeover = r.time;
        last = head.source;
      }
    }
    ASSERT_GT(takeover, kFrom) << "the camera changes between " << kFrom << " and " << kTo;
  }
  for (const uint32_t to : {kTo, takeover - 1, takeover + 1}) {
    SCOPED_TRACE("jump to " + std::to_string(to));
    player_.reset();  // one video plug-in in a process
    ASSERT_NO_FATAL_FAILURE(PlayRecordingStepped());
    size_t video = 0;
    while (player_->player_window().channel_view(video) != nullptr &&
           player_->player_window().channel_title(video) != "Video")
      ++video;
    ASSERT_NE(player_->player_window().channel_view(video), nullptr) << "the sample has a video panel";
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kFrom));
    player_->Jump(to);
    for (const uint32_t after : {100u, 1000u}) {
      platform::RunLoop::Current().RunFor(after == 100 ? 100ms : 900ms);
      SCOPED_TRACE(std::to_string(after) + " ms after the jump");
      // The decoding and the voices it follows are stepped with the clock:
      // the picture due is there when RunFor returns.
      const int64_t due = qvxcams::FrameAt(player_->PlayTime());
      const platform::gfx::Image shot = player_->window().Snapshot();
      const std::optional<uint32_t> frame = qvxcams::ReadFrameCode(sampletest::SentPicture(
          shot, sampletest::CameraPicture(shot, sampletest::InWindow(player_->player_window().channel_panel(video)))));
      ASSERT_TRUE(frame.has_value()) << "no camera picture";
      EXPECT_LE(int64_t(*frame), due) << "frame " << *frame << " at " << player_->PlayTime() << " ms";
      EXPECT_GE(int64_t(*frame), due - 1) << "frame " << *frame << " at " << player_->PlayTime() << " ms";
    }
  }
}

// In a window the pictures go with the sound heard, not with the sound
// written. The output here reports the latency a sound server's stream
// has (what it is handed is heard that much later): each clap's white
// frame reaches the video view within 40 ms of the moment its click, at
// its place in what the output was handed, is heard. All of it on the
// test's clock.
TEST_F(SamplePlayTest, EachClapsFlashIsShownWhenItsClickIsHeard) {
  struct Clap {
    uint32_t ms = 0;
    std::string who;
    double flash_ms = -1;
  };
  std::vector<Clap> claps;
  {
    std::istringstream in(ReadAll(QVX_SAMPLE_VOICES_FILE));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string word;
      Clap c;
      if (words >> word && word == "clap" && words >> c.ms >> c.who) claps.push_back(c);
    }
  }
  ASSERT_FALSE(claps.empty()) << "the sample's voices file has claps";
  for (const uint32_t latency_ms : {0u, 62u}) {
    SCOPED_TRACE("output latency " + std::to_string(latency_ms) + " ms");
    player_.reset();  // one video plug-in in a process
    ASSERT_NO_FATAL_FAILURE(PlayRecordingStepped(latency_ms * 1000));
    size_t video = 0;
    while (player_->player_window().channel_view(video) != nullptr &&
           player_->player_window().channel_title(video) != "Video")
      ++video;
    ASSERT_NE(player_->player_window().channel_view(video), nullptr) << "the sample has a video panel";
    // The first picture nearly all white from just before each clap on,
    // looked at every 5 ms.
    for (Clap& c : claps) {
      c.flash_ms = -1;
      if (player_->PlayTime() + 20 < c.ms)
        platform::RunLoop::Current().RunFor(std::chrono::milliseconds(c.ms - 20 - player_->PlayTime()));
      while (player_->PlayTime() <= c.ms + 300 && c.flash_ms < 0) {
        const platform::gfx::Image shot = player_->window().Snapshot();
        const platform::gfx::Rect picture =
            sampletest::CameraPicture(shot, sampletest::InWindow(player_->player_window().channel_panel(video)));
        const double area = picture.size.width * picture.size.height;
        int white = 0;
        for (int y = int(picture.origin.y); y < int(picture.origin.y + picture.size.height); ++y)
          for (int x = int(picture.origin.x); x < int(picture.origin.x + picture.size.width); ++x) {
            const auto p = shot.PixelAt(x, y);
            white += p.r >= 243 && p.g >= 243 && p.b >= 243 ? 1 : 0;
          }
        if (area >= 1000 && white >= 0.85 * area) {
          c.flash_ms = player_->PlayTime();
          EXPECT_EQ(qvxcams::ReadFrameCode(sampletest::SentPicture(shot, picture)), qvxcams::FrameAt(c.ms));
          break;
        }
        platform::RunLoop::Current().RunFor(5ms);
      }
    }
    platform::RunLoop::Current().RunFor(1s);
    player_.reset();  // the WAV is written whole as the engine stops
    // 48 kHz stereo 16-bit after a 44-byte head, on the play timeline.
    const std::string pcm = ReadAll(sound_dir_ + "/meeting.wav");
    ASSERT_GT(pcm.size(), 44u);
    auto sample = [&](size_t frame) {
      const size_t at = 44 + frame * 4;
      return at + 1 < pcm.size() ? int16_t(uint8_t(pcm[at]) | uint8_t(pcm[at + 1]) << 8) : int16_t(0);
    };
    int measured = 0;
    for (const Clap& c : claps) {
      SCOPED_TRACE(c.who + "'s clap at " + std::to_string(c.ms) + " ms");
      // The click: the first sample past half the loudest within 300 ms.
      int peak = 0;
      for (size_t f = size_t(c.ms - 300) * 48; f < size_t(c.ms + 300) * 48; ++f)
        peak = std::max(peak, std::abs(int(sample(f))));
      ASSERT_GT(peak, 4000) << "no click";
      ++measured;
      double click_ms = -1;
      for (size_t f = size_t(c.ms - 300) * 48; f < size_t(c.ms + 300) * 48 && click_ms < 0; ++f)
        if (2 * std::abs(int(sample(f))) > peak) click_ms = double(f) / 48;
      ASSERT_GE(c.flash_ms, 0) << "no flash";
      const double heard_ms = click_ms + latency_ms;
      std::printf("%s's clap: click handed over at %.1f ms, heard at %.1f ms, flash shown at %.0f ms (%+.1f ms)\n",
                  c.who.c_str(), click_ms, heard_ms, c.flash_ms, c.flash_ms - heard_ms);
      EXPECT_GE(c.flash_ms, heard_ms - 40) << "flash at " << c.flash_ms << " ms, click heard at " << heard_ms << " ms";
      EXPECT_LE(c.flash_ms, heard_ms + 40) << "flash at " << c.flash_ms << " ms, click heard at " << heard_ms << " ms";
    }
    EXPECT_GE(measured, 2);
  }
}

// Paused, a jump shows the camera picture due at its time (or the one
// before it) at once, however near a key frame inside a turn it falls: in
// its packets the last picture sent before it shows, just after them and a
// second on the picture due. After a pause of the camera longer than a
// picture stays on show (3 s of play), the last picture sent before it is
// that of the pause's start: as in straight play, the tile shows the name
// instead. Each key frame the video index lists that does not start a
// turn, but the one the sender is asked for after the lost frame (the
// picture holds the last good frame until it).
TEST_F(SamplePlayTest, APausedJumpNearAKeyFrameInsideATurnShowsThePictureDue) {
  // The sync controller shows a picture up to this long before its time.
  constexpr uint32_t kShownEarlyMs = 14;
  // A picture older than this (play time) gives way to the name tile.
  constexpr uint32_t kShownForMs = 3000;
  struct Key {
    uint32_t ms;
    uint32_t frame_before;  // of the last picture sent before it
  };
  std::vector<Key> inside;  // key frames after their source's first packet
  {
    qvxpfw::Recording rec;
    std::string error;
    ASSERT_TRUE(rec.Load(QVX_SAMPLE_RECORDING, &error)) << error;
    const qvxpfw::PluginPolicy policy = qvxpfw::PolicyFor("qvxvideo");
    ASSERT_NE(policy.key_frame_times, nullptr);
    for (const auto& c : rec.channels()) {
      if (c.bundle != "qvxvideo") continue;
      std::vector<uint32_t> keys;
      std::map<uint32_t, qvxpfw::MediaPacketHead> first_at;  // the first packet at each time
      for (const auto& r : c.records) {
        policy.key_frame_times(r.kind, r.bytes, &keys);
        qvxpfw::MediaPacketHead head;
        if (policy.media_packet(r.kind, r.bytes, &head)) first_at.emplace(r.time, head);
      }
      for (const uint32_t k : keys) {
        const auto at = first_at.find(k);
        if (at == first_at.end() || at == first_at.begin()) continue;
        const qvxpfw::MediaPacketHead& before = std::prev(at)->second;
        // Stamps are play times at 90 kHz.
        const uint32_t frame = qvxcams::FrameAt(at->second.stamp / 90 + 1);
        const bool after_loss = frame > qvxcams::kSampleLosses.lost && frame <= qvxcams::kSampleLosses.key_frame;
        if (before.source == at->second.source && !after_loss)
          inside.push_back({k, qvxcams::FrameAt(before.stamp / 90 + 1)});
      }
    }
  }
  ASSERT_GE(inside.size(), 3u) << "key frames inside turns (the claps, a camera that starts again)";
  ASSERT_NO_FATAL_FAILURE(PlayRecording(qvxpfw::Player::Config{}));
  size_t video = 0;
  while (player_->player_window().channel_view(video) != nullptr &&
         player_->player_window().channel_title(video) != "Video")
    ++video;
  ASSERT_NE(player_->player_window().channel_view(video), nullptr);
  platform::RunLoop::Current().RunFor(1000ms);
  player_->Pause();
  for (const Key& key : inside) {
    for (const uint32_t to : {key.ms + 1, key.ms + 200, key.ms + 1000}) {
      SCOPED_TRACE("jump to " + std::to_string(to));
      player_->Jump(to);
      platform::RunLoop::Current().RunFor(100ms);
      const platform::gfx::Image shot = player_->window().Snapshot();
      const platform::gfx::Rect shown =
          sampletest::CameraPicture(shot, sampletest::InWindow(player_->player_window().channel_panel(video)));
      if (to == key.ms + 1 && int64_t{to} - int64_t{qvxcams::FrameTime(key.frame_before)} >= kShownForMs) {
        EXPECT_TRUE(shown.IsEmpty()) << "a picture from " << qvxcams::FrameTime(key.frame_before) << " ms";
        continue;
      }
      const std::optional<uint32_t> frame = qvxcams::ReadFrameCode(sampletest::SentPicture(shot, shown));
      ASSERT_TRUE(frame.has_value()) << "no camera picture";
      const int64_t due = qvxcams::FrameAt(to + kShownEarlyMs);
      const int64_t least = to == key.ms + 1 ? int64_t(key.frame_before) : int64_t(qvxcams::FrameAt(to)) - 1;
      EXPECT_LE(int64_t(*frame), due) << "frame " << *frame;
      EXPECT_GE(int64_t(*frame), least) << "frame " << *frame;
    }
  }
}

TEST_F(SamplePlayTest, TheVoicesOfTheRecordingTakeNoPanel) {
  ASSERT_NO_FATAL_FAILURE(PlayRecording(qvxpfw::Player::Config{}));
  platform::RunLoop::Current().RunFor(30000ms);
  qvxpfw::PlayerWindow& w = player_->player_window();
  for (size_t i = 0; w.channel_panel(i) != nullptr; ++i) {
    SCOPED_TRACE(w.channel_title(i));
    const std::string bundle = player_->Channels()[i].bundle;
    // The media stream draws into the document's stream objects.
    if (bundle == "qvxaudio" || bundle == "qvxas" || bundle == "qvxmstream") {
      EXPECT_TRUE(w.channel_panel(i)->IsHidden());
    } else {
      EXPECT_FALSE(w.channel_panel(i)->IsHidden());
    }
  }
}

}  // namespace

namespace {

// ---- the streamed movie ------------------------------------------------------

// The movie frame the stream's picture of play time t carries: the last
// picture sent at or before t.
int StreamFrameDue(uint32_t t) {
  if (t < uint32_t(QVX_SAMPLE_STREAM_START)) return -1;
  const uint32_t into = t - QVX_SAMPLE_STREAM_START;
  uint32_t k = into * qvxcams::kCameraFps / 1000;
  while (qvxcams::FrameTime(k) > into) --k;
  return int(qvxstream::MovieFrameAt(qvxcams::FrameTime(k), QVX_SAMPLE_MOVIE_FPS));
}

// The streamed movie on the test's clock: it plays at its recorded times
// (each picture within 20 ms of its own), a jump into it shows the jump
// time's picture at once (within 100 ms, never black meanwhile), paused or
// playing, and a pause shows no further picture until play goes on.
TEST_F(SamplePlayTest, TheStreamedMovieKeepsItsTimesThroughJumpsAndPauses) {
  constexpr uint32_t kStart = QVX_SAMPLE_STREAM_START;
  ASSERT_NO_FATAL_FAILURE(PlayRecordingStepped());
  platform::gfx::Rect box;
  ASSERT_NO_FATAL_FAILURE(FindStreamBox(box));
  const int cx = Middle(box).first, cy = Middle(box).second;
  auto shown = [&] {
    const auto p = player_->window().Snapshot().PixelAt(cx, cy);
    return mkclip::FrameFromColour(p.r, p.g, p.b);
  };
  // Within 20 ms of its time, either way (the send side lets a picture
  // out up to 10 ms after it).
  auto in_time = [](int n, uint32_t t) { return n >= StreamFrameDue(t - 20) && n <= StreamFrameDue(t + 20); };
  auto watch = [&](uint32_t until, const char* what) {
    while (player_->PlayTime() < until) {
      const uint32_t t = player_->PlayTime();
      const int n = shown();
      EXPECT_TRUE(in_time(n, t)) << what << ": frame " << n << " at " << t << " ms, " << StreamFrameDue(t) << " due";
      if (!in_time(n, t)) return;
      platform::RunLoop::Current().RunFor(5ms);
    }
  };
  watch(kStart + 3000, "straight");
  // A jump while playing, a little after it settles.
  player_->Jump(kStart + 3800);
  platform::RunLoop::Current().RunFor(10ms);
  watch(kStart + 5000, "after the jump");
  // Paused: nothing new for two seconds, though a picture of a later time
  // is held in the engine; it is due once play goes on.
  player_->Pause();
  const int paused = shown();
  EXPECT_TRUE(in_time(paused, player_->PlayTime()));
  for (int i = 0; i < 200; ++i) {
    platform::RunLoop::Current().RunFor(10ms);
    const int n = shown();
    EXPECT_EQ(n, paused) << "paused for " << 10 * (i + 1) << " ms";
    if (n != paused) break;
  }
  player_->Resume();
  platform::RunLoop::Current().RunFor(10ms);
  watch(player_->PlayTime() + 1000, "resumed");
  // A jump while paused shows the jump time's picture.
  player_->Pause();
  player_->Jump(kStart + 9000);
  platform::RunLoop::Current().RunFor(100ms);
  EXPECT_TRUE(in_time(shown(), kStart + 9000)) << "frame " << shown() << ", " << StreamFrameDue(kStart + 9000) << " due";
  EXPECT_FALSE(player_->AnyPluginFailed());
}

}  // namespace

namespace {

// A jump into the streamed movie on the test's clock: the host hands the
// channel none of the movie's packets before the jump command (which
// starts its decoding afresh), and the channel decodes only the pictures
// from the key frame of the one due at the jump time (every picture of the
// sample's movie is one) up to those recorded by then: the due picture and
// the next, recorded a picture lead before its time. The due one shows.
TEST_F(SamplePlayTest, AJumpIntoTheStreamedMovieDecodesFromTheDuePicturesKeyFrame) {
  constexpr uint32_t kStart = QVX_SAMPLE_STREAM_START;
  constexpr uint32_t kStreamChannel = qvxstream::kStreamChannel;
  ASSERT_NO_FATAL_FAILURE(PlayRecordingStepped());
  platform::gfx::Rect box;
  ASSERT_NO_FATAL_FAILURE(FindStreamBox(box));
  size_t handed = 0;            // records of the movie's time handed by the jump
  std::set<uint32_t> pictures;  // RTP time stamps of the packets fetched
  uint32_t latest = 0;          // the latest record time among them
  player_->on_delivered = [&](uint32_t channel, uint32_t time, uint32_t) {
    handed += channel == kStreamChannel && time != kStart;  // its range and index come at its start
  };
  player_->on_answered = [&](uint32_t channel, uint32_t kind, std::span<const uint8_t> bytes) {
    CPSESendRawPDU raw;
    if (channel != kStreamChannel || kind != QVX_PSE_SEND_CC_RAW_DATA ||
        QVXPduFromBytes(raw, bytes.data(), bytes.size()) != 1 || (raw.GetFlags() & 0x40) == 0 || raw.GetDataLen() < 12)
      return;
    const uint8_t* d = raw.GetData();
    pictures.insert((uint32_t{d[4]} << 24) | (uint32_t{d[5]} << 16) | (uint32_t{d[6]} << 8) | d[7]);
    latest = std::max(latest, raw.GetTimeStamp());
  };
  const uint32_t target = kStart + 3800;
  player_->Jump(target);
  EXPECT_EQ(handed, 0u) << "packets handed before the jump command";
  platform::RunLoop::Current().RunFor(10ms);
  player_->on_delivered = nullptr;
  player_->on_answered = nullptr;
  EXPECT_EQ(pictures.size(), 2u) << "pictures fetched after the jump, the last recorded at " << latest;
  const auto p = player_->window().Snapshot().PixelAt(Middle(box).first, Middle(box).second);
  const int shown = mkclip::FrameFromColour(p.r, p.g, p.b);
  EXPECT_EQ(shown, StreamFrameDue(player_->PlayTime())) << "at " << player_->PlayTime() << " ms";
  EXPECT_FALSE(player_->AnyPluginFailed());
}

// A jump into the streamed movie never leaves its box empty, on the test's
// clock: the page is drawn anew, and on every pass of the loop after the
// jump (each a frame a window may show) the box shows the picture of
// before the jump until the due one, and no window (the player's status
// overlay) stands over it. From the page before the stream's, paused and
// playing, to 5:50 and its neighbours, back and forth.
TEST_F(SamplePlayTest, AJumpIntoTheStreamedMovieNeverLeavesItsBoxEmpty) {
  constexpr uint32_t kStart = QVX_SAMPLE_STREAM_START;
  ASSERT_NO_FATAL_FAILURE(PlayRecordingStepped());
  platform::gfx::Rect box;
  ASSERT_NO_FATAL_FAILURE(FindStreamBox(box));
  auto shown = [&](const platform::gfx::Image& shot) { return sampletest::MovieFrameShown(shot, box); };
  // A window over the box (in screen coordinates).
  auto covered = [&] {
    const platform::gfx::Rect on_screen = box.Offset(player_->window().screen_frame().x(),
                                                     player_->window().screen_frame().y());
    for (platform::ui::Window* child : player_->window().child_windows())
      if (child->IsVisible() && !child->screen_frame().Intersection(on_screen).IsEmpty()) return true;
    return false;
  };
  auto in_time = [](int n, uint32_t t) { return n >= StreamFrameDue(t - 20) && n <= StreamFrameDue(t + 20); };
  struct Case {
    uint32_t from;  // the page before the stream's at 330 s
    uint32_t to;
    bool playing;
  };
  for (const Case& c : {Case{kStart + 3000, 350000, false}, Case{kStart + 3000, 350000, true}, Case{330000, 350000, false},
                        Case{330000, 350000, true}, Case{kStart + 2000, 349000, false}, Case{kStart + 2000, 351000, true},
                        Case{kStart + 9000, kStart + 2000, false}}) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.to) + (c.playing ? ", playing" : ", paused"));
    player_->Resume();
    player_->Jump(c.from);
    platform::RunLoop::Current().RunFor(1500ms);
    if (!c.playing) player_->Pause();
    const int before = c.from >= kStart ? shown(player_->window().Snapshot()) : -1;
    if (c.from >= kStart) {
      ASSERT_TRUE(in_time(before, player_->PlayTime())) << "frame " << before;
    }
    player_->Jump(c.to);
    bool due = false;
    for (int ms = 2; ms <= 400; ms += 2) {
      platform::RunLoop::Current().RunFor(2ms);
      const uint32_t t = player_->PlayTime();
      const int n = shown(player_->window().Snapshot());
      ASSERT_FALSE(covered()) << "a window over the box " << ms << " ms after the jump";
      due = due || in_time(n, t);
      ASSERT_TRUE(in_time(n, t) || (!due && n == before && before >= 0))
          << "frame " << n << " " << ms << " ms after the jump, at " << t << " ms (" << StreamFrameDue(t)
          << " due, " << before << " before)";
    }
    EXPECT_TRUE(due);
  }
  EXPECT_FALSE(player_->AnyPluginFailed());
}

}  // namespace

#ifdef QVX_QVXSTREAM
namespace {

// A streamed movie whose key frames are a second apart (every fifteenth
// picture), written by the tool while testing, played with the sample's
// script. A jump to a picture well after its key frame decodes the
// pictures from there, yet only the due one shows: none of those before
// it, one by one or at all, and it within 100 ms; from it on the pictures
// keep their times.
TEST_F(SamplePlayTest, AJumpBetweenTheStreamsKeyFramesShowsOnlyTheDuePicture) {
  constexpr uint32_t kStart = QVX_SAMPLE_STREAM_START, kSeconds = 6, kKeyEvery = 15;
  std::string dir = (std::filesystem::temp_directory_path() / "sample_stream_XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string in = dir + "/in.qvxscript", out = dir + "/out.qvxscript";
  std::ofstream(in) << "\n";
  const int status =
      qvx_testing::RunToEnd({QVX_QVXSTREAM, app_, in, out, std::to_string(QVX_SAMPLE_STREAM_SOURCE),
                             std::to_string(kStart), std::to_string(kSeconds), std::to_string(QVX_SAMPLE_MOVIE_FPS),
                             std::to_string(kKeyEvery)});
  const std::string lines = ReadAll(out);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(status, 0);
  ASSERT_NE(lines.find(" raw "), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(PlayScriptStepped(lines, kStart + 300));
  platform::gfx::Rect box;
  ASSERT_NO_FATAL_FAILURE(FindStreamBox(box));
  auto shown = [&] {
    const auto p = player_->window().Snapshot().PixelAt(Middle(box).first, Middle(box).second);
    return mkclip::FrameFromColour(p.r, p.g, p.b);
  };
  const int last = int(qvxstream::MovieFrameAt(kSeconds * 1000, QVX_SAMPLE_MOVIE_FPS));
  std::set<uint32_t> pictures;  // RTP time stamps of the packets fetched after the jump
  player_->on_answered = [&](uint32_t channel, uint32_t kind, std::span<const uint8_t> bytes) {
    CPSESendRawPDU raw;
    if (channel != qvxstream::kStreamChannel || kind != QVX_PSE_SEND_CC_RAW_DATA ||
        QVXPduFromBytes(raw, bytes.data(), bytes.size()) != 1 || (raw.GetFlags() & 0x40) == 0 || raw.GetDataLen() < 12)
      return;
    const uint8_t* d = raw.GetData();
    pictures.insert((uint32_t{d[4]} << 24) | (uint32_t{d[5]} << 16) | (uint32_t{d[6]} << 8) | d[7]);
  };
  // Twelve pictures after the key frame of the second second.
  const uint32_t target = kStart + qvxcams::FrameTime(kKeyEvery + 12) + 10;
  const int due = StreamFrameDue(target);
  player_->Jump(target);
  int due_after = -1;  // ms after the jump
  for (int ms = 0; ms <= 300; ++ms) {
    const int n = shown();
    const uint32_t t = player_->PlayTime();
    if (due_after < 0 && n == due) due_after = ms;
    if (due_after < 0) {
      // Nothing of the movie yet (black or the page) is all that may show.
      EXPECT_FALSE(n > 0 && n <= last) << "frame " << n << " " << ms << " ms after the jump, before the due " << due;
      if (n > 0 && n <= last) break;
    } else {
      const bool in_time = n >= StreamFrameDue(t - 20) && n <= StreamFrameDue(t + 20);
      EXPECT_TRUE(in_time) << "frame " << n << " at " << t << " ms, " << StreamFrameDue(t) << " due";
      if (!in_time) break;
    }
    platform::RunLoop::Current().RunFor(1ms);
  }
  player_->on_answered = nullptr;
  EXPECT_GE(pictures.size(), 3u) << "the jump decoded from a key frame only this many pictures before the due one";
  EXPECT_GE(due_after, 0) << "the due picture never showed";
  EXPECT_LE(due_after, 100);
  EXPECT_FALSE(player_->AnyPluginFailed());
}

}  // namespace
#endif

namespace {

// Headless, a jump onto the media page shows the Flash movie on the frame
// due there, held or playing as straight play has it: played from its
// first frame at 286 s at 12 frames a second, held from 289.5 s. The play
// runs in a child process of its own (the web engine draws on a private
// display that stays for the process's life).
TEST_F(SamplePlayTest, AHeadlessJumpOntoTheFlashMovieShowsTheFrameDue) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "whole plays of the sample run in the optimised build";
#endif
  if (!std::filesystem::exists(app_ + "/inlayplayer.bundle/Resources/awayfl-player.umd.js"))
    GTEST_SKIP() << "no Flash runtime (scripts/setup installs it)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto play = [&] {
    platform::ui::WindowSystem::SetPrivateDisplayAllowed(true);
    qvxpfw::Recording recording;
    std::string error;
    if (!recording.Load(QVX_SAMPLE_RECORDING, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::_Exit(2);
    }
    // No sound device: the voices are left out.
    std::erase_if(recording.channels(), [](const qvxpfw::RecordedChannel& c) { return c.id == 5 || c.id == 20; });
    qvxpfw::Player::Config config;
    config.bundle_folder = app_;
    config.headless = true;
    config.step_clock = &clock_;
    config.window_size = {1280, 800};
    player_ = qvxpfw::Player::Create(std::move(recording), config, &error);
    if (!player_) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::_Exit(2);
    }
    player_->Play(0);
    platform::RunLoop::Current().RunFor(1s);
    player_->Pause();
    auto due = [](uint32_t t) { return t < 286000 ? 0 : int((std::min(t, 289500u) - 286000) * 12 / 1000); };
    struct Case {
      uint32_t to;
      bool playing;
    };
    int wrong = 0;
    for (const Case& c : {Case{287800, false}, Case{291100, false}, Case{285600, false}, Case{287800, true},
                          Case{297000, false}, Case{288600, false}}) {
      if (c.playing) {
        player_->Resume();
      } else {
        player_->Pause();
      }
      player_->Jump(c.to);
      // Half a second after the jump; paused, the clock stands.
      platform::RunLoop::Current().RunFor(500ms);
      const platform::gfx::Image shot = player_->window().Snapshot();
      const int frame = sampletest::FlashFrameShown(shot, platform::gfx::Rect(0, 0, shot.width(), shot.height()));
      const int want = due(player_->PlayTime());
      if (frame < want - 1 || frame > want + 1) {
        std::fprintf(stderr, "jump to %u ms%s: frame %d at %u ms, due %d\n", c.to, c.playing ? ", playing" : "",
                     frame, player_->PlayTime(), want);
        ++wrong;
      }
    }
    player_.reset();
    std::_Exit(wrong == 0 ? 0 : 1);
  };
  EXPECT_EXIT(play(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
