#include "outside/qvxpfw/player.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "platform/base/bundle.h"
#include "platform/base/paths.h"
#include "platform/gfx/context.h"
#include "platform/ui/key_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "player/channels/common/qvx_cc_interface.h"
#include "player/channels/common/qvx_pdu.h"
#include "player/tracing/trace_front.h"

namespace qvxpfw {
namespace {

constexpr char kTraceModule[] = "QVXPFW";
constexpr uint32_t kTickMs = 20;
// Time updates while the clock stands, after a jump, a pause or the end.
constexpr uint32_t kSettleMs = 200;
constexpr int kSettleUpdates = 5;

constexpr double kTimeBarHeight = 4;

// Lays its subviews out side by side, equal widths, full height, again
// whenever its own size changes. It takes the play keys that no channel
// view handled.
class SideBySideView : public platform::ui::View {
 public:
  std::function<bool(const platform::ui::KeyEvent&)> on_key;
  bool AcceptsFirstResponder() const override { return true; }
  bool KeyDown(const platform::ui::KeyEvent& e) override { return on_key && on_key(e); }
  void Layout() {
    const auto& subs = subviews();
    if (subs.empty()) return;
    const double w = bounds().size.width / static_cast<double>(subs.size());
    const double h = bounds().size.height;
    for (size_t i = 0; i < subs.size(); ++i) {
      subs[i]->SetFrame(platform::gfx::Rect(w * static_cast<double>(i), 0, w, h));
    }
  }

 protected:
  void FrameChanged(const platform::gfx::Rect&) override { Layout(); }
};

// A thin bar: the played part of the recording in blue over grey.
class TimeBarView : public platform::ui::View {
 public:
  void SetFraction(double f) {
    f = std::clamp(f, 0.0, 1.0);
    if (f == fraction_) return;
    fraction_ = f;
    SetNeedsDisplay();
  }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect&) override {
    const auto b = bounds();
    context.SetFillColor(platform::gfx::Color::FromRgba8(200, 200, 200));
    context.FillRect(b);
    context.SetFillColor(platform::gfx::Color::FromRgba8(40, 100, 220));
    context.FillRect(platform::gfx::Rect(b.origin.x, b.origin.y, b.size.width * fraction_, b.size.height));
  }

 private:
  double fraction_ = 0;
};

}  // namespace

// The two host interfaces one channel's plug-in gets.
class Player::ChannelHost : public IQVXCCPSECtl, public IQVXPlayCCSink {
 public:
  ChannelHost(Player& player, size_t index) : player_(player), index_(index) {}
  int RequestChannelData(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t kind, uint32_t length,
                         const unsigned char* bytes) override {
    return player_.OnRequestData(index_, kind, length, bytes);
  }
  int OnPlayReady(uint32_t) override {
    player_.OnReady(index_);
    return 0;
  }
  uint32_t NewRequestId(uint32_t) override { return player_.next_request_id_++; }
  int NotifyCommand(uint32_t kind, const tagQVXNotifyRecord* record) override {
    player_.OnNotice(index_, kind, record);
    return 0;
  }

 private:
  Player& player_;
  size_t index_;
};

struct Player::Channel {
  const RecordedChannel* recorded = nullptr;
  std::unique_ptr<platform::Bundle> bundle;
  QVXDeleteInstanceProc delete_instance = nullptr;
  QVXInitCCInterfaceProc init = nullptr;
  void* instance = nullptr;
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  std::unique_ptr<ChannelHost> host;
  platform::ui::View* view = nullptr;  // owned by the strip
  size_t next = 0;                     // first record not delivered yet
  ChannelStatus status;
};

Player::Player(Recording recording, Config config)
    : recording_(std::move(recording)), config_(std::move(config)), loop_(platform::RunLoop::Current()) {
  end_time_ = recording_.LastRecordTime();
  pending_snapshots_ = config_.snapshot_times_ms;
  std::sort(pending_snapshots_.begin(), pending_snapshots_.end());
  pending_snapshots_.erase(std::unique(pending_snapshots_.begin(), pending_snapshots_.end()),
                           pending_snapshots_.end());
}

