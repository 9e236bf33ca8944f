// The player framework stand-in: one instance per QVXNewInstance. It keeps
// what the launcher hands it and traces each call; a document (mode 1 of
// QVX2_SetControlParams) is read as a recording and played by a Player with
// the options of the environment (options.h), its channel plug-ins taken
// from the application folder. Headless it asks the application to quit at
// the end of the play; in a window, when the window closes. A document it
// cannot play is reported through the failure callback, then it asks the
// application to quit; where windows can be shown (not headless, a
// display), only once a dialog saying why was closed. One that cannot be
// played while a window plays leaves that play on and says why in an alert.
//
// At start it loads the recorded-session reader QVXSess.bundle from the
// application folder, when it is there, and keeps its code loaded for the
// life of the process: the media plug-ins find it by identifier.
//
// Every text is copied: the launcher's pointers die at its next re-online
// event. The certificate and its status are kept as data only; nothing here
// trusts or distrusts anything because of them. Main thread only.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "outside/qvxpfw/options.h"
#include "outside/qvxpfw/player.h"

namespace platform {
class Bundle;
}

namespace qvxpfw {

// What the sound server shows the player's stream as.
inline constexpr char kPlaybackStreamName[] = "QVX2 Player";

// The recorded-session reader's bundle name in the application folder.
inline constexpr char kSessionReaderBundle[] = "QVXSess";

using OptionalText = std::optional<std::string>;

class Framework {
 public:
  static constexpr size_t kControlParamCount = 12;
  static constexpr size_t kAdditionParamCount = 8;
  // Mode of QVX2_SetControlParams whose first text is a document to open.
  static constexpr int32_t kOpenDocumentMode = 1;

  // quit asks the hosting application to end its run loop; called at most
  // once. failed is told why a document cannot be played. Made on a run
  // loop, it shows a window to open a recording from (when windows can be
  // shown) if no document came by the loop's first turn.
  Framework(uint32_t a, uint32_t b, std::function<void()> quit,
            std::function<void(const std::string&)> failed = {});
  ~Framework();
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  // The launcher's calls.
  void SetControlParams(int32_t mode, const std::array<const char*, kControlParamCount>& texts);
  int32_t SetControlParams2(int32_t mode, const char* text);
  void SetAdditionParams(const std::array<const char*, kAdditionParamCount>& texts);
  void SetServerType(const char* server_type);
  void SetCertInfo(const char* certificate, const char* status);

  // What it holds.
  uint32_t creation_a() const { return a_; }
  uint32_t creation_b() const { return b_; }
  // Settings of the last call in a mode other than kOpenDocumentMode.
  std::optional<int32_t> control_mode() const { return control_mode_; }
  const std::array<OptionalText, kControlParamCount>& control_params() const { return control_; }
  const std::vector<std::pair<int32_t, OptionalText>>& control_params2() const { return control2_; }
  const std::array<OptionalText, kAdditionParamCount>& addition_params() const { return addition_; }
  const OptionalText& server_type() const { return server_type_; }
  const OptionalText& certificate() const { return certificate_; }
  const OptionalText& certificate_status() const { return certificate_status_; }
  // Documents in the order they were given.
  const std::vector<std::string>& documents() const { return documents_; }
  bool quit_requested() const { return quit_requested_; }
  // The play of the last document; null when it could not be played.
  Player* player() { return player_.get(); }
  // Set once a document could not be played, an output could not be
  // written, or a channel plug-in failed during a play (the play ended then
  // names each failed channel on stderr).
  bool failed() const { return failed_ || plugin_failed_; }
  // Whether the recorded-session reader was loaded at start.
  bool session_reader_loaded() const { return session_reader_ != nullptr; }

  // Ends the play: its WAV file is finished, or dropped when the play was
  // cut short before its end (a signal, a failure), and what could not be
  // written makes failed() true. The destructor calls it too.
  void Close() { EndPlay(false); }

  // Options are read from the environment when a document arrives; tests
  // may give them instead.
  void SetOptionsForTesting(Options options) { options_for_testing_ = std::move(options); }
  // Windows get this backend instead of GTK's (none without a display).
  void SetWindowBackendForTesting(platform::ui::WindowBackendKind kind) { window_backend_for_testing_ = kind; }
  // The window shown while nothing plays (started without a document, or
  // after a chosen one could not be played); null otherwise.
  PlayerWindow* start_window() { return start_window_.get(); }

 private:
  void LoadSessionReader();
  std::optional<platform::ui::WindowBackendKind> WindowBackend() const;
  void ShowStartWindow(const std::string& status);
  void OpenLater(const std::string& path);
  void OpenDocument(std::string path);
  void RequestQuit();
  void Fail(const std::string& why);
  // Not headless, and a window can be shown.
  bool ShowsWindows() const;
  // replaced: a new document takes the play's place (not a failure).
  void EndPlay(bool replaced);
  // What a play cut short left unwritten, or "".
  std::string Unwritten(size_t snapshots) const;

  uint32_t a_;
  uint32_t b_;
  std::function<void()> quit_;
  bool quit_requested_ = false;
  std::optional<int32_t> control_mode_;
  std::array<OptionalText, kControlParamCount> control_;
  std::vector<std::pair<int32_t, OptionalText>> control2_;
  std::array<OptionalText, kAdditionParamCount> addition_;
  OptionalText server_type_;
  OptionalText certificate_;
  OptionalText certificate_status_;
  std::vector<std::string> documents_;
  std::function<void(const std::string&)> failed_callback_;
  bool failed_ = false;
  bool plugin_failed_ = false;
  // The play's document, and the channels that failed in it (in order).
  std::string play_path_;
  std::vector<uint32_t> failed_channels_;
  // Channels of the play's recording that the reader could not keep.
  uint32_t lost_channels_ = 0;
  std::optional<Options> options_for_testing_;
  // Headless plays run on a clock of their own, moved from timer to timer.
  std::unique_ptr<platform::ManualClock> headless_clock_;
  // And the time of day with it, which media keep in step by.
  std::unique_ptr<platform::Clock> headless_day_;
  bool audio_file_named_ = false;
  std::string audio_file_;
  // The play reached its end (headless) or its window was closed.
  bool ended_ = false;
  std::unique_ptr<Player> player_;
  // Headless, after the end: waits for the sound still to reach its file.
  platform::ScopedTimer sound_tail_;
  std::unique_ptr<PlayerWindow> start_window_;
  std::optional<platform::ui::WindowBackendKind> window_backend_for_testing_;
  bool opened_in_window_ = false;
  // The dialog saying why nothing plays is (or was) up.
  bool failure_alert_ = false;
  std::unique_ptr<platform::Bundle> session_reader_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "channel 6 failed", "channels 5, 6 and 21 failed": each once, in order;
// "" for none.
std::string FailedChannelsText(std::vector<uint32_t> channels);

// Text copied from a borrowed C string; nullopt for null.
OptionalText CopyText(const char* text);
// How a launcher-given value is traced: "null" or its size. Parameter-file
// values can carry session secrets, so they never reach the trace in clear.
std::string DescribeValue(const char* text);

// A window's voices go to the sound server; when none answers the audio
// engine plays into the null device, and one line on `to` says so. True
// when the line was written.
bool NoteMissingSoundServer(std::FILE* to);

}  // namespace qvxpfw
