#include "outside/qvxpfw/framework.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/run_loop.h"
#include "platform/ipc/notifications.h"
#include "platform/base/bundle.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "platform/base/run_failures.h"
#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"

#include "outside/playercontract/trace_front.h"
#include "outside/qvxpfw/failure_text.h"
#include "outside/qvxpfw/played_channels.h"
#include "outside/util/cm_time_value.h"

namespace qvxpfw {
namespace {

constexpr char kTraceModule[] = "QVXPFW";
// The longest a headless play's sound runs on past its end for its file.
constexpr uint32_t kMaxSoundTailMs = 2000;

// A headless play's time of day: its clock from a fixed day on, so what
// keeps pictures in step with the voices by the time of day decides the
// same on every run, however fast the machine plays.
class HeadlessDay final : public platform::Clock {
 public:
  explicit HeadlessDay(const platform::ManualClock& clock) : clock_(clock) {}
  platform::Duration Now() const override { return kDay + clock_.Now(); }

 private:
  // 2026-01-01 00:00:00 UTC.
  static constexpr platform::Duration kDay = std::chrono::seconds(1767225600);
  const platform::ManualClock& clock_;
};

template <size_t N>
std::string DescribeAll(const std::array<const char*, N>& texts) {
  std::string out;
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) out += ", ";
    out += DescribeValue(texts[i]);
  }
  return out;
}

}  // namespace

std::string FailedChannelsText(std::vector<uint32_t> channels) {
  std::sort(channels.begin(), channels.end());
  channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
  if (channels.empty()) return "";
  std::string out = channels.size() == 1 ? "channel " : "channels ";
  for (size_t i = 0; i < channels.size(); ++i) {
    if (i > 0) out += i + 1 == channels.size() ? " and " : ", ";
    out += std::to_string(channels[i]);
  }
  return out + " failed";
}

OptionalText CopyText(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

std::string DescribeValue(const char* text) {
  if (text == nullptr) return "null";
  return "(" + std::to_string(std::char_traits<char>::length(text)) + " bytes)";
}

Framework::Framework(uint32_t a, uint32_t b, std::function<void()> quit,
                     std::function<void(const std::string&)> failed)
    : a_(a), b_(b), quit_(std::move(quit)), failed_callback_(std::move(failed)) {
  TNDINFO2(kTraceModule, "QVXNewInstance(%u, %u)", a, b);
  LoadSessionReader();
  // The launcher hands over the documents of its command line before its
  // loop runs: when none came by the first turn, the user gets a window to
  // open one from.
  platform::RunLoop::Current().PostTask([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired() && documents_.empty() && !quit_requested_) ShowStartWindow("");
  });
}

std::optional<platform::ui::WindowBackendKind> Framework::WindowBackend() const {
  if (window_backend_for_testing_) return window_backend_for_testing_;
  if (platform::ui::WindowSystem::HasDisplay() && platform::ui::WindowSystem::UseGtk()) {
    return platform::ui::WindowBackendKind::kGtk;
  }
  return std::nullopt;
}

void Framework::ShowStartWindow(const std::string& status) {
  Options options;
  if (options_for_testing_) {
    options = *options_for_testing_;
  } else if (!Options::FromEnvironment(options, nullptr)) {
    return;
  }
  const std::optional<platform::ui::WindowBackendKind> backend = WindowBackend();
  if (options.headless || !backend) return;
  if (!window_backend_for_testing_) platform::ipc::DistributedNotificationCenter::SetMissingBusNotice(true);
  PlayerWindow::Callbacks callbacks;
  callbacks.on_open = [this](const std::string& path) { OpenLater(path); };
  callbacks.on_close = [this] { RequestQuit(); };
  start_window_ = std::make_unique<PlayerWindow>(*backend, Player::Config().window_size, std::move(callbacks));
  start_window_->SetTitle("QVX2 Player");
  start_window_->SetStatus(status);
  start_window_->Show();
}

void Framework::OpenLater(const std::string& path) {
  // Not from inside the window that asked: opening replaces it.
  platform::RunLoop::Current().PostTask([this, path, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    opened_in_window_ = true;
    OpenDocument(path);
  });
}