std::unique_ptr<Player> Player::Create(Recording recording, Config config, std::string* error) {
  std::unique_ptr<Player> p(new Player(std::move(recording), std::move(config)));
  if (!p->Load(error)) return nullptr;
  return p;
}

bool Player::Load(std::string* error) {
  window_ = platform::ui::Window::CreateWithBackend(config_.backend, config_.window_size, "qvxplayer");
  window_->on_close_request = [this] {
    if (on_window_closed) on_window_closed();
  };
  const double width = config_.window_size.width;
  const double height = config_.window_size.height;
  auto strip = std::make_unique<SideBySideView>();
  SideBySideView* strip_view = strip.get();
  strip->SetFrame(platform::gfx::Rect(0, 0, width, std::max(0.0, height - kTimeBarHeight)));
  strip->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  strip->on_key = [this](const platform::ui::KeyEvent& e) { return HandleKey(e); };
  strip_ = window_->content_view().AddSubview(std::move(strip));
  auto bar = std::make_unique<TimeBarView>();
  bar->SetFrame(platform::gfx::Rect(0, std::max(0.0, height - kTimeBarHeight), width, kTimeBarHeight));
  bar->SetAutoresizingMask(platform::ui::View::kWidthSizable | platform::ui::View::kMinYMargin);
  time_bar_ = window_->content_view().AddSubview(std::move(bar));

  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  for (const RecordedChannel& rc : recording_.channels()) {
    // The reader refuses anything else; a recording built in memory is
    // checked again here, since the name becomes part of a path.
    if (!Recording::IsPlainBundleName(rc.bundle)) {
      return fail("channel " + std::to_string(rc.id) + " names a bundle that is not a plain name");
    }
    auto ch = std::make_unique<Channel>();
    ch->recorded = &rc;
    ch->status.id = rc.id;
    ch->status.bundle = rc.bundle;
    ch->bundle = platform::Bundle::OpenNamed(config_.bundle_folder, rc.bundle);
    if (!ch->bundle) {
      return fail("channel " + std::to_string(rc.id) + ": no plug-in bundle \"" + rc.bundle +
                  "\" in " + config_.bundle_folder);
    }
    auto new_instance = ch->bundle->GetFunctionAs<QVXNewInstanceProc>("QVXNewInstance");
    ch->init = ch->bundle->GetFunctionAs<QVXInitCCInterfaceProc>("QVXInitCCInterface");
    ch->delete_instance = ch->bundle->GetFunctionAs<QVXDeleteInstanceProc>("QVXDeleteInstance");
    if (new_instance == nullptr || ch->init == nullptr || ch->delete_instance == nullptr) {
      return fail("channel " + std::to_string(rc.id) + ": bundle \"" + rc.bundle +
                  "\" is not a channel plug-in (" + ch->bundle->LastError() + ")");
    }
    // A plug-in may leave tasks or timers on the run loop, or blocks its
    // globals point to, behind its deleted instance: its code stays mapped
    // for the life of the process, as the framework's own does.
    ch->bundle->KeepLoaded();
    auto view = std::make_unique<platform::ui::View>();
    ch->view = strip_->AddSubview(std::move(view));
    strip_view->Layout();
    ch->host = std::make_unique<ChannelHost>(*this, channels_.size());
    // The parent view handle is the host's view for the channel.
    ch->instance = new_instance(reinterpret_cast<uintptr_t>(ch->view));
    Channel& c = *ch;
    channels_.push_back(std::move(ch));
    if (c.instance == nullptr) {
      return fail("channel " + std::to_string(rc.id) + ": \"" + rc.bundle + "\" made no instance");
    }
    if (!Wire(c)) {
      return fail("channel " + std::to_string(rc.id) + ": \"" + rc.bundle +
                  "\" handed back no record sink or play control");
    }
    TNDINFO2(kTraceModule, "channel %u plays through %s", rc.id, rc.bundle.c_str());
  }
  window_->MakeFirstResponder(strip_);
  window_->Show();
  return true;
}

