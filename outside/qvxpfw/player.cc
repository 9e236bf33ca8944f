#include "outside/qvxpfw/player.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <limits>

#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/playercontract/trace_front.h"
#include "outside/qvxpfw/data_requests.h"
#include "outside/qvxpfw/options.h"
#include "outside/qvxpfw/plugin_set.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/paths.h"
#include "platform/base/process_clock.h"
#include "platform/base/tick_thread.h"
#include "platform/ui/key_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace qvxpfw {
namespace {

constexpr char kTraceModule[] = "QVXPFW";
constexpr uint32_t kTickMs = 20;
// In a window the tick lands on each record's hand-over time; between
// them it comes at each multiple of this in play time: ten time updates a
// second move the shown time and the seek knob smoothly enough, and the
// document's 100 ms message timer shares their wakes.
constexpr uint32_t kWindowTickMs = 100;
constexpr uint32_t kTickLeewayMs = 5;
// How early a tick of that beat may come, on a wake that comes anyway (the
// document's message timer allows as much): the next beat is then the one
// after.
constexpr uint32_t kBeatLeewayMs = 50;
// Time updates while the clock stands at the end.
constexpr uint32_t kSettleMs = 200;
constexpr int kSettleUpdates = 5;

uint32_t JumpWindowEnd(const PluginPolicy& policy, uint32_t t) {
  const uint64_t end = uint64_t{t} + policy.jump_window_ms;
  return static_cast<uint32_t>(std::min<uint64_t>(end, std::numeric_limits<uint32_t>::max() - 1));
}

}  // namespace

class Player::Events : public PluginSet::Events {
 public:
  explicit Events(Player& player) : player_(player) {}
  int OnRequestData(size_t index, uint32_t kind, uint32_t length, const unsigned char* bytes) override {
    return player_.requests_->Request(index, kind, length, bytes);
  }
  void OnReady(size_t index) override { player_.OnReady(index); }
  void OnNeedWait(size_t index) override { player_.OnNeedWait(index); }
  void OnFailed(size_t index) override { player_.OnFailed(index); }
  void OnRecordLost(size_t index) override { player_.OnRecordLost(index); }

 private:
  Player& player_;
};

Player::Player(Recording recording, Config config)
    : recording_(std::move(recording)),
      config_(std::move(config)),
      loop_(platform::RunLoop::Current()),
      clock_(loop_),
      events_(std::make_unique<Events>(*this)),
      plugins_(std::make_unique<PluginSet>(*events_, config_.policies)),
      requests_(std::make_unique<DataRequests>(recording_, *plugins_, loop_)) {
  end_time_ = recording_.LastRecordTime();
  play_end_ = config_.until_ms.value_or(end_time_);
  requests_->on_answer = [this](size_t index, uint32_t kind, std::span<const uint8_t> bytes) {
    if (on_answered) on_answered(plugins_->at(index).status.id, kind, bytes);
  };
  // A pass's answers (a jump's fetch above all) change many views, several
  // of which ask for the window to be drawn at once: it is drawn once, after.
  requests_->before_pass = [this] {
    if (window_) window_->window().HoldDisplay();
  };
  requests_->after_pass = [this] {
    if (window_) window_->window().ReleaseDisplay();
  };
  pending_snapshots_ = config_.snapshot_times_ms;
  std::sort(pending_snapshots_.begin(), pending_snapshots_.end());
  pending_snapshots_.erase(std::unique(pending_snapshots_.begin(), pending_snapshots_.end()), pending_snapshots_.end());
  if (config_.step_clock != nullptr) {
    // Before any plug-in starts a thread.
    platform::SetProcessClock(config_.step_clock);
    stepper_ = std::make_unique<platform::TickThreadStepper>(*config_.step_clock);
  }
}

std::unique_ptr<Player> Player::Create(Recording recording, Config config, std::string* error) {
  std::srand(config.random_seed);
  std::unique_ptr<Player> p(new Player(std::move(recording), std::move(config)));
  if (!p->Load(error)) return nullptr;
  return p;
}

