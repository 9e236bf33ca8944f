#include "player/qvx_play/qvx_player.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "outside/playercontract/trace_front.h"
#include "outside/qvxpfw/failure_text.h"
#include "outside/qvxpfw/options.h"
#include "platform/base/encoding.h"
#include "platform/base/paths.h"
#include "platform/base/preferences.h"
#include "platform/base/process_info.h"
#include "platform/base/run_loop.h"
#include "platform/ipc/apple_event.h"
#include "platform/ui/window_system.h"
#include "player/qvx_play/qvx_page_parameters.h"
#include "player/qvx_play/termination_signals.h"

using platform::ipc::AppleEvent;
using platform::ipc::MakeFourCC;

std::unique_ptr<QVXPfwModule> g_pQVXPfwModule;

namespace {

constexpr platform::ipc::FourCC kCoreEventClass = MakeFourCC("aevt");
constexpr platform::ipc::FourCC kOpenDocuments = MakeFourCC("odoc");
constexpr platform::ipc::FourCC kPlayerEventClass = MakeFourCC("tnvt");
constexpr platform::ipc::FourCC kOpenURL = MakeFourCC("tnou");
constexpr platform::ipc::FourCC kReOnline = MakeFourCC("reol");

// A document path and its terminator fit in this many bytes.
constexpr size_t kMaxDocumentPath = 512;
constexpr size_t kMaxURLText = 1024;
constexpr size_t kReservedCount = 12;

bool g_bFromFinder = false;
std::unique_ptr<platform::ipc::EventServer> g_eventServer;
std::optional<std::string> g_parentNameForTesting;
std::optional<std::string> g_serverNameForTesting;

std::optional<bool> g_displayForTesting;

bool HasDisplay() {
  if (g_displayForTesting) return *g_displayForTesting;
  return platform::ui::WindowSystem::HasDisplay();
}

// The display the environment names, as a user would look it up.
std::string NamedDisplay() {
  const auto named = platform::ui::WindowSystem::EnvironmentDisplay();
  return named ? named->value + " (" + named->variable + ")" : std::string();
}

// Whether the named display answers: a window can be shown on it.
bool DisplayOpens() {
  if (g_displayForTesting) return *g_displayForTesting;
  return HasDisplay() && platform::ui::WindowSystem::UseGtk();
}

std::string ParentProcessName() {
  return g_parentNameForTesting ? *g_parentNameForTesting : platform::process::ParentProcessName();
}

template <size_t N>
bool ContainsAny(std::string_view text, const char* const (&needles)[N]) {
  for (const char* needle : needles) {
    if (text.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ContainsIgnoringCase(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && AsciiLower(text[i + k]) == AsciiLower(needle[k])) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

// The canonical absolute path of an existing file, at most 511 bytes; false
// (and why, when asked) when the file cannot be found or the path does not fit.
bool MakeDocumentPath(const std::string& path, std::string& out, std::string* why = nullptr) {
  auto fail = [why](std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return false;
  };
  const std::string shown = qvxpfw::PathInMessages(path);
  if (path.empty()) return fail(": empty path");
  if (path.find('\0') != std::string::npos) return fail(shown + ": NUL in the path");
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return fail("cannot open " + shown + ": " + std::strerror(errno));
  if (strnlen_s(resolved, kMaxDocumentPath) >= kMaxDocumentPath) {
    return fail(shown + ": the full path is longer than " + std::to_string(kMaxDocumentPath - 1) + " bytes");
  }
  out = resolved;
  return true;
}

// A path that does not resolve, made absolute as given (the file it names
// is not there, or a folder on the way is not), for the framework to tell
// the user why it does not open; false for one that does not fit.
bool FindablePath(const std::string& path, std::string& out) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // One that resolves was refused for its length: that reason stands.
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return false;
  std::string absolute = path;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    absolute = std::string(cwd) + "/" + path;
  }
  if (absolute.size() >= kMaxDocumentPath) return false;
  out = absolute;
  return true;
}

void OpenDocument(const std::string& path) {
  SetControlParams(g_pQVXPfwModule.get(), 1, path.c_str());
  SetAdditionParams(g_pQVXPfwModule.get(), 1);
}

void StorePreference(platform::Preferences& prefs, const char* key, const char* value) {
  if (value == nullptr) return;
  prefs.SetString(key, platform::text::CStringToUtf8(value));
}

// Server type, certificate, control and additional parameters, as read.
void HandOverParameters(QVXPfwModule* module) {
  if (module == nullptr) return;
  module->QVX2_SetServerType(QVXPageGetArgumentString("ParamPellasConfigValue"));
  SetCertParams(module);
  SetControlParams(module, 0, nullptr);
  SetAdditionParams(module, 0);
}

void InstallHandlers(platform::ipc::EventServer& server) {
  server.InstallHandler(kCoreEventClass, kOpenDocuments, OpenDocumentsHandler);
  server.InstallHandler(kPlayerEventClass, kOpenURL, OpenURLHandler);
  server.InstallHandler(kPlayerEventClass, kReOnline, ReOnlineHandler);
}

// Returns what deleting the framework instance returned.
int32_t ShutDown() {
  if (g_eventServer) g_eventServer->Stop();
  g_eventServer.reset();
  int32_t result = 0;
  if (g_pQVXPfwModule) result = g_pQVXPfwModule->RemoveObject();
  g_pQVXPfwModule.reset();
  QVXPageCleanParameters();
  return result;
}

}  // namespace

bool IsLaunchFromFinder() {
  static const char* const kNames[] = {"Finder", "finder", "Dock"};
  const std::string name = ParentProcessName();
  TNDINFO2(kQVXPlayerTraceModule, "IsLaunchFromFinder Parent Process Name=%s", name.c_str());
  return ContainsAny(name, kNames);
}

bool IsLaunchFromBrowser() {
  static const char* const kNames[] = {"Internet Ex", "Netscape", "netscape", "Safari", "safari",
                                       "Mozilla",     "mozilla",  "firefox",  "WebKitPlugin"};
  const std::string name = ParentProcessName();
  TNDINFO2(kQVXPlayerTraceModule, "IsLaunchFromBrowser Parent Process Name=%s", name.c_str());
  return ContainsAny(name, kNames);
}

void InitToolBox(short) {}

bool IsPellasFolder() {
  if (!ContainsIgnoringCase(platform::paths::ApplicationFolder(), "Onprem_")) return false;
  TNDINFO2(kQVXPlayerTraceModule, "It is Pellas folder!");
  return true;
}

int SetControlParams(QVXPfwModule* module, int32_t mode, const char* path) {
  if (module == nullptr) return 0;
  if (mode == 1) {
    module->QVX2_SetControlParams(1, path, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
    return 1;
  }
  const char* r[kReservedCount];
  for (size_t i = 0; i < kReservedCount; ++i) {
    r[i] = QVXPageGetArgumentString(("Reserved" + std::to_string(i)).c_str());
  }
  platform::Preferences prefs(kQVXPlayerApplicationId);
  StorePreference(prefs, "ClientBuildVersion", QVXPageGetArgumentString("ClientBuildVersion"));
  StorePreference(prefs, "ClientServiceVersion", QVXPageGetArgumentString("ClientServiceVersion"));
  module->QVX2_SetControlParams(mode, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9],
                                r[10], r[11]);
  return 1;
}

int SetAdditionParams(QVXPfwModule* module, int flag) {
  if (module == nullptr) return 0;
  if (flag != 0) {
    module->QVX2_SetAdditionParams(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
    return 1;
  }
  module->QVX2_SetAdditionParams(
      QVXPageGetArgumentString("homepageURL"), QVXPageGetArgumentString("playbackurl1"),
      QVXPageGetArgumentString("playbackurl2"), nullptr, QVXPageGetArgumentString("playbackpslink"),
      QVXPageGetArgumentString("playbacktoslink"), QVXPageGetArgumentString("playbackhelplink"),
      nullptr);
  return 1;
}

int SetCertParams(QVXPfwModule* module) {
  if (module == nullptr) return 0;
  // Both are handed on as they stand; the launcher decides nothing from them.
  module->QVX2_SetCertInfo(QVXPageGetArgumentString("paramvalue4"),
                           QVXPageGetArgumentString("CertStatus"));
  return 1;
}

int32_t OpenDocumentsHandler(const AppleEvent& event) {
  if (!event.has_direct_object) return platform::ipc::kErrDescNotFound;
  for (const platform::ipc::Descriptor& item : event.direct_object) {
    const std::optional<std::string> spec = item.AsFilePath();
    // A file item names its file absolutely; anything else is unreadable.
    if (!spec || spec->empty() || (*spec)[0] != '/') continue;
    std::string path;
    if (!MakeDocumentPath(*spec, path)) break;
    OpenDocument(path);
  }
  return platform::ipc::kNoErr;
}

int32_t OpenURLHandler(const AppleEvent& event) {
  if (!event.has_direct_object) return platform::ipc::kErrDescNotFound;
  // Each item is read and dropped: the player has nothing to do with a URL.
  for (const platform::ipc::Descriptor& item : event.direct_object) {
    std::optional<std::string> text = item.AsText();
    if (text && text->size() > kMaxURLText) text->resize(kMaxURLText);
  }
  return platform::ipc::kNoErr;
}

int32_t ReOnlineHandler(const AppleEvent& event) {
  TNDINFO2(kQVXPlayerTraceModule, "ReOnlineHandler start");
  if (!event.has_direct_object) return platform::ipc::kErrDescNotFound;
  for (const platform::ipc::Descriptor& item : event.direct_object) {
    if (item.AsBoolean() != std::optional<bool>(true)) continue;
    TNDINFO2(kQVXPlayerTraceModule, "ReOnlineHandler bOnline = true");
    // Every pointer handed out before dies here; the framework copied what it kept.
    QVXPageCleanParameters();
    QVXPageInitParameters();
    QVXPageGetParameters();
    HandOverParameters(g_pQVXPfwModule.get());
  }
  TNDINFO2(kQVXPlayerTraceModule, "ReOnlineHandler end");
  return platform::ipc::kNoErr;
}

int QvxPlayerMain(int argc, char** argv) {
  // Options come first: --help and a bad option need nothing else. The
  // framework reads what they set from its environment variables.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  qvxpfw::Options::CommandLine command_line;
  std::string option_error;
  if (!qvxpfw::Options::ParseCommandLine(args, command_line, &option_error)) {
    std::fprintf(stderr, "qvxplayer: %s\nTry 'qvxplayer --help' for the options.\n", option_error.c_str());
    return 2;
  }
  if (command_line.help) {
    std::fputs(qvxpfw::Options::Help("qvxplayer").c_str(), stdout);
    return 0;
  }
  if (command_line.version) {
    std::fputs("qvxplayer " QVX_PLAYER_VERSION "\n", stdout);
    return 0;
  }
  for (const auto& [variable, value] : command_line.settings) setenv(variable.c_str(), value.c_str(), 1);
  // An output that would replace what must stay (a device, a FIFO, the
  // recording itself) is refused before anything plays.
  qvxpfw::Options options;
  if (!qvxpfw::Options::FromEnvironment(options, &option_error)) {
    std::fprintf(stderr, "qvxplayer: %s\n", option_error.c_str());
    return 2;
  }
  // Nothing to play and no window to open one from: nothing would ever end
  // the run, whoever started it (under cron or a service manager no one
  // would). With a display the framework shows that window.
  if (command_line.paths.empty() && (options.headless || !HasDisplay())) {
    if (!options.headless) {
      std::fputs("qvxplayer: no display to show a window on (DISPLAY and WAYLAND_DISPLAY are unset) and no "
                 "recording named: nothing to play\n",
                 stderr);
    }
    std::fputs(qvxpfw::Options::Help("qvxplayer").c_str(), stderr);
    return 2;
  }
  // A display that is named but does not answer shows no window either.
  if (command_line.paths.empty() && !DisplayOpens()) {
    std::fprintf(stderr,
                 "qvxplayer: cannot open the display %s to show a window on, and no recording named: nothing to "
                 "play\n",
                 NamedDisplay().c_str());
    std::fputs(qvxpfw::Options::Help("qvxplayer").c_str(), stderr);
    return 2;
  }
  for (const std::string& path : command_line.paths) {
    if (!options.CheckOutputs(path, &option_error)) {
      std::fprintf(stderr, "qvxplayer: %s\n", option_error.c_str());
      return 2;
    }
  }
  // The document engine keeps its pages in the private temporary folder:
  // one planted by someone else (a link, another user's folder) would
  // leave the document blank.
  if (platform::paths::TemporaryItemsFolder().empty()) {
    std::fprintf(stderr,
                 "qvxplayer: cannot play: no private temporary folder: %s is not a folder of this user's alone "
                 "(a link, another user's, or open to others)\n",
                 platform::paths::TemporaryItemsFolderPath().c_str());
    return 1;
  }
  // What plays that were killed left behind.
  platform::paths::ClearStaleTemporaryItems();

  signal(SIGPIPE, SIG_IGN);
  InitToolBox(-1);
  platform::RunLoop& loop = platform::RunLoop::Current();
  // Installed first, so a signal during start-up still ends the run cleanly.
  TerminationSignalStopper stopper(loop);

  g_bFromFinder = IsLaunchFromFinder();
  QVXPageInitParameters();
  if (!g_bFromFinder) QVXPageGetParameters();
  TNDINFO2(kQVXPlayerTraceModule, "main bIsLaunchFromFinder=%d", g_bFromFinder ? 1 : 0);

  g_eventServer = std::make_unique<platform::ipc::EventServer>();
  InstallHandlers(*g_eventServer);
  const std::string server_name =
      g_serverNameForTesting ? *g_serverNameForTesting : platform::paths::ApplicationName();
  if (!server_name.empty() && !g_eventServer->Start(server_name, loop)) {
    TNDWARN2(kQVXPlayerTraceModule, "main cannot receive Apple events as %s", server_name.c_str());
  }

  g_pQVXPfwModule = std::make_unique<QVXPfwModule>();
  if (!g_pQVXPfwModule->InsertObject(0, 0, kQVXPfwBundleName)) {
    TNDERROR2(kQVXPlayerTraceModule, "main cannot bind %s", kQVXPfwBundleName);
    std::fprintf(stderr, "qvxplayer: cannot bind %s beside the player\n", kQVXPfwBundleName);
    ShutDown();
    return -1;
  }

  if (g_bFromFinder) {
    // Nothing was read: the server type is null.
    g_pQVXPfwModule->QVX2_SetServerType(QVXPageGetArgumentString("ParamPellasConfigValue"));
  } else {
    HandOverParameters(g_pQVXPfwModule.get());
  }

  // One window plays one recording: the first named; the others are
  // checked, and the user is told they do not play.
  for (size_t i = 0; i < command_line.paths.size(); ++i) {
    const std::string& arg = command_line.paths[i];
    std::string path, why;
    if (!MakeDocumentPath(arg, path, &why)) {
      const std::string given = qvxpfw::PathInMessages(arg);
      TNDWARN2(kQVXPlayerTraceModule, "main cannot open document %s", given.c_str());
      // Started with a display (a double-click) no one reads stderr: the
      // framework says why in a dialog and ends the run once it is closed.
      std::string named;
      if (i == 0 && !options.headless && HasDisplay() && FindablePath(arg, named)) {
        OpenDocument(named);
        continue;
      }
      // Nothing would ever end the run: the document the user named is the play.
      // In the words the framework uses for what it cannot open.
      std::fprintf(stderr, "qvxplayer: cannot play: %s\n", why.c_str());
      ShutDown();
      return 1;
    }
    if (i == 0) {
      OpenDocument(path);
    } else {
      std::fprintf(stderr, "qvxplayer: plays one recording at a time: %s is not played\n",
                   qvxpfw::PathInMessages(arg).c_str());
    }
  }

  loop.Run();
  // The framework reports a failed play when its instance is deleted.
  const bool failed = ShutDown() != 0;
  if (failed) TNDERROR2(kQVXPlayerTraceModule, "main the player framework reported a failure");
  // Ctrl-C cut the play short: the shell's status of an interrupted command.
  // SIGTERM is how a bundle asks the application to quit, an ordinary end.
  if (stopper.received() == SIGINT) return 128 + SIGINT;
  return failed ? 1 : 0;
}

namespace qvx_play_testing {

void SetParentProcessName(std::optional<std::string> name) {
  g_parentNameForTesting = std::move(name);
}

void SetHasDisplay(std::optional<bool> display) { g_displayForTesting = display; }

void SetEventServerName(std::optional<std::string> name) {
  g_serverNameForTesting = std::move(name);
}

platform::ipc::EventServer* EventServer() { return g_eventServer.get(); }

void Reset() {
  ShutDown();
  g_bFromFinder = false;
  g_parentNameForTesting.reset();
  g_serverNameForTesting.reset();
  g_displayForTesting.reset();
}

}  // namespace qvx_play_testing