bool Player::HandleKey(const platform::ui::KeyEvent& e) {
  using Key = platform::ui::KeyEvent::Key;
  constexpr uint32_t kStepMs = 10000;
  if (e.type != platform::ui::KeyEvent::Type::kDown) return false;
  const uint32_t now = PlayTime();
  if (e.key == Key::kCharacter && e.text == " ") {
    if (state_ == State::kPlaying) {
      Pause();
    } else if (state_ == State::kPaused) {
      Resume();
    } else {
      Play(now < end_time_ ? now : 0);
    }
    return true;
  }
  switch (e.key) {
    case Key::kLeft:
      Jump(now > kStepMs ? now - kStepMs : 0);
      return true;
    case Key::kRight:
      Jump(static_cast<uint32_t>(std::min<uint64_t>(end_time_, uint64_t{now} + kStepMs)));
      return true;
    case Key::kHome:
      Jump(0);
      return true;
    default:
      return false;
  }
}

void Player::ShowTime(uint32_t t) {
  if (time_bar_ != nullptr) {
    static_cast<TimeBarView*>(time_bar_)->SetFraction(end_time_ == 0 ? 0.0 : static_cast<double>(t) / end_time_);
  }
  if (on_time && t / 1000 != shown_second_) {
    shown_second_ = t / 1000;
    on_time(t);
  }
}

Player::~Player() {
  if (tick_ != 0) loop_.CancelTimer(tick_);
  if (answer_timer_ != 0) loop_.CancelTimer(answer_timer_);
  if (refresh_timer_ != 0) loop_.CancelTimer(refresh_timer_);
  // Plug-ins first (their views leave ours), then the window, then the code.
  for (auto& ch : channels_) {
    if (ch->instance != nullptr && ch->delete_instance != nullptr) ch->delete_instance(ch->instance);
    ch->instance = nullptr;
    ch->sink = nullptr;
    ch->ctl = nullptr;
  }
  window_.reset();
  channels_.clear();
}

uint32_t Player::PlayTime() const {
  if (state_ != State::kPlaying) return base_ms_;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(loop_.Now() - started_at_).count();
  const uint64_t t = static_cast<uint64_t>(base_ms_) + static_cast<uint64_t>(std::max<int64_t>(elapsed, 0));
  return static_cast<uint32_t>(std::min<uint64_t>(t, kQVXNoTime - 1));
}

bool Player::Wire(Channel& ch) {
  ch.sink = nullptr;
  ch.ctl = nullptr;
  ch.init(ch.recorded->id, ch.instance, ch.host.get(), ch.host.get(), &ch.sink, &ch.ctl);
  return ch.sink != nullptr && ch.ctl != nullptr;
}

void Player::ClearEverywhere(uint32_t t) {
  Command(QVX_PFW_CC_CMD_CLEAR, t);
  // A channel may forget its wiring with everything else on a clear and
  // take no record until it is wired again; the interfaces are the same.
  for (auto& ch : channels_) {
    if (ch->instance != nullptr && !Wire(*ch)) {
      TNDWARN2(kTraceModule, "channel %u cannot be wired again after a clear", ch->status.id);
    }
  }
}

void Player::Command(uint32_t command, uint32_t value) {
  for (auto& ch : channels_) {
    if (ch->ctl != nullptr) ch->ctl->HandlePlayCmd(command, value);
  }
}

void Player::SetTimeEverywhere(uint32_t t) {
  for (auto& ch : channels_) {
    if (ch->sink != nullptr) ch->sink->SetCurPlayTime(t);
  }
  ShowTime(t);
}

