// Per-application preferences: string values stored as an XML property list
// at PreferencesFolder()/<application id>.plist, written at once (temporary
// file, then rename) on every change.
#pragma once

#include <optional>
#include <string>

namespace platform {

class Preferences {
 public:
  explicit Preferences(std::string application_id);
  std::optional<std::string> GetString(const std::string& key) const;
  bool SetString(const std::string& key, const std::string& value);  // writes the file
  bool Remove(const std::string& key);
  bool Synchronize();  // re-reads the file
  std::string FilePath() const;

 private:
  std::string id_;
};

}  // namespace platform