bool Player::Load(std::string* error) {
  PlayerWindow::Callbacks callbacks;
  callbacks.on_play_pause = [this] { PlayOrPause(); };
  callbacks.on_seek = [this](uint32_t t) { Seek(t); };
  callbacks.on_scrub = [this](uint32_t t) { Scrub(t); };
  callbacks.on_volume = [this](double v) { SetVolume(v); };
  callbacks.on_mute = [this](bool m) { Mute(m); };
  callbacks.on_open = [this](const std::string& path) {
    if (on_open_request) on_open_request(path);
  };
  callbacks.on_close = [this] {
    if (on_window_closed) on_window_closed();
  };
  window_ = std::make_unique<PlayerWindow>(config_.backend, config_.window_size, std::move(callbacks));
  const bool loaded = plugins_->Load(
      recording_, config_.bundle_folder,
      [this](size_t index, const PluginPolicy& policy) {
        return window_->AddChannel(policy, recording_.channels()[index].bundle);
      },
      error);
  if (!loaded) return false;
  // The plug-ins' threads run whenever one has something due, and the clock
  // jumps from one such time (or timer of ours) to the next.
  if (stepper_) stepper_->Attach(loop_);
  next_.assign(plugins_->size(), 0);
  handed_.assign(plugins_->size(), 0);
  ahead_.assign(plugins_->size(), {});
  media_heads_.assign(plugins_->size(), {});
  for (size_t i = 0; i < plugins_->size(); ++i) {
    const PluginSet::Plugin& p = plugins_->at(i);
    if (p.policy.media_packet == nullptr) continue;
    MediaPacketHead head;
    for (const RecordedRecord& rec : p.recorded->records) {
      media_heads_[i].push_back(p.policy.media_packet(rec.kind, rec.bytes, &head) ? std::optional(head) : std::nullopt);
    }
  }
  for (size_t i = 0; i < plugins_->size() && !config_.headless; ++i) {
    const PluginSet::Plugin& p = plugins_->at(i);
    if (p.policy.takes_ahead_ms == 0 || p.policy.dropped_by_jump == nullptr) continue;
    for (const RecordedRecord& rec : p.recorded->records) {
      ahead_[i].push_back(p.policy.dropped_by_jump(p.status.id, rec.kind, rec.bytes) ? p.policy.takes_ahead_ms : 0);
    }
  }
  ShowTime(0);
  ShowWaiting();
  window_->Show();
  return true;
}

Player::~Player() {
  if (!config_.headless) platform::audio::SetPlaybackPaused(false);
  tick_.Cancel();
  refresh_timer_.Cancel();
  wait_timer_.Cancel();
  // Plug-ins first (their views leave ours), then the window, then the code.
  plugins_->DeleteInstances();
  window_.reset();
  if (stepper_) {
    stepper_.reset();
    platform::SetProcessClock(nullptr);
  }
}

void Player::PlayOrPause() {
  if (state() == State::kPlaying || state() == State::kWaiting) {
    Pause();
  } else if (state() == State::kPaused) {
    Resume();
  } else if (state() == State::kEnded && !config_.headless) {
    // As Home does after the play ran out: the jump plays again, and no
    // play command follows it (one would start the channels over and wait
    // for their data again).
    ended_paused_ = false;
    Seek(0);
  } else {
    const uint32_t now = PlayTime();
    Play(now < end_time_ ? now : 0);
  }
}

void Player::Seek(uint32_t t) {
  t = std::min(t, end_time_);
  // Let go where the last drag's jump already is: nothing to jump again.
  const bool there = scrubbing_ && !scrub_task_pending_ && t == PlayTime();
  scrub_task_pending_ = false;
  const bool resume = scrubbing_ && scrub_resumes_;
  scrubbing_ = false;
  if (!there) Jump(t);
  if (resume) Resume();
}

void Player::Scrub(uint32_t t) {
  if (!scrubbing_) {
    // The sound stops while the picture follows the mouse; the play goes
    // on from where the bar is let go.
    scrubbing_ = true;
    scrub_resumes_ = state() == State::kPlaying || state() == State::kWaiting ||
                     (state() == State::kEnded && !ended_paused_);
    if (state() == State::kEnded) {
      clock_.Stand(State::kPaused);  // a jump from the end would play
    } else {
      Pause();
    }
  }
  scrub_to_ = std::min(t, end_time_);
  // Drags come faster than a jump is drawn: one jump per turn of the loop,
  // to where the mouse is by then.
  if (scrub_task_pending_) return;
  scrub_task_pending_ = true;
  loop_.PostTask([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired() || !scrub_task_pending_) return;
    scrub_task_pending_ = false;
    Jump(scrub_to_);
  });
}

// The volume is applied once, to everything the process plays. The
// channels are not told (control information 1): every channel's sound,
// embedded movies included, passes through the process output, so a
// channel volume on top would attenuate twice.
void Player::SetVolume(double volume) {
  volume_ = volume;
  platform::audio::SetPlaybackVolume(static_cast<float>(volume));
  window_->ShowVolume(volume_, muted_);
}

