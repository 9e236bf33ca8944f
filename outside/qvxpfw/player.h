// Plays one recording through one channel plug-in per recorded channel.
// Its parts have one job each: the plug-in set (load, wire, per-plug-in
// policy), the play clock, record delivery and data requests, and the
// window (layout, seek bar, keys, snapshots); Player ties them together.
//
// The clock runs on the calling thread's run loop (a one-shot timer re-armed
// every tick), so a ManualClock drives it exactly. Records are delivered
// when the clock reaches their time (in a window, the packets a channel
// queues up to its lead earlier), in time order across channels (ties in
// channel order). A plug-in that must wait for data holds the clock until it
// is ready, or until a bounded wait ends. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "outside/qvxpfw/channel_status.h"
#include "outside/qvxpfw/play_clock.h"
#include "outside/qvxpfw/player_window.h"
#include "outside/qvxpfw/plugin_policy.h"
#include "outside/qvxpfw/recording.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/size.h"
#include "platform/ui/window_system.h"

namespace platform {
class TickThreadStepper;
}

namespace platform::ui {
struct KeyEvent;
class View;
class Window;
}  // namespace platform::ui

namespace qvxpfw {

class DataRequests;
class PluginSet;

class Player {
 public:
  struct Config {
    std::string bundle_folder;  // where NAME.bundle is looked for
    platform::ui::WindowBackendKind backend = platform::ui::WindowBackendKind::kOffscreen;
    platform::gfx::Size window_size{1280, 800};
    // Headless: the play ends (on_finished) at the end of the recording (its
    // last record, or a later snapshot), or at until_ms when given. In a
    // window it runs until closed; its clock stands at that end.
    bool headless = true;
    std::optional<uint32_t> until_ms;
    std::vector<uint32_t> snapshot_times_ms;  // any order
    std::string output_folder = ".";          // snapshot-<ms>.png go here
    // The longest the clock waits for a plug-in that waits for data.
    uint32_t max_wait_ms = 10000;
    // Policies by bundle name; empty: the built-in table.
    PolicyLookup policies;
    // Headless: the manual clock of the run loop. While the player lives it
    // is also the process clock, and the tick threads its plug-ins start
    // with their instances are stepped on it, 1 ms of play at a time, so
    // their sound follows the play.
    platform::ManualClock* step_clock = nullptr;
    // Seeds the C library's random numbers when the player is made, so the
    // choices plug-ins draw from them (a slide transition picked at random
    // among listed ones) come out the same on every play of a recording.
    unsigned random_seed = 1;
  };
  using State = PlayClock::State;
  using ChannelStatus = qvxpfw::ChannelStatus;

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
  // Hands each channel the records it needs up to t, the last of them with
  // sub code 2002, then tells it to jump: one that keeps its records gets
  // those not handed yet; any other is cleared first and gets all again
  // (either without sync records where its policy says so).
  void Jump(uint32_t t);
  // Clear command to every channel, then those that need it are wired again.
  void Clear();
  void Mute(bool mute);
  // The control bar's and the keys' commands: play or pause by the state
  // (after the end, from the start); a jump that plays on after a drag of
  // the seek bar; a jump while the bar is dragged (one per turn of the
  // loop; the sound waits for the release); the player's stream volume.
  void PlayOrPause();
  void Seek(uint32_t t);
  void Scrub(uint32_t t);
  void SetVolume(double volume);
  double volume() const { return volume_; }
  bool muted() const { return muted_; }

  State state() const { return clock_.state(); }
  uint32_t PlayTime() const { return clock_.Now(); }
  uint32_t EndTime() const { return end_time_; }
  // The headless play reached its end (on_finished was called).
  bool finished() const { return finished_; }
  // Asked-for snapshots not written (yet).
  size_t PendingSnapshots() const { return pending_snapshots_.size(); }
  platform::ui::Window& window() { return window_->window(); }
  PlayerWindow& player_window() { return *window_; }
  std::vector<ChannelStatus> Channels() const;
  // A plug-in failed during the play (the others played on).
  bool AnyPluginFailed() const;
  // Snapshot files written so far, in order.
  const std::vector<std::string>& snapshots() const { return written_; }

  // The headless play reached its end.
  std::function<void()> on_finished;
  // Something the play cannot go on without failed (a snapshot could not
  // be written); the clock is stopped.
  std::function<void(const std::string&)> on_failed;
  // One plug-in failed (channel id, why); the play goes on without it.
  std::function<void(uint32_t channel, const std::string&)> on_plugin_failed;
  // One plug-in plays on without a record it could not read (channel id,
  // which and why), told once per record.
  std::function<void(uint32_t channel, const std::string&)> on_record_lost;
  // The window's close box.
  std::function<void()> on_window_closed;
  // A recording chosen in the window's Open panel or dropped on it.
  std::function<void(const std::string& path)> on_open_request;
  // The play time shown, each time its whole second changes. Headless
  // without it, the clock skips the ticks no timer or record needs.
  std::function<void(uint32_t ms)> on_time;
  // Told of every record handed to a plug-in (channel id, time, sub code).
  std::function<void(uint32_t channel, uint32_t time, uint32_t sub_code)> on_delivered;
  // Told of every record handed to a plug-in in answer to its data
  // requests (channel id, kind, the record).
  std::function<void(uint32_t channel, uint32_t kind, std::span<const uint8_t> bytes)> on_answered;