void Player::Play(uint32_t from) {
  if (state_ == State::kPlaying) return;
  if (from > 0 || delivered_any_) {
    Jump(from);
  } else {
    base_ms_ = 0;
    // Which recorded data each channel needs for the whole play.
    for (auto& ch : channels_) {
      ch->sink->NotifyRequestData(next_request_id_++, 0, 0, end_time_, 0);
    }
  }
  Command(QVX_PFW_CC_CMD_PLAY, base_ms_);
  state_ = State::kPlaying;
  started_at_ = loop_.Now();
  Tick();
}

void Player::Pause() {
  if (state_ != State::kPlaying) return;
  base_ms_ = PlayTime();
  state_ = State::kPaused;
  if (tick_ != 0) loop_.CancelTimer(tick_);
  tick_ = 0;
  Command(QVX_PFW_CC_CMD_PAUSE, base_ms_);
  Settle();
}

void Player::Resume() {
  if (state_ != State::kPaused) return;
  Command(QVX_PFW_CC_CMD_RESUME, base_ms_);
  state_ = State::kPlaying;
  started_at_ = loop_.Now();
  Tick();
}

void Player::Stop() {
  if (tick_ != 0) loop_.CancelTimer(tick_);
  tick_ = 0;
  Command(QVX_PFW_CC_CMD_STOP, PlayTime());
  state_ = State::kStopped;
  base_ms_ = 0;
}

void Player::Jump(uint32_t t) {
  ClearEverywhere(t);
  for (auto& ch : channels_) {
    const auto& recs = ch->recorded->records;
    size_t n = 0;
    while (n < recs.size() && recs[n].time <= t) ++n;
    for (size_t i = 0; i < n; ++i) {
      Deliver(*ch, recs[i], i + 1 == n ? QVX_PFW_SUBCODE_LAST_OF_DELIVERY : recs[i].sub_code);
    }
    ch->next = n;
  }
  base_ms_ = t;
  started_at_ = loop_.Now();
  Command(QVX_PFW_CC_CMD_JUMP, t);
  SetTimeEverywhere(t);
  if (state_ == State::kPlaying) {
    ScheduleTick();
  } else {
    Settle();
  }
}

void Player::Clear() { ClearEverywhere(PlayTime()); }

void Player::Mute(bool mute) { Command(QVX_PFW_CC_CMD_MUTE, mute ? 1 : 0); }

void Player::Deliver(Channel& ch, const RecordedRecord& rec, uint32_t sub_code) {
  delivered_any_ = true;
  if (ch.sink == nullptr) return;
  if (on_delivered) on_delivered(ch.recorded->id, rec.time, sub_code);
  ch.sink->OnDataIndication(ch.recorded->id, sub_code, rec.kind,
                            static_cast<uint32_t>(rec.bytes.size()),
                            rec.bytes.empty() ? nullptr : rec.bytes.data());
}

void Player::DeliverUpTo(uint32_t t) {
  for (;;) {
    Channel* best = nullptr;
    for (auto& ch : channels_) {
      const auto& recs = ch->recorded->records;
      if (ch->next >= recs.size() || recs[ch->next].time > t) continue;
      if (best == nullptr || recs[ch->next].time < best->recorded->records[best->next].time) {
        best = ch.get();
      }
    }
    if (best == nullptr) return;
    const RecordedRecord& rec = best->recorded->records[best->next++];
    Deliver(*best, rec, rec.sub_code);
  }
}

uint32_t Player::NextDueTime(uint32_t now) const {
  uint64_t next = end_time_;
  for (const auto& ch : channels_) {
    const auto& recs = ch->recorded->records;
    if (ch->next < recs.size()) next = std::min<uint64_t>(next, recs[ch->next].time);
  }
  if (!pending_snapshots_.empty()) next = std::min<uint64_t>(next, pending_snapshots_.front());
  return static_cast<uint32_t>(std::max<uint64_t>(next, now));
}