void Player::ShowState() {
  const bool playing = state() == State::kPlaying || state() == State::kWaiting;
  window_->ShowPlaying(playing);
  // The sound server stops asking for sound while nothing plays. Told on
  // a change only: this runs on every tick. A jump while playing stands
  // the clock and runs it again: the server hears where it ends up, not
  // a pause and a resume (each wakes its thread in the middle of the jump).
  if (!config_.headless && !jumping_ && told_paused_ != !playing) {
    told_paused_ = !playing;
    platform::audio::SetPlaybackPaused(!playing);
  }
}

void Player::ShowTime(uint32_t t) {
  window_->ShowTime(t, end_time_);
  ShowState();
  if (on_time && t / 1000 != shown_second_) {
    shown_second_ = t / 1000;
    on_time(t);
  }
}

void Player::SetTimeEverywhere(uint32_t t) {
  plugins_->SetTime(t);
  ShowTime(t);
}

void Player::Run(uint32_t from) {
  clock_.Run(from);
  WaitIfNeeded();
  if (!clock_.running()) return;
  PlayAfterJump();
  Tick();
}

void Player::PlayAfterJump() {
  // A jump stops the media channels' sound; it plays on from the new time
  // once the clock moves again.
  if (!play_after_jump_) return;
  play_after_jump_ = false;
  plugins_->Command(QVX_PFW_CC_CMD_PLAY, PlayTime());
}

void Player::Play(uint32_t from) {
  if (state() == State::kPlaying || state() == State::kWaiting) return;
  if (from > 0 || delivered_any_) {
    Jump(from);
  } else {
    clock_.Stand(0, State::kStopped);
    // A media channel's index is recorded at the start, and what data it
    // needs follows from it: it gets those records before it is asked.
    for (size_t i = 0; i < plugins_->size(); ++i) {
      if (!plugins_->at(i).policy.ready_after_jump) continue;
      const auto& recs = plugins_->at(i).recorded->records;
      while (next_[i] < recs.size() && recs[next_[i]].time == 0) {
        const RecordedRecord& rec = recs[next_[i]++];
        Deliver(i, rec, rec.sub_code);
      }
      handed_[i] = std::max(handed_[i], next_[i]);
    }
    // Which recorded data each channel needs for the whole play.
    plugins_->NotifyRequestData(plugins_->NewRequestId(), end_time_);
  }
  const uint32_t at = PlayTime();
  plugins_->Command(QVX_PFW_CC_CMD_PLAY, at);
  Run(at);
}

void Player::Pause() {
  if (state() != State::kPlaying && state() != State::kWaiting) return;
  // The channels hold as the records due by the pause have them: those a
  // late tick (a busy machine's) has not handed over yet go first.
  const uint32_t t = PlayTime();
  DeliverUpTo(t);
  clock_.Stand(t, State::kPaused);
  play_after_jump_ = false;
  tick_.Cancel();
  wait_timer_.Cancel();
  plugins_->Command(QVX_PFW_CC_CMD_PAUSE, PlayTime());
  // Headless ticks skip ahead: the channels learn where the clock stands.
  SetTimeEverywhere(PlayTime());
}

void Player::Resume() {
  if (state() != State::kPaused) return;
  plugins_->Command(QVX_PFW_CC_CMD_RESUME, PlayTime());
  Run(PlayTime());
}

void Player::Stop() {
  play_after_jump_ = false;
  tick_.Cancel();
  wait_timer_.Cancel();
  plugins_->Command(QVX_PFW_CC_CMD_STOP, PlayTime());
  clock_.Stand(0, State::kStopped);
  ShowState();
}

namespace {

using MediaHeads = std::vector<std::optional<MediaPacketHead>>;

// Of records [0, n): the first media packet of the last run of packets
// from one source (other records between them do not end the run); 0 when
// there is none.
size_t SourceTakeOver(const MediaHeads& heads, size_t n) {
  size_t run = n;
  uint32_t last_source = 0;
  for (size_t k = n; k > 0; --k) {
    const std::optional<MediaPacketHead>& head = heads[k - 1];
    if (!head) continue;
    if (run != n && head->source != last_source) return run;
    last_source = head->source;
    run = k - 1;
  }
  return 0;
}

// Of the one source's packets in records [from, n): the first of the last
// key frame the channel's index lists whose picture is whole before record
// n (a packet of a later picture follows it); from when there is none.
size_t KeyFrameStart(const PluginSet::Plugin& p, const MediaHeads& heads, size_t from, size_t n) {
  const auto& recs = p.recorded->records;
  if (p.policy.key_frame_times == nullptr || from >= n) return from;
  std::vector<uint32_t> keys;
  for (size_t k = 0; k < n; ++k) p.policy.key_frame_times(recs[k].kind, recs[k].bytes, &keys);
  std::sort(keys.begin(), keys.end());
  for (auto key = keys.rbegin(); key != keys.rend() && *key > recs[from].time; ++key) {
    size_t k = static_cast<size_t>(std::lower_bound(recs.begin() + from, recs.begin() + n, *key,
                                                    [](const RecordedRecord& r, uint32_t time) { return r.time < time; }) -
                                   recs.begin());
    while (k < n && !heads[k]) ++k;
    if (k == n) continue;
    const uint32_t stamp = heads[k]->stamp;
    for (size_t later = k + 1; later < n; ++later) {
      if (heads[later] && heads[later]->stamp != stamp) return k;
    }
  }
  return from;
}

}  // namespace

