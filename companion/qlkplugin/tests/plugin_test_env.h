// Each test's own Application Support and temporary folders, and the
// plug-in's log lines.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "outside/tndrlogger/tndr_logger.h"
#include "platform/base/paths.h"

// Points three XDG variables at a fresh folder and takes over the logger's sink for as long as it
// lives. Both are process-wide and the sink captures this, so an instance must stay where it was
// built and two must not overlap: the first to go would clear the sink for the other.
class PluginTestEnv {
 public:
  PluginTestEnv() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qlkplugin_XXXXXX").string();
    // mkdtemp fills in the X's in place, so the folder's name is known once it has returned.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    root = pattern;
    Save("XDG_DATA_HOME", root + "/data");
    Save("XDG_RUNTIME_DIR", root + "/run");
    Save("XDG_CONFIG_HOME", root + "/config");
    std::filesystem::create_directories(root + "/run");
    std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);
    platform::paths::ResetForTesting();
    TNDRLogger::sharedLogger().setSinkForTesting([this](int level, const std::string& module, const std::string& text) {
      if (module == "QLKCommonPlugin") lines.push_back(std::to_string(level) + " " + text);
    });
  }
  ~PluginTestEnv() {
    TNDRLogger::sharedLogger().setSinkForTesting(nullptr);
    // Newest first, so a name saved twice ends with the value it had before the first Save.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had)
        setenv(it->name.c_str(), it->value.c_str(), 1);
      else
        unsetenv(it->name.c_str());
    }
    platform::paths::ResetForTesting();
    // Given an error code, remove_all reports a failing file system call there instead of throwing
    // out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string TandorFolder() const { return root + "/data/qvxplayer/Tandor Folder"; }
  bool Logged(const std::string& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  // rfind from position 0 can match nowhere but at the start, so a head found later in a line does
  // not count.
  int CountStartingWith(const std::string& head) const {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(head, 0) == 0 ? 1 : 0;
    return n;
  }
  void Save(const char* name, const std::string& value) {
    Saved s{name, false, ""};
    // had tells a variable that was unset, and is unset again at the end, from one that was set
    // but empty.
    if (const char* old = getenv(name)) {
      s.had = true;
      s.value = old;
    }
    saved_.push_back(s);
    setenv(name, value.c_str(), 1);
  }

  std::string root;
  std::vector<std::string> lines;

 private:
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved_;
};

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}