void Framework::LoadSessionReader() {
  const std::string folder = platform::paths::ApplicationFolder();
  session_reader_ = platform::Bundle::OpenNamed(folder, kSessionReaderBundle);
  if (!session_reader_) {
    // Recordings without media channels play without it.
    TNDINFO2(kTraceModule, "no %s.bundle in %s", kSessionReaderBundle, folder.c_str());
    return;
  }
  if (!session_reader_->KeepLoaded()) {
    TNDWARN2(kTraceModule, "%s.bundle cannot be loaded: %s", kSessionReaderBundle,
             session_reader_->LastError().c_str());
    session_reader_.reset();
    return;
  }
  TNDINFO2(kTraceModule, "%s.bundle loaded", kSessionReaderBundle);
}

Framework::~Framework() {
  TNDINFO2(kTraceModule, "QVXDeleteInstance");
  EndPlay(false);
}

std::string Framework::Unwritten(size_t snapshots) const {
  std::string what = audio_file_named_ ? audio_file_ : "";
  if (snapshots > 0) {
    if (!what.empty()) what += " and ";
    what += std::to_string(snapshots) + (snapshots == 1 ? " snapshot" : " snapshots");
  }
  return what;
}

void Framework::EndPlay(bool replaced) {
  const bool had_play = player_ != nullptr;
  // Ended: headless at its end, in a window closed or standing at its end.
  const bool cut_short = had_play && !ended_ && player_->state() != Player::State::kEnded;
  const uint32_t played = player_ ? player_->PlayTime() : 0;
  const std::string unwritten = cut_short ? Unwritten(player_->PendingSnapshots()) : "";
  // A play cut short leaves what was at the WAV's path as it was.
  if (cut_short && audio_file_named_) platform::audio::DiscardProcessWavOutput();
  sound_tail_.Cancel();
  player_.reset();  // the sound channels close their files here
  start_window_.reset();
  ended_ = false;
  if (had_play && !failed_channels_.empty()) {
    const std::string named = FailedChannelsText(failed_channels_);
    TNDERROR2(kTraceModule, "%s: %s", play_path_.c_str(), named.c_str());
    std::fprintf(stderr, "qvxplayer: %s: %s\n", play_path_.c_str(), named.c_str());
  }
  if (had_play && lost_channels_ > 0) {
    std::string lost = std::to_string(lost_channels_);
    lost += lost_channels_ == 1 ? " channel lost" : " channels lost";
    TNDERROR2(kTraceModule, "%s: %s", play_path_.c_str(), lost.c_str());
    std::fprintf(stderr, "qvxplayer: %s: %s\n", play_path_.c_str(), lost.c_str());
  }
  failed_channels_.clear();
  lost_channels_ = 0;
  // What a headless play could not do in its bounds: its output may
  // differ on another run.
  for (const std::string& why : platform::TakeRunFailures()) {
    if (!had_play || !headless_clock_) continue;
    plugin_failed_ = true;
    TNDERROR2(kTraceModule, "%s: %s", play_path_.c_str(), why.c_str());
    std::fprintf(stderr, "qvxplayer: %s: %s\n", play_path_.c_str(), why.c_str());
  }
  if (audio_file_named_) {
    const platform::audio::WavOutputReport report = platform::audio::ProcessWavOutputReport();
    std::string why = report.failure;
    // Nothing in the recording plays sound: its length of silence.
    if (had_play && !cut_short && why.empty() && !report.opened) {
      const uint64_t frames = uint64_t{played} * platform::audio::StreamFormat{}.sample_rate / 1000;
      platform::audio::WriteSilentWav(audio_file_, {}, frames, &why);
    }
    platform::audio::SetProcessWavOutput({});
    audio_file_named_ = false;
    if (had_play && !cut_short && !why.empty()) Fail("cannot write " + audio_file_ + ": " + why);
  }
  if (!replaced && !failed_ && !unwritten.empty()) {
    Fail("the play was cut short at " + FormatPlayTime(played) + ": " + unwritten + " not written");
  }
  if (headless_clock_) {
    platform::audio::SetProcessWavOutput({});
    CCmTimeValue::SetTimeOfDayClock(nullptr);
    headless_day_.reset();
    platform::RunLoop::Current().SetClock(nullptr);
    headless_clock_.reset();
  }
}