void Player::Jump(uint32_t t) {
  // Drawn once when the jump has handed everything over, not as each view
  // it clears or fills asks.
  struct Held {
    Player& player;
    explicit Held(Player& p) : player(p) {
      player.window_->window().HoldDisplay();
      player.jumping_ = true;
    }
    ~Held() {
      player.jumping_ = false;
      player.ShowState();
      player.window_->window().ReleaseDisplay();
    }
  } held(*this);
  // In a window a jump from the end the play ran to plays again from
  // there; from an end a paused jump reached it stays paused.
  const bool was_running = clock_.running() || state() == State::kWaiting ||
                           (state() == State::kEnded && !config_.headless && t < end_time_ && !ended_paused_);
  requests_->DropPending();
  // Those that keep what they were handed rebuild the jump time from it;
  // the others start again from a clear.
  plugins_->Clear(t, [](const PluginSet::Plugin& p) { return !p.policy.keeps_records; });
  const auto needed = [](const PluginSet::Plugin& p, const RecordedRecord& r) {
    if (p.policy.jump_skips_sync && r.kind == QVX_PSE_SEND_CC_SYNC_DATA) return false;
    return p.policy.dropped_by_jump == nullptr || !p.policy.dropped_by_jump(p.status.id, r.kind, r.bytes);
  };
  // Records [from, to) of plug-in i, the last one needed marked as the end
  // of the delivery.
  // Media packets below media_from are left out.
  struct HandOver {
    size_t i, from, to, last, media_from;
  };
  const auto hand_over = [&](const HandOver& h) {
    PluginSet::Plugin& p = plugins_->at(h.i);
    const auto& recs = p.recorded->records;
    const MediaHeads& heads = media_heads_[h.i];
    handing_over_ = true;
    for (size_t k = h.from; k < h.to; ++k) {
      if (k < h.media_from && heads[k]) continue;
      if (needed(p, recs[k])) Deliver(h.i, recs[k], k == h.last ? QVX_PFW_SUBCODE_LAST_OF_DELIVERY : recs[k].sub_code);
    }
    handing_over_ = false;
  };
  std::vector<HandOver> after_command;
  for (size_t i = 0; i < plugins_->size(); ++i) {
    PluginSet::Plugin& p = plugins_->at(i);
    p.status.waiting = false;
    const auto& recs = p.recorded->records;
    const uint32_t until = JumpWindowEnd(p.policy, t);
    // Records are in time order: the first later than the window.
    const size_t n =
        static_cast<size_t>(std::upper_bound(recs.begin(), recs.end(), until,
                                             [](uint32_t time, const RecordedRecord& r) { return time < r.time; }) -
                            recs.begin());
    const bool keeps = p.policy.keeps_records;
    const size_t from = keeps ? std::min(handed_[i], n) : 0;
    size_t last = n;
    for (size_t k = n; k > from && last == n; --k) {
      if (needed(p, recs[k - 1])) last = k - 1;
    }
    const MediaHeads& heads = media_heads_[i];
    const size_t media_from = p.policy.media_packet != nullptr ? KeyFrameStart(p, heads, SourceTakeOver(heads, n), n) : 0;
    const HandOver h{i, from, n, last, media_from};
    if (p.policy.hands_after_jump_command) {
      after_command.push_back(h);
    } else {
      hand_over(h);
    }
    // Play goes on from the window's end. One that keeps its records is
    // handed again, as play passes them, only those the jump threw away.
    next_[i] = n;
    handed_[i] = keeps ? std::max(handed_[i], n) : n;
    // It says when it has taken in what the jump handed it, or (keeping
    // its records) when it has rebuilt the jump time from them.
    if (handed_[i] > 0 && p.playing() && p.policy.ready_after_jump) p.status.waiting = true;
  }
  State stands = was_running ? State::kPlaying : state() == State::kEnded ? State::kPaused : state();
  // Standing at the end in a window is the end reached, however it got
  // there: the next play goes from the start, as after the end played.
  if (!config_.headless && stands == State::kPaused && t >= end_time_) stands = State::kEnded;
  if (stands != State::kEnded) {
    ended_paused_ = false;
  } else if (state() != State::kEnded) {
    ended_paused_ = true;
  }
  clock_.Stand(t, stands);
  plugins_->Command(QVX_PFW_CC_CMD_JUMP, t);
  for (const HandOver& h : after_command) hand_over(h);
  // Those that wait after a jump fetch the data of the new window while
  // jumping, and learn on the next pass that it is all there.
  for (size_t i = 0; i < plugins_->size(); ++i) {
    PluginSet::Plugin& p = plugins_->at(i);
    if (!p.playing() || !p.policy.ready_after_jump) continue;
    // One asked for a window only gets the records of its range up to the
    // window's end: the later ones come at their times from next_.
    const bool window = p.policy.jump_window_ms != 0;
    if (window) requests_->LeaveOutAfter(i, JumpWindowEnd(p.policy, t));
    plugins_->NotifyRequestData(i, plugins_->NewRequestId(), t, window ? JumpWindowEnd(p.policy, t) : end_time_);
    if (window) requests_->LeaveOutAfter(i, std::nullopt);
    requests_->EndJumpAfterAnswers(i);
  }
  SetTimeEverywhere(t);
  ShowWaiting();
  play_after_jump_ = was_running;
  if (was_running) Run(t);
}

