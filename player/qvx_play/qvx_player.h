// The player launcher `qvxplayer`: finds out how it was started, reads the
// parameter file, binds the player framework bundle, hands it its settings,
// answers three Apple events and runs the run loop until the application
// quits (the framework asks by SIGTERM; SIGINT and SIGTERM from outside
// end it the same way). Everything it logs goes to the trace front under
// "QVX2 Player". Main thread only.
//
// Command-line arguments are document paths: each is handled like one item
// of an open-documents event, in order, once the framework is bound. With
// none it needs a display (the framework's window opens a recording);
// else it says so and prints its usage.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "player/qvx_play/qvx_pfw_module.h"

namespace platform::ipc {
struct AppleEvent;
class EventServer;
}  // namespace platform::ipc

inline constexpr char kQVXPlayerTraceModule[] = "QVX2 Player";
inline constexpr char kQVXPfwBundleName[] = "qvxpfw.bundle";
// The player's identifier: its preferences live under this application id.
inline constexpr char kQVXPlayerApplicationId[] = "com.qvx.qvxplayer";

// The framework module, from start-up until after the run loop.
extern std::unique_ptr<QVXPfwModule> g_pQVXPfwModule;

// How the launcher was started, from its parent process's name.
bool IsLaunchFromFinder();
bool IsLaunchFromBrowser();
// Pending events are flushed at start; the platform run loop has none then.
void InitToolBox(short mask);
// True when the application folder's path contains "Onprem_" (any case).
bool IsPellasFolder();

// Hand the framework its settings; 0 without a module, else 1.
// Mode 1: path is a document to open. Other modes: the parameter file's values.
int SetControlParams(QVXPfwModule* module, int32_t mode, const char* path);
int SetAdditionParams(QVXPfwModule* module, int flag);
int SetCertParams(QVXPfwModule* module);

// Apple-event handlers ('aevt'/'odoc', 'tnvt'/'tnou', 'tnvt'/'reol'); they
// answer an error code for the sender.
int32_t OpenDocumentsHandler(const platform::ipc::AppleEvent& event);
int32_t OpenURLHandler(const platform::ipc::AppleEvent& event);
int32_t ReOnlineHandler(const platform::ipc::AppleEvent& event);

// The whole launcher: 0 after the run loop ends, -1 when the framework
// cannot be bound.
int QvxPlayerMain(int argc, char** argv);

// Hooks for tests; Reset() restores every default.
namespace qvx_play_testing {
// Stands in for the parent process's name; nullopt asks the system.
void SetParentProcessName(std::optional<std::string> name);
// The bus name the event server claims; "" claims none (events then reach
// the handlers only through EventServer()->Dispatch). nullopt: the default.
void SetEventServerName(std::optional<std::string> name);
// Stands in for whether a display is named; nullopt reads the environment.
void SetHasDisplay(std::optional<bool> display);
// The launcher's event server while QvxPlayerMain runs, else null.
platform::ipc::EventServer* EventServer();
void Reset();
}  // namespace qvx_play_testing
