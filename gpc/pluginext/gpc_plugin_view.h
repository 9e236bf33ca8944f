// The launcher of the main component: its install path selects an
// application in the install folder, which is started as a process of its
// own (by argument vector) or, when it already runs, told to take up the
// new page through an event on the session bus. Bringing it to the front
// raises its windows and asks the window manager to activate them.
// Main thread only; a launch blocks while it waits for the new process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CGpcExtension;

inline constexpr char kGpcOtherPlayerComponent[] = "shareplayback.bundle";
inline constexpr char kGpcPlayerComponent[] = "qvxpfw.bundle";

// The applications the two components start, relative to the install
// folder; the process name is the executable's file name. One set per
// process.
struct GpcLaunchSettings {
  // The other player (a setting of this deployment).
  std::string other_player_executable = "SharePlayback.app/Contents/MacOS/SharePlayback";
  // The player: the launcher in the install folder, laid out as the
  // application folder.
  std::string player_executable = "qvxplayer";
};
GpcLaunchSettings& GpcLaunchSettingsShared();
void ResetGpcLaunchSettingsForTesting();
// The process name of an executable path: its file name.
std::string GpcProcessNameOf(const std::string& executable);

// Framework links inside the install folder, which an unpacked package may
// hold as plain files whose first line names the target: the framework's
// top-level executable, "Resources" and "Versions/Current" become symbolic
// links again before a launch.
void makeFrameworkLinks(const std::string& executable);
void makeOneFrameworkLink(const std::string& folder, const std::string& name);
// Replaces the file by a symbolic link to the text of its first line; -1
// when it cannot be read, is empty, or names a target outside its folder
// (absolute, or with "..").
int convert_to_symlink(const char* path);

class CPluginView {
 public:
  explicit CPluginView(CGpcExtension* extension) : m_extension(extension) {}
  CPluginView(const CPluginView&) = delete;
  CPluginView& operator=(const CPluginView&) = delete;
  virtual ~CPluginView() = default;
  virtual void SetWindow(void* window) { m_window = window; }
  virtual void Paint() {}
  virtual uint8_t Handle_Event(void* /*event*/, uint8_t /*flag*/) { return 0; }

  static int Initialize() { return 0; }
  // The view has no pane of its own, and the main component runs in its
  // own process: nothing to create or load.
  void Create() {}
  int CreateContentPane() { return 1; }
  void LoadProcAddress(const char* /*name*/) {}
  int UnloadMainComponant() { return 1; }
  bool GetMainComponant(const std::string& install_path, std::string* process_name, std::string* executable) const;
  bool IsMainComponantRunning(const std::string& install_path) const;
  bool LoadMainComponant(const std::string& install_path);
  void SetComponantAsFrontProcess();
  void* window() const { return m_window; }

  // How a launch waits between its look-ups for the new process (ms).
  static void SetWaitForTesting(std::function<void(int ms)> wait);
  // What brings a process to the front (how many of its windows were
  // asked); null restores raising its windows on the display.
  static void SetBringToFrontForTesting(std::function<int(pid_t)> bring);

 private:
  CGpcExtension* m_extension;
  void* m_window = nullptr;
  // The process last started or found; dropped once brought to the front.
  std::optional<pid_t> m_process;
};