void Player::Clear() {
  requests_->DropPending();
  plugins_->Clear(PlayTime());
  // Those that keep their records lost them: the next delivery hands them
  // their history again.
  for (size_t i = 0; i < plugins_->size(); ++i) {
    if (plugins_->at(i).policy.keeps_records) next_[i] = handed_[i] = 0;
  }
}

void Player::Mute(bool mute) {
  muted_ = mute;
  plugins_->Command(QVX_PFW_CC_CMD_MUTE, mute ? 1 : 0);
  platform::audio::SetPlaybackMuted(mute);
  window_->ShowVolume(volume_, muted_);
}

void Player::Deliver(size_t index, const RecordedRecord& rec, uint32_t sub_code) {
  delivered_any_ = true;
  PluginSet::Plugin& p = plugins_->at(index);
  if (!p.playing()) return;
  if (on_delivered) on_delivered(p.status.id, rec.time, sub_code);
  plugins_->CheckAnswer(
      index, p.sink->OnDataIndication(p.status.id, sub_code, rec.kind, static_cast<uint32_t>(rec.bytes.size()),
                                      rec.bytes.empty() ? nullptr : rec.bytes.data()));
}

uint32_t Player::IntakeLead() const {
  uint32_t lead = 0;
  // Two of its passes: one surely runs between the delivery and the snapshot.
  for (size_t i = 0; i < plugins_->size(); ++i) lead = std::max(lead, 2 * plugins_->at(i).policy.intake_ms);
  return lead;
}

uint32_t Player::HeardLag(size_t i) const { return plugins_->at(i).policy.shown_with_sound ? heard_lag_ms_ : 0; }

uint32_t Player::HandOverTime(size_t i, size_t k) const {
  const uint32_t time = plugins_->at(i).recorded->records[k].time;
  const uint32_t ahead = ahead_[i].empty() ? 0 : ahead_[i][k];
  const uint64_t at = uint64_t{time > ahead ? time - ahead : 0} + HeardLag(i);
  return static_cast<uint32_t>(std::min<uint64_t>(at, kQVXNoTime - 1));
}

uint32_t Player::DeliveryLimit(size_t index, uint32_t t) const {
  const uint32_t intake = plugins_->at(index).policy.intake_ms;
  if (!config_.headless || intake == 0) return t;
  // The latest snapshot that close, not only the next: a snapshot shortly
  // after another still gets its records a whole intake lead before it.
  uint32_t limit = t;
  for (const uint32_t shot : pending_snapshots_) {
    if (shot <= t) continue;
    if (shot - t > 2 * intake) break;
    limit = shot;
  }
  return limit;
}