void Player::ScheduleTick() {
  uint32_t delay = kTickMs;
  const uint32_t now = PlayTime();
  if (config_.headless && !on_time) {
    // No one sees the ticks before the next record, snapshot or end while no
    // other timer (a plug-in's) is due and no one follows the play time: go
    // to the first tick that reaches it.
    const uint64_t ahead = NextDueTime(now) - now;
    if (ahead > kTickMs) {
      const uint64_t steps = (ahead + kTickMs - 1) / kTickMs;
      const uint64_t skip = std::min<uint64_t>(steps * kTickMs, kQVXNoTime - 1);
      if (!loop_.HasTimerDueWithin(std::chrono::milliseconds(skip), tick_)) {
        delay = static_cast<uint32_t>(skip);
      }
    }
  }
  // Land exactly on a snapshot time.
  if (!pending_snapshots_.empty() && pending_snapshots_.front() > now) {
    delay = std::min(delay, pending_snapshots_.front() - now);
  }
  const platform::Duration d = std::chrono::milliseconds(delay);
  if (tick_ != 0 && loop_.SetNextFire(tick_, d)) return;
  tick_ = loop_.AddTimer(d, platform::Duration(0), [this] { Tick(); });
}

void Player::Tick() {
  if (state_ != State::kPlaying) return;
  const uint32_t t = PlayTime();
  DeliverUpTo(t);
  SetTimeEverywhere(t);
  TakeSnapshotsUpTo(t);
  if (state_ != State::kPlaying) return;  // a failed snapshot stopped it
  // Headless, the end of the records and of the snapshots ends the play; in
  // a window the clock stops there and the views stay.
  if (t >= end_time_ && pending_snapshots_.empty()) {
    Finish();
    return;
  }
  ScheduleTick();
}

void Player::TakeSnapshotsUpTo(uint32_t t) {
  while (!pending_snapshots_.empty() && pending_snapshots_.front() <= t) {
    const uint32_t at = pending_snapshots_.front();
    pending_snapshots_.erase(pending_snapshots_.begin());
    if (!platform::paths::MakeDirectories(config_.output_folder)) {
      Fail("cannot make the output folder " + config_.output_folder);
      return;
    }
    const std::string path = config_.output_folder + "/snapshot-" + std::to_string(at) + "ms.png";
    window_->DisplayIfNeeded();
    if (!window_->SavePng(path)) {
      Fail("cannot write " + path);
      return;
    }
    TNDINFO2(kTraceModule, "snapshot at %u ms: %s", at, path.c_str());
    written_.push_back(path);
  }
}

void Player::Finish() {
  if (tick_ != 0) loop_.CancelTimer(tick_);
  tick_ = 0;
  base_ms_ = PlayTime();
  state_ = State::kEnded;
  if (config_.headless) {
    if (on_finished) on_finished();
  } else {
    Settle();
  }
}

void Player::Fail(const std::string& why) {
  if (tick_ != 0) loop_.CancelTimer(tick_);
  tick_ = 0;
  state_ = State::kStopped;
  TNDERROR2(kTraceModule, "%s", why.c_str());
  if (on_failed) on_failed(why);
}