void Framework::SetControlParams(int32_t mode,
                                 const std::array<const char*, kControlParamCount>& texts) {
  if (mode == kOpenDocumentMode) {
    if (texts[0] == nullptr) {
      TNDWARN2(kTraceModule, "QVX2_SetControlParams mode 1 without a document");
      return;
    }
    OpenDocument(texts[0]);
    return;
  }
  TNDINFO2(kTraceModule, "QVX2_SetControlParams mode %d: %s", mode, DescribeAll(texts).c_str());
  control_mode_ = mode;
  for (size_t i = 0; i < kControlParamCount; ++i) control_[i] = CopyText(texts[i]);
}

int32_t Framework::SetControlParams2(int32_t mode, const char* text) {
  TNDINFO2(kTraceModule, "QVX2_SetControlParams2 mode %d: %s", mode, DescribeValue(text).c_str());
  control2_.emplace_back(mode, CopyText(text));
  return 1;
}

void Framework::SetAdditionParams(const std::array<const char*, kAdditionParamCount>& texts) {
  TNDINFO2(kTraceModule, "QVX2_SetAdditionParams: %s", DescribeAll(texts).c_str());
  for (size_t i = 0; i < kAdditionParamCount; ++i) addition_[i] = CopyText(texts[i]);
}

void Framework::SetServerType(const char* server_type) {
  TNDINFO2(kTraceModule, "QVX2_SetServerType: %s", DescribeValue(server_type).c_str());
  server_type_ = CopyText(server_type);
}

void Framework::SetCertInfo(const char* certificate, const char* status) {
  TNDINFO2(kTraceModule, "QVX2_SetCertInfo: %s, %s", DescribeValue(certificate).c_str(),
           DescribeValue(status).c_str());
  certificate_ = CopyText(certificate);
  certificate_status_ = CopyText(status);
}