 private:
  Player(Recording recording, Config config);
  bool Load(std::string* error);
  void Run(uint32_t from);
  void PlayAfterJump();
  // planning: the tick is one of the plan (see Tick), which sets the next.
  void ScheduleTick(bool planning);
  // The earliest of the next record (one taken ahead: half its lead before
  // its time), the next snapshot and the end; now when one of them is
  // already due. slack: how much earlier a tick may still serve it (half
  // the lead of one taken ahead, else 0).
  // Without snapshots: the records and the end only.
  uint32_t NextDueTime(uint32_t now, uint32_t* slack = nullptr, bool snapshots = true) const;
  // by_timer: the tick's own timer, not a play command or a wait's end.
  void Tick(bool by_timer = false);
  void DeliverUpTo(uint32_t t);
  // Headless, a plug-in that takes records in on a timer of its own gets
  // those up to the next snapshot that much earlier, so the snapshot shows
  // what is stamped at or before its time: the latest time its records are
  // delivered to at play time t.
  uint32_t DeliveryLimit(size_t index, uint32_t t) const;
  // When record k of channel i is handed over: its time, or in a window
  // earlier for a channel that takes its queued records ahead.
  uint32_t HandOverTime(size_t i, size_t k) const;
  // How long after its time a record of channel i is handed over: the
  // sound output's latency for one whose pictures go with the sound.
  uint32_t HeardLag(size_t i) const;
  // How long before a snapshot that is.
  uint32_t IntakeLead() const;
  void Deliver(size_t index, const RecordedRecord& rec, uint32_t sub_code);
  void SetTimeEverywhere(uint32_t t);
  void TakeSnapshotsUpTo(uint32_t t);
  // A few time updates while the clock stands at the end.
  void Settle();
  // The play button's picture and the sound server's cork follow the state.
  void ShowState();
  void ShowTime(uint32_t t);
  void Finish();
  void Fail(const std::string& why);
  // Waiting for data.
  bool AnyWaiting() const;
  void StartWaiting(size_t index);
  void StopWaiting(size_t index);
  void WaitIfNeeded();
  void ResumeIfReady();
  void WaitTimedOut();
  void ShowWaiting();

  // The plug-ins' calls on the host.
  class Events;
  void OnReady(size_t index);
  void OnNeedWait(size_t index);
  void OnFailed(size_t index);
  void OnRecordLost(size_t index);

  Recording recording_;
  Config config_;
  platform::RunLoop& loop_;
  PlayClock clock_;
  std::unique_ptr<PlayerWindow> window_;
  std::unique_ptr<Events> events_;
  std::unique_ptr<PluginSet> plugins_;
  std::unique_ptr<DataRequests> requests_;
  uint32_t shown_second_ = UINT32_MAX;
  std::optional<bool> told_paused_;  // what the sound server was last told
  bool jumping_ = false;             // inside Jump
  uint32_t end_time_ = 0;
  uint32_t play_end_ = 0;  // where the clock ends: until_ms or end_time_
  bool finished_ = false;
  std::vector<size_t> next_;                 // per channel: first record not delivered yet
  std::vector<size_t> handed_;               // per channel: first record never handed over
  // Per channel, per record: how long before its time it is handed over.
  std::vector<std::vector<uint32_t>> ahead_;
  // Per channel with media packets, per record: the packet's head, or none
  // for a record that is not one (read once: a jump looks at them all).
  std::vector<std::vector<std::optional<MediaPacketHead>>> media_heads_;
  // The sound output's latency as the last tick read it (ms).
  uint32_t heard_lag_ms_ = 0;
  std::vector<uint32_t> pending_snapshots_;  // ascending
  std::vector<std::string> written_;
  platform::ScopedTimer tick_;
  platform::ScopedTimer refresh_timer_;
  platform::ScopedTimer wait_timer_;
  std::unique_ptr<platform::TickThreadStepper> stepper_;
  // Headless: the next tick the recording alone brings (see ScheduleTick).
  uint32_t planned_tick_ = 0;
  // The play time the tick was last set for.
  uint32_t tick_at_ = 0;
  int settle_left_ = 0;
  bool delivered_any_ = false;
  bool handing_over_ = false;     // a jump hands the records up to its window over
  bool play_after_jump_ = false;  // a jump while playing: the play command follows when the clock moves
  bool scrubbing_ = false;
  bool scrub_resumes_ = false;
  // Standing at the end after a jump made while paused: a jump back from
  // there stays paused, as from any other paused time.
  bool ended_paused_ = false;
  bool scrub_task_pending_ = false;
  uint32_t scrub_to_ = 0;
  double volume_ = 1;
  bool muted_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qvxpfw
