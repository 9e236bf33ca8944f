// A private folder per test, with the user's configuration folder and the
// temporary folder pointed into it; restored and removed afterwards.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// The environment belongs to the whole process, and each object puts back the values it found, so
// overlapping objects must be destroyed in reverse order of construction.
class RtpTestFolders {
 public:
  RtpTestFolders() {
    // mkdtemp replaces the six X's in place, so this has to be a writable array.
    char tmpl[] = "/tmp/rtp_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    // Both values must be saved before the setenv calls below overwrite them.
    Save("XDG_CONFIG_HOME", config_home_);
    Save("XDG_RUNTIME_DIR", runtime_);
    std::filesystem::create_directories(root_ + "/config/qvxplayer/conf");
    std::filesystem::create_directories(root_ + "/run");
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
  }
  ~RtpTestFolders() {
    Restore("XDG_CONFIG_HOME", config_home_);
    Restore("XDG_RUNTIME_DIR", runtime_);
    std::error_code ec;
    // The overload with an error code does not throw, which matters inside a destructor.
    std::filesystem::remove_all(root_, ec);
  }

  const std::string& root() const { return root_; }
  // The user's configuration folder of the application.
  std::string config() const { return root_ + "/config/qvxplayer"; }
  // The private temporary folder that platform::paths makes.
  std::string temporary() const { return root_ + "/run/qvxplayer-" + std::to_string(geteuid()); }

  // Replaces an existing file. The parent folder must already exist, as ofstream creates none.
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as empty text, so a log not yet made compares equal to "".
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  // An empty slot means the variable was not set, which differs from being set to "". Restore then
  // unsets it again.
  static void Save(const char* name, std::optional<std::string>& slot) {
    const char* v = getenv(name);
    if (v != nullptr) slot = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      setenv(name, slot->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::string root_;
  std::optional<std::string> config_home_;
  std::optional<std::string> runtime_;
};