void Framework::OpenDocument(std::string path) {
  // Messages, titles and the trace carry the path as PathInMessages gives it.
  const std::string shown = PathInMessages(path);
  TNDINFO2(kTraceModule, "QVX2_SetControlParams mode 1: document %s", shown.c_str());
  documents_.push_back(path);
  // One play at a time: a new document replaces the one playing in a
  // window, once it is read; one that cannot be keeps that play on and
  // says why, however it came (File -> Open, a drop, the file manager).
  const bool replacing = player_ != nullptr && !headless_clock_;
  auto refuse = [&](const std::string& why) {
    if (!replacing) {
      EndPlay(true);
      Fail(why);
      return;
    }
    TNDERROR2(kTraceModule, "cannot play: %s", FailureOneLine(why).c_str());
    PrintCannotPlay(why);
    platform::ui::AlertSpec alert;
    alert.title = "Cannot play " + shown.substr(shown.find_last_of('/') + 1);
    alert.message = UserSentence(why);
    alert.buttons = {"OK"};
    platform::ui::ShowModelessAlert(alert);
  };

  Options options;
  std::string error;
  if (options_for_testing_) {
    options = *options_for_testing_;
  } else if (!Options::FromEnvironment(options, &error)) {
    refuse(error);
    return;
  }
  if (!options.CheckOutputs(path, &error)) {
    refuse(error);
    return;
  }
  Recording recording;
  std::string cut;
  if (!recording.Load(path, &error, Recording::kMaxFileSize, &cut)) {
    refuse(error);
    return;
  }
  EndPlay(true);
  if (!cut.empty()) {
    // What is whole plays; the records that need what is missing find it missing.
    TNDWARN2(kTraceModule, "%s: %s", shown.c_str(), cut.c_str());
    std::fprintf(stderr, "qvxpfw: %s: %s: playing what is whole\n", shown.c_str(), cut.c_str());
  }

  for (const std::string& note : recording.notes()) {
    TNDWARN2(kTraceModule, "%s: %s", shown.c_str(), note.c_str());
    std::fprintf(stderr, "qvxpfw: %s: %s\n", shown.c_str(), note.c_str());
  }
  // A channel the reader could not keep does not play: the run fails, as
  // for one that fails while playing.
  lost_channels_ = recording.lost_channels();
  if (lost_channels_ > 0) plugin_failed_ = true;
  for (const RecordedChannel& ch : recording.channels()) {
    if (ch.damage.empty()) continue;
    TNDWARN2(kTraceModule, "%s: channel %u: %s", shown.c_str(), ch.id, ch.damage.c_str());
    std::fprintf(stderr, "qvxpfw: %s: channel %u: %s\n", shown.c_str(), ch.id, ch.damage.c_str());
  }
  // A channel no plug-in takes would play nothing: it is named, left out
  // and counted lost.
  std::vector<RecordedChannel>& channels = recording.channels();
  for (size_t i = 0; i < channels.size();) {
    const std::string why = WhyNotPlayed(std::span(channels.data(), i), channels[i].id, channels[i].bundle);
    if (why.empty()) {
      ++i;
      continue;
    }
    const std::string line = NotPlayedText(channels[i].id, channels[i].bundle, why);
    TNDWARN2(kTraceModule, "%s: %s", shown.c_str(), line.c_str());
    std::fprintf(stderr, "qvxpfw: %s: %s\n", shown.c_str(), line.c_str());
    channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(i));
    ++lost_channels_;
    plugin_failed_ = true;
  }
  // Snapshot times past the last record (seconds typed as milliseconds,
  // say) are said at once: the play runs on to them, showing how it ended.
  std::vector<uint32_t> past_end;
  for (const uint32_t shot : options.snapshot_times_ms) {
    if (shot > recording.LastRecordTime()) past_end.push_back(shot);
  }
  if (!past_end.empty()) {
    std::string times;
    for (size_t i = 0; i < past_end.size(); ++i) {
      times += (i == 0 ? "" : i + 1 == past_end.size() ? " and " : ", ") + SecondsText(past_end[i]) + " s";
    }
    const std::string line = std::string(past_end.size() == 1 ? "the snapshot at " : "the snapshots at ") + times +
                             (past_end.size() == 1 ? " is" : " are") + " past the recording's end (" +
                             SecondsText(recording.LastRecordTime()) + " s): the play runs on to " +
                             (past_end.size() == 1 ? "it" : "them") + ", showing how it ended";
    TNDWARN2(kTraceModule, "%s: %s", shown.c_str(), line.c_str());
    std::fprintf(stderr, "qvxpfw: %s: %s\n", shown.c_str(), line.c_str());
  }

  Player::Config config;
  config.bundle_folder = platform::paths::ApplicationFolder();
  config.snapshot_times_ms = options.snapshot_times_ms;
  config.output_folder = options.output_folder;
  config.headless = options.headless;
  config.until_ms = options.until_ms;
  if (options.window_size)
    config.window_size = {double(options.window_size->first), double(options.window_size->second)};
  if (!config.headless) {
    if (const std::optional<platform::ui::WindowBackendKind> backend = WindowBackend()) {
      config.backend = *backend;
      // What the desktop's sound settings call the player's stream and
      // its connections, the first of which asks for the server here.
      platform::audio::SetPlaybackIdentity(kPlaybackStreamName, "video");
      if (!window_backend_for_testing_) {
        if (options.audio_file.empty()) NoteMissingSoundServer(stderr);
        // A window run is where the desktop's notifications are heard.
        platform::ipc::DistributedNotificationCenter::SetMissingBusNotice(true);
      }
    } else {
      // Without a screen a real-time play would never end.
      TNDWARN2(kTraceModule, "no display: playing headless");
      if (const auto named = platform::ui::WindowSystem::EnvironmentDisplay()) {
        std::fprintf(stderr, "qvxpfw: cannot open the display %s, playing headless\n", named->value.c_str());
      } else {
        std::fprintf(stderr, "qvxpfw: no display, playing headless\n");
      }
      config.headless = true;
    }
  }
  if (config.headless) {
    // Web pages and Flash movies draw without a display too (not in a
    // ThreadSanitizer build: the toolkit's and the web engine's threads are
    // not instrumented, so such a play keeps to what needs no display).
#if !defined(__SANITIZE_THREAD__)
    platform::ui::WindowSystem::SetPrivateDisplayAllowed(true);
#endif
    headless_clock_ = std::make_unique<platform::ManualClock>();
    platform::RunLoop::Current().SetClock(headless_clock_.get());
    config.step_clock = headless_clock_.get();
    headless_day_ = std::make_unique<HeadlessDay>(*headless_clock_);
    CCmTimeValue::SetTimeOfDayClock(headless_day_.get());
  }
  // The snapshots' folder is there before any output opens: the sound file
  // may be named inside it, and its first blocks are written long before
  // the first snapshot.
  // The sound file's folder takes a file before anything plays, or is made:
  // one that cannot would fail the run only at its end, the snapshots
  // written. A folder still to be made is tried once it is.
  const auto sound_file_fits = [&] {
    std::string why;
    if (options.audio_file.empty() || platform::AtomicSave(options.audio_file, &why).ok()) return true;
    Fail(why);
    return false;
  };
  const std::string::size_type slash = options.audio_file.find_last_of('/');
  std::error_code ec;
  const bool sound_folder_there =
      slash == std::string::npos || std::filesystem::is_directory(options.audio_file.substr(0, slash + 1), ec);
  if (sound_folder_there && !sound_file_fits()) return;
  if (!options.snapshot_times_ms.empty() && !platform::paths::MakeDirectories(options.output_folder)) {
    Fail("cannot make the output folder " + options.output_folder + ": " + std::strerror(errno));
    return;
  }
  if (!sound_folder_there && !sound_file_fits()) return;
  // Snapshots a killed play was writing (never under their own names).
  for (const uint32_t shot : options.snapshot_times_ms)
    platform::audio::ClearStaleWavTemporaries(Options::SnapshotPath(options.output_folder, shot));
  if (!options.audio_file.empty()) {
    // Files a killed play left beside it.
    platform::audio::ClearStaleWavTemporaries(options.audio_file);
    // Before the audio plug-in starts its engine. Headless the file is as
    // long as the play, to the sample: to the end asked for, else to the
    // last record or a later snapshot.
    platform::audio::WavBackendOptions wav;
    wav.output_path = options.audio_file;
    if (config.headless) {
      uint32_t end = recording.LastRecordTime();
      for (const uint32_t shot : options.snapshot_times_ms) end = std::max(end, shot);
      wav.output_length_ms = options.until_ms.value_or(end);
      // Refused before the play rather than cut at the format's limit.
      if (const std::string why = WavTooLong(*wav.output_length_ms); !why.empty()) {
        Fail("cannot write " + options.audio_file + ": " + why);
        return;
      }
    }
    platform::audio::SetProcessWavOutput(wav);
    audio_file_named_ = true;
    audio_file_ = options.audio_file;
  } else if (config.headless) {
    // No sound file: the sound is made as for one and thrown away, so the
    // voices keep the pictures in step on the play's clock as with one,
    // and no sound device plays a headless play in real time.
    platform::audio::WavBackendOptions discarded;
    discarded.discard_output = true;
    platform::audio::SetProcessWavOutput(discarded);
  }
  player_ = Player::Create(std::move(recording), config, &error);
  if (!player_) {
    EndPlay(true);
    Fail(shown + ": " + error);
    return;
  }
  player_->on_finished = [this] {
    ended_ = true;
    // The voices hold their last packets for their jitter buffer: the
    // sound of the play's last moments reaches the file a little after
    // its end. The loop runs on (the play time standing, no record handed
    // over) until the file holds the whole play; bounded, as a file whose
    // sound stopped is ended with silence.
    const auto sound_to_come = [] {
      const platform::audio::WavOutputReport report = platform::audio::ProcessWavOutputReport();
      return report.opened && !report.complete && report.failure.empty();
    };
    if (!audio_file_named_ || !sound_to_come()) {
      RequestQuit();
      return;
    }
    const platform::Duration started = platform::RunLoop::Current().Now();
    sound_tail_ = platform::ScopedTimer(
        platform::RunLoop::Current(), std::chrono::milliseconds(1), std::chrono::milliseconds(1),
        [this, started, sound_to_come] {
          if (sound_to_come() &&
              platform::RunLoop::Current().Now() - started < std::chrono::milliseconds(kMaxSoundTailMs)) {
            return;
          }
          sound_tail_.Cancel();
          RequestQuit();
        });
  };
  player_->on_window_closed = [this] {
    ended_ = true;
    RequestQuit();
  };
  player_->on_open_request = [this](const std::string& next) { OpenLater(next); };
  player_->player_window().SetTitle(shown.substr(shown.find_last_of('/') + 1));
  player_->on_failed = [this](const std::string& why) { Fail(why); };
  // The play goes on without that channel; the exit status tells of it,
  // whatever found the fault (a cut, damage, a data file the recording
  // lacks): a batch job must tell such a play from a whole one.
  play_path_ = shown;
  platform::TakeRunFailures();  // a play before this one's
  player_->on_plugin_failed = [this](uint32_t channel, const std::string& why) {
    plugin_failed_ = true;
    failed_channels_.push_back(channel);
    std::fprintf(stderr, "qvxpfw: channel %u failed: %s\n", channel, why.c_str());
  };
  // A record left out plays on without it; one its plug-in names by a
  // failure code (an object of the document that does not read) leaves the
  // run not a whole one.
  player_->on_record_lost = [this](uint32_t channel, const std::string& what) {
    for (const Player::ChannelStatus& s : player_->Channels()) {
      if (s.id == channel && s.lost_fails_run) plugin_failed_ = true;
    }
    std::fprintf(stderr, "qvxpfw: channel %u: %s\n", channel, what.c_str());
  };
  if (!config.headless && isatty(STDOUT_FILENO) == 1) {
    // The play time on the terminal, rewritten in place; never into a
    // file or a pipe, where each second would be a line of its own.
    const uint32_t end = player_->EndTime();
    player_->on_time = [end](uint32_t ms) {
      std::fprintf(stdout, "\rqvxplayer: %s / %s ", FormatPlayTime(std::min(ms, end)).c_str(),
                   FormatPlayTime(end).c_str());
      std::fflush(stdout);
    };
  }
  player_->Play(0);
}