int Player::OnRequestData(size_t index, uint32_t kind, uint32_t length, const unsigned char* bytes) {
  if (index >= channels_.size()) return 1;
  Channel& ch = *channels_[index];
  if (length == 0 || bytes == nullptr) return 0;  // the channel needs nothing
  auto refuse = [&](const char* why) {
    ++ch.status.refused_requests;
    TNDWARN2(kTraceModule, "channel %u: data request refused: %s", ch.status.id, why);
    return 1;
  };
  if (kind != QVX_PSE_REQUEST_RAW_DATA) return refuse("not a data request record");
  CRequestPSERawPDU request;
  if (QVXPduFromBytes(request, bytes, length) != 1) return refuse("unreadable request");
  // Every range is checked before any is answered: a request is whole or refused.
  std::vector<std::pair<const DataFile*, tagReqFileInfo>> ranges;
  for (const tagReqFileInfo& f : request.GetFiles()) {
    const DataFile* file = recording_.FindDataFile(f.fileId);
    if (file == nullptr) return refuse("unknown file id");
    // An index record cannot carry an empty range.
    if (f.startOffset >= f.endOffset || f.endOffset > file->bytes.size()) {
      return refuse("empty range or range outside the file");
    }
    ranges.emplace_back(file, f);
  }
  for (size_t i = 0; i < ranges.size(); ++i) {
    const auto& [file, f] = ranges[i];
    CPSESendInitPDU answer;
    answer.Set(request.GetSessionId(), f.fileId, i + 1 == ranges.size(),
               std::span(file->bytes).subspan(f.startOffset, f.endOffset - f.startOffset));
    answers_.push_back(Answer{index, QVXPduToBytes(answer)});
  }
  if (answer_timer_ == 0 || !loop_.SetNextFire(answer_timer_, platform::Duration(0))) {
    answer_timer_ = loop_.AddTimer(platform::Duration(0), platform::Duration(0), [this] { DeliverAnswers(); });
  }
  return 0;
}

void Player::DeliverAnswers() {
  // Answers queued while delivering wait for the next pass.
  std::deque<Answer> now;
  now.swap(answers_);
  for (Answer& a : now) {
    Channel& ch = *channels_[a.channel];
    if (ch.sink == nullptr) continue;
    ch.sink->OnDataIndication(ch.status.id, 0, QVX_PSE_SEND_CC_INIT_DATA,
                              static_cast<uint32_t>(a.bytes.size()), a.bytes.data());
  }
}

void Player::OnReady(size_t index) {
  if (index < channels_.size()) ++channels_[index]->status.ready_calls;
}

void Player::Settle() {
  // A channel takes in what was delivered on timers of its own and shows it
  // at the next time update; a stopped clock sends none, so a few follow.
  settle_left_ = kSettleUpdates;
  if (refresh_timer_ != 0) return;
  const platform::Duration every = std::chrono::milliseconds(kSettleMs);
  refresh_timer_ = loop_.AddTimer(every, every, [this] {
    if (state_ != State::kPlaying) SetTimeEverywhere(base_ms_);
    if (state_ == State::kPlaying || --settle_left_ <= 0) {
      loop_.CancelTimer(refresh_timer_);
      refresh_timer_ = 0;
    }
  });
}

void Player::OnNotice(size_t index, uint32_t kind, const void* record) {
  if (index >= channels_.size() || record == nullptr || kind != 1) return;
  // The size field says how much there is to read; a shorter record (a
  // plug-in built for another layout) is not read past its end.
  uint32_t size = 0;
  std::memcpy(&size, static_cast<const char*>(record) + offsetof(tagQVXNotifyRecord, size), sizeof size);
  if (size < sizeof(tagQVXNotifyRecord)) {
    TNDWARN2(kTraceModule, "channel %u: notice of %u bytes ignored", channels_[index]->status.id, size);
    return;
  }
  const auto& notice = *static_cast<const tagQVXNotifyRecord*>(record);
  if (notice.command == QVX_NOTICE_SESSION_RANGE && notice.dataLength >= 8 && notice.data != nullptr) {
    uint32_t range[2];
    std::memcpy(range, notice.data, sizeof range);
    channels_[index]->status.session_range = std::make_pair(range[0], range[1]);
    TNDINFO2(kTraceModule, "channel %u holds data from %u to %u ms", channels_[index]->status.id,
             range[0], range[1]);
  }
}

std::vector<Player::ChannelStatus> Player::Channels() const {
  std::vector<ChannelStatus> out;
  for (const auto& ch : channels_) out.push_back(ch->status);
  return out;
}

}  // namespace qvxpfw
