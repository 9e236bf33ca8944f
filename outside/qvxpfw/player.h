// Plays one recording: loads one channel plug-in per recorded channel from
// a folder, wires the contract's interfaces both ways, hosts every
// channel's view side by side in one window and drives the channels with
// records, play commands and the play clock.
//
// The clock runs on the calling thread's run loop (a one-shot timer re-armed
// every tick), so a ManualClock drives it exactly. Records are delivered
// when the clock reaches their time, in time order across channels (ties in
// channel order). Data requests are answered from the recording's data
// files on the next loop pass, never inside the plug-in's call.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/qvxpfw/recording.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/size.h"
#include "platform/ui/window_system.h"

namespace platform {
class Bundle;
namespace ui {
struct KeyEvent;
class View;
class Window;
}  // namespace ui
}  // namespace platform

namespace qvxpfw {

class Player {
 public:
  struct Config {
    std::string bundle_folder;  // where NAME.bundle is looked for
    platform::ui::WindowBackendKind backend = platform::ui::WindowBackendKind::kOffscreen;
    platform::gfx::Size window_size{960, 540};
    // Headless: the play ends (on_finished) after the last snapshot, or at
    // the last record without snapshots. In a window it runs until closed.
    bool headless = true;
    std::vector<uint32_t> snapshot_times_ms;  // any order
    std::string output_folder = ".";          // snapshot-<ms>.png go here
  };
  enum class State { kStopped, kPlaying, kPaused, kEnded };

  // What the host learnt from one channel.
  struct ChannelStatus {
    uint32_t id = 0;
    std::string bundle;
    int ready_calls = 0;  // host control slot 3
    std::optional<std::pair<uint32_t, uint32_t>> session_range;  // from the notice
    int refused_requests = 0;
  };

  // Loads and wires every channel; null with error set when a bundle is
  // missing, lacks an export or refuses to be wired. Nothing is delivered
  // yet.
  static std::unique_ptr<Player> Create(Recording recording, Config config, std::string* error);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Play commands. Play(from) starts the clock; from > 0, or a play after
  // records were delivered, first jumps there.
  void Play(uint32_t from = 0);
  void Pause();
  void Resume();
  void Stop();
  // Clears every channel, delivers again each channel's records up to t,
  // the last of them with sub code 2002, then tells the channel to jump.
  void Jump(uint32_t t);
  // Clear command to every channel, then each is wired again.
  void Clear();
  void Mute(bool mute);

  State state() const { return state_; }
  uint32_t PlayTime() const;
  uint32_t EndTime() const { return end_time_; }
  platform::ui::Window& window() { return *window_; }
  std::vector<ChannelStatus> Channels() const;
  // Snapshot files written so far, in order.
  const std::vector<std::string>& snapshots() const { return written_; }

  // The headless play reached its end.
  std::function<void()> on_finished;
  // Something the play cannot go on without failed (a snapshot could not
  // be written); the clock is stopped.
  std::function<void(const std::string&)> on_failed;
  // The window's close box.
  std::function<void()> on_window_closed;
  // The play time shown, each time its whole second changes. Headless
  // without it, the clock skips the ticks no timer or record needs.
  std::function<void(uint32_t ms)> on_time;
  // Told of every record handed to a plug-in (channel id, time, sub code).
  std::function<void(uint32_t channel, uint32_t time, uint32_t sub_code)> on_delivered;

 private:
  struct Channel;
  class ChannelHost;
  struct Answer {
    size_t channel;
    std::vector<uint8_t> bytes;
  };

  Player(Recording recording, Config config);
  bool Load(std::string* error);
  void ScheduleTick();
  // The earliest of the next record, the next snapshot and the end; now
  // when one of them is already due.
  uint32_t NextDueTime(uint32_t now) const;
  void Tick();
  void DeliverUpTo(uint32_t t);
  void Deliver(Channel& ch, const RecordedRecord& rec, uint32_t sub_code);
  void SetTimeEverywhere(uint32_t t);
  void TakeSnapshotsUpTo(uint32_t t);
  void Command(uint32_t command, uint32_t value);
  // QVXInitCCInterface with the channel's host interfaces; false when the
  // plug-in hands back no sink or control.
  bool Wire(Channel& ch);
  void ClearEverywhere(uint32_t t);
  void Settle();
  // Space pauses and resumes, left and right jump 10 s, Home to the start.
  bool HandleKey(const platform::ui::KeyEvent& e);
  // The time bar and on_time.
  void ShowTime(uint32_t t);
  void Finish();
  void Fail(const std::string& why);
  // Host interfaces, per channel.
  int OnRequestData(size_t channel, uint32_t kind, uint32_t length, const unsigned char* bytes);
  void OnReady(size_t channel);
  void OnNotice(size_t channel, uint32_t kind, const void* record);
  void DeliverAnswers();

  Recording recording_;
  Config config_;
  platform::RunLoop& loop_;
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::View* strip_ = nullptr;     // owned by the window's content view
  platform::ui::View* time_bar_ = nullptr;  // the same
  uint32_t shown_second_ = UINT32_MAX;
  std::vector<std::unique_ptr<Channel>> channels_;
  State state_ = State::kStopped;
  uint32_t base_ms_ = 0;             // play time when the clock last started or stopped
  platform::Duration started_at_{};  // loop time when the clock last started
  uint32_t end_time_ = 0;
  std::vector<uint32_t> pending_snapshots_;  // ascending
  std::vector<std::string> written_;
  platform::RunLoop::TimerId tick_ = 0;
  platform::RunLoop::TimerId answer_timer_ = 0;
  platform::RunLoop::TimerId refresh_timer_ = 0;
  int settle_left_ = 0;
  std::deque<Answer> answers_;
  uint32_t next_request_id_ = 1;
  bool delivered_any_ = false;
};

}  // namespace qvxpfw