void Framework::Fail(const std::string& why) {
  TNDERROR2(kTraceModule, "cannot play: %s", FailureOneLine(why).c_str());
  if (opened_in_window_ && !player_) {
    // Chosen in the window: the user may choose another.
    PrintCannotPlay(why);
    ShowStartWindow("cannot play: " + UserSentence(why));
    if (start_window_) return;
  }
  failed_ = true;
  if (failed_callback_) failed_callback_(why);
  // Started with a display (from the file manager, the application menu)
  // no one reads stderr: the reason in a dialog as well, and the player
  // ends once it is closed.
  if (!player_ && !quit_requested_ && !failure_alert_ && ShowsWindows()) {
    failure_alert_ = true;
    const std::string path = documents_.empty() ? std::string() : PathInMessages(documents_.back());
    platform::ui::AlertSpec alert;
    alert.title = path.empty() ? "Cannot play" : "Cannot play " + path.substr(path.find_last_of('/') + 1);
    alert.message = UserSentence(why);
    alert.buttons = {"OK"};
    // Not modal: the launcher's loop runs on, so a signal still ends it.
    platform::ui::ShowModelessAlert(alert, [this, alive = std::weak_ptr<bool>(alive_)](int) {
      if (!alive.expired()) RequestQuit();
    });
    return;
  }
  RequestQuit();
}

bool Framework::ShowsWindows() const {
  Options options;
  if (options_for_testing_) {
    options = *options_for_testing_;
  } else if (!Options::FromEnvironment(options, nullptr)) {
    return false;
  }
  return !options.headless && WindowBackend().has_value();
}

void Framework::RequestQuit() {
  if (quit_requested_) return;
  quit_requested_ = true;
  if (quit_) quit_();
}

bool NoteMissingSoundServer(std::FILE* to) {
  // The engine opens its own connection when it starts; this one only asks.
  if (platform::audio::OpenBackend("qvxpfw", {})->Name() != "null") return false;
  TNDWARN2(kTraceModule, "no sound server answers: the voices play to the null device");
  std::fprintf(to, "qvxpfw: no sound server answers, the voices play to the null device\n");
  return true;
}

}  // namespace qvxpfw