namespace {

// After a jump back, a channel that keeps its records still holds those
// below its hand-over mark, except what the jump command threw away
// (queued sound): that goes to it again as play passes it.
bool HandedAgain(const PluginSet::Plugin& p, const RecordedRecord& rec) {
  return p.policy.dropped_by_jump != nullptr && p.policy.dropped_by_jump(p.status.id, rec.kind, rec.bytes);
}

}  // namespace

void Player::DeliverUpTo(uint32_t t) {
  // Stops as soon as a plug-in asks to wait: the rest waits with the clock.
  while (clock_.running()) {
    size_t best = plugins_->size();
    for (size_t i = 0; i < plugins_->size(); ++i) {
      const auto& recs = plugins_->at(i).recorded->records;
      if (next_[i] >= recs.size() || HandOverTime(i, next_[i]) > DeliveryLimit(i, t)) continue;
      if (best == plugins_->size() || HandOverTime(i, next_[i]) < HandOverTime(best, next_[best])) best = i;
    }
    if (best == plugins_->size()) return;
    const size_t k = next_[best]++;
    const RecordedRecord& rec = plugins_->at(best).recorded->records[k];
    if (k < handed_[best] && !HandedAgain(plugins_->at(best), rec)) continue;
    handed_[best] = std::max(handed_[best], next_[best]);
    Deliver(best, rec, rec.sub_code);
  }
}

uint32_t Player::NextDueTime(uint32_t now, uint32_t* slack, bool snapshots) const {
  uint64_t next = play_end_;
  if (slack) *slack = 0;
  for (size_t i = 0; i < plugins_->size(); ++i) {
    const auto& recs = plugins_->at(i).recorded->records;
    if (next_[i] >= recs.size()) continue;
    // One taken ahead need not be handed the moment it may be: the ticks
    // between now and half its lead before its time hand it over, and a
    // tick up to half its lead earlier still may.
    const uint32_t time = recs[next_[i]].time;
    const uint32_t half = ahead_[i].empty() ? 0 : ahead_[i][next_[i]] / 2;
    const uint64_t due = uint64_t{time > half ? time - half : 0} + HeardLag(i);
    if (due < next) {
      next = due;
      if (slack) *slack = half;
    } else if (due == next && slack) {
      *slack = std::min(*slack, half);
    }
  }
  if (snapshots && !pending_snapshots_.empty()) {
    uint64_t first = pending_snapshots_.front();
    // The early delivery before a snapshot: the first still to come.
    const uint32_t lead = IntakeLead();
    for (const uint32_t shot : pending_snapshots_) {
      if (lead == 0 || shot >= first + lead) break;
      if (shot > now + lead) {
        first = std::min<uint64_t>(first, shot - lead);
        break;
      }
    }
    if (first <= next) {
      next = first;
      if (slack) *slack = 0;
    }
  }
  return static_cast<uint32_t>(std::max<uint64_t>(next, now));
}

void Player::ScheduleTick(bool planning) {
  uint32_t delay = kTickMs;
  uint32_t leeway = kTickLeewayMs;
  const uint32_t now = PlayTime();
  if (!config_.headless) {
    // The next record's hand-over, or the beat: the first whole step of the
    // play time beyond the beat's leeway from now (a steady beat other
    // timers' wakes can share).
    uint32_t slack = 0;
    const uint32_t due = NextDueTime(now, &slack) - now;
    const uint32_t beat = kWindowTickMs - (now + kBeatLeewayMs) % kWindowTickMs + kBeatLeewayMs;
    delay = std::max<uint32_t>(1, std::min(due, beat));
    // A record taken ahead may be handed on a wake that comes a little
    // before its tick. A beat that is also a record's hand-over keeps the
    // record's leeway: it wakes for the record.
    leeway = beat < due ? kBeatLeewayMs : std::max(kTickLeewayMs, slack);
  }
  if (config_.headless) {
    // Headless the ticks come at play times the recording alone fixes: each
    // record's hand-over time, the end, and each multiple of the tick while
    // someone may look at the play time (a plug-in's timer is due before
    // the next record, or on_time is set). Those ticks plan the next one; a
    // snapshot (and the early delivery before it) adds a tick of its own
    // that keeps that plan, so what a channel is handed, and when, is the
    // same whatever snapshots are asked for.
    if (planning) {
      const uint32_t due = NextDueTime(now, nullptr, false);
      const uint32_t grid = (now / kTickMs + 1) * kTickMs;
      planned_tick_ = due;
      if (grid < due &&
          (on_time || loop_.HasTimerDueWithin(std::chrono::milliseconds(due - now), tick_.id()))) {
        planned_tick_ = grid;
      }
    }
    delay = std::max<uint32_t>(1, std::min(planned_tick_, NextDueTime(now)) - now);
  }
  // Land exactly on the end asked for.
  if (config_.until_ms && play_end_ > now) delay = std::min(delay, play_end_ - now);
  tick_at_ = now + delay;
  const platform::Duration d = std::chrono::milliseconds(delay);
  if (tick_.id() == 0 || !loop_.SetNextFire(tick_.id(), d)) {
    tick_ = platform::ScopedTimer(loop_, d, platform::Duration(0), [this] { Tick(true); });
  }
  // In a window the tick reads the clock when it runs, so it may come a
  // little early: it then shares the wake of a plug-in's tick close before
  // it instead of waking the loop again.
  if (!config_.headless) loop_.SetLeeway(tick_.id(), std::chrono::milliseconds(leeway));
}

void Player::Tick(bool by_timer) {
  if (!clock_.running()) return;
  const uint32_t t = PlayTime();
  // A tick of the plan, or one a play command or the end of a wait brings:
  // one every play of the recording has, whatever snapshots it takes.
  const bool planning = !by_timer || t >= planned_tick_;
  // Headless it is read on those only: a snapshot's tick would otherwise
  // move the hand-overs after it.
  if (!config_.headless || planning) {
    heard_lag_ms_ = platform::audio::HeardLagMs();
  }
  // In a window a tick that shares an earlier wake stands for the time it
  // was set for: it hands what is due by then (at most a record tick's
  // leeway early) rather than coming again on each wake until then.
  uint32_t upto = t;
  if (!config_.headless && by_timer && t < tick_at_) {
    upto = tick_at_ - t <= kTickLeewayMs ? tick_at_ : t + kTickLeewayMs;
  }
  DeliverUpTo(upto);
  SetTimeEverywhere(t);
  if (!clock_.running()) return;  // a plug-in asked to wait
  // Headless the window is drawn only by a snapshot (what changed since
  // the last one): the views' state follows the records either way, and
  // drawing on every tick was most of a conversion's cost.
  TakeSnapshotsUpTo(t);
  if (!clock_.running()) return;  // a failed snapshot stopped it
  // The play ends at the end of the records (or a snapshot after them), or
  // at the end asked for: headless it quits there (the sound runs to it); in
  // a window the clock stops there and the views stay.
  if (t >= play_end_ && (pending_snapshots_.empty() || config_.until_ms)) {
    Finish();
    return;
  }
  ScheduleTick(planning);
}

void Player::TakeSnapshotsUpTo(uint32_t t) {
  if (pending_snapshots_.empty() || pending_snapshots_.front() > t) return;
  // Headless, what this tick's records set going on the loop (a view's
  // posted redraw, a picture handed to the window) is on the window first:
  // drawn after an earlier snapshot, the window otherwise shows it only on
  // a later pass, and the picture would depend on the other times asked.
  // (In a window the loop also carries the user's input: it waits.)
  if (config_.headless) {
    loop_.RunPostedTasks();
    if (!clock_.running()) return;  // a plug-in asked to wait, or failed
  }
  while (!pending_snapshots_.empty() && pending_snapshots_.front() <= t) {
    const uint32_t at = pending_snapshots_.front();
    pending_snapshots_.erase(pending_snapshots_.begin());
    if (!platform::paths::MakeDirectories(config_.output_folder)) {
      Fail("cannot make the output folder " + config_.output_folder + ": " + std::strerror(errno));
      return;
    }
    const std::string path = Options::SnapshotPath(config_.output_folder, at);
    std::string why;
    if (!window_->SavePng(path, &why)) {
      Fail(why.empty() ? "cannot write " + path : why);
      return;
    }
    TNDINFO2(kTraceModule, "snapshot at %u ms: %s", at, path.c_str());
    written_.push_back(path);
  }
}

void Player::Finish() {
  tick_.Cancel();
  ended_paused_ = false;
  clock_.Stand(State::kEnded);
  ShowState();
  if (config_.headless) {
    finished_ = true;
    if (on_finished) on_finished();
  } else {
    // The views stay: what plays on its own (a movie in a page) holds as
    // the clock does.
    plugins_->Command(QVX_PFW_CC_CMD_PAUSE, PlayTime());
    Settle();
  }
}

void Player::Fail(const std::string& why) {
  tick_.Cancel();
  wait_timer_.Cancel();
  clock_.Stand(State::kStopped);
  TNDERROR2(kTraceModule, "%s", why.c_str());
  if (on_failed) on_failed(why);
}

void Player::Settle() {
  // The text channels parse on a timer of their own and show what it
  // parsed themselves, except the question list: while playing it takes
  // one parsed item per time update. The records of the play's last ticks
  // are parsed after the clock stopped at the end, so a few updates follow.
  settle_left_ = kSettleUpdates;
  if (refresh_timer_.IsActive()) return;
  const platform::Duration every = std::chrono::milliseconds(kSettleMs);
  refresh_timer_ = platform::ScopedTimer(loop_, every, every, [this] {
    if (!clock_.running()) SetTimeEverywhere(PlayTime());
    if (clock_.running() || --settle_left_ <= 0) refresh_timer_.Cancel();
  });
}

// ---- Waiting for data

bool Player::AnyWaiting() const {
  for (size_t i = 0; i < plugins_->size(); ++i) {
    if (plugins_->at(i).status.waiting) return true;
  }
  return false;
}

void Player::WaitIfNeeded() {
  if (!AnyWaiting() || !clock_.running()) return;
  clock_.Stand(State::kWaiting);
  tick_.Cancel();
  if (!wait_timer_.IsActive()) {
    wait_timer_ = platform::ScopedTimer(loop_, std::chrono::milliseconds(config_.max_wait_ms), platform::Duration(0),
                                        [this] { WaitTimedOut(); });
  }
  ShowWaiting();
}

void Player::ResumeIfReady() {
  ShowWaiting();
  if (AnyWaiting()) return;
  wait_timer_.Cancel();
  if (state() != State::kWaiting) return;
  // Play goes on where it stood.
  clock_.Run(PlayTime());
  PlayAfterJump();
  Tick();
}

void Player::WaitTimedOut() {
  for (size_t i = 0; i < plugins_->size(); ++i) {
    ChannelStatus& s = plugins_->at(i).status;
    if (!s.waiting) continue;
    TNDWARN2(kTraceModule, "channel %u (%s) not ready after %u ms: playing on", s.id, s.bundle.c_str(),
             config_.max_wait_ms);
    s.waiting = false;
  }
  ResumeIfReady();
}

void Player::StartWaiting(size_t index) {
  PluginSet::Plugin& p = plugins_->at(index);
  if (!p.playing()) return;
  p.status.waiting = true;
  WaitIfNeeded();
  ShowWaiting();
}

void Player::StopWaiting(size_t index) {
  ChannelStatus& s = plugins_->at(index).status;
  if (!s.waiting) return;
  s.waiting = false;
  ResumeIfReady();
}

void Player::ShowWaiting() {
  std::string waiting;
  for (size_t i = 0; i < plugins_->size(); ++i) {
    const ChannelStatus& s = plugins_->at(i).status;
    if (!s.failure.empty()) {
      window_->SetChannelNote(i, "failed: " + s.failure);
    } else if (s.waiting) {
      window_->SetChannelNote(i, "waiting for data");
      waiting += (waiting.empty() ? "" : ", ") + s.bundle;
    } else if (const std::string& damage = plugins_->at(i).recorded->damage; !damage.empty() || s.lost.empty()) {
      window_->SetChannelNote(i, damage);
    } else {
      window_->SetChannelNote(i, s.lost.back());
    }
  }
  window_->SetStatus(waiting.empty() || state() != State::kWaiting ? "" : "waiting for data: " + waiting);
}

// ---- The plug-ins' calls

bool Player::AnyPluginFailed() const { return plugins_->AnyFailed(); }

void Player::OnReady(size_t index) { StopWaiting(index); }

void Player::OnNeedWait(size_t index) {
  const PluginPolicy& policy = plugins_->at(index).policy;
  // A jump's handover: the jump waits for the channel's data anyway.
  if (handing_over_ && policy.answers_end_a_wait) return;
  StartWaiting(index);
  if (policy.answers_end_a_wait && requests_->HasAnswersFor(index)) requests_->EndJumpAfterAnswers(index);
}

void Player::OnFailed(size_t index) {
  const ChannelStatus& s = plugins_->at(index).status;
  if (on_plugin_failed) on_plugin_failed(s.id, s.failure);
  ResumeIfReady();
}

void Player::OnRecordLost(size_t index) {
  const ChannelStatus& s = plugins_->at(index).status;
  if (on_record_lost && !s.lost.empty()) on_record_lost(s.id, s.lost.back());
  ShowWaiting();
}

std::vector<Player::ChannelStatus> Player::Channels() const {
  std::vector<ChannelStatus> out;
  for (size_t i = 0; i < plugins_->size(); ++i) out.push_back(plugins_->at(i).status);
  return out;
}

}  // namespace qvxpfw
