// Per-application preferences: string values stored as an XML property list
// at PreferencesFolder()/<application id>.plist, written at once (temporary
// file, then rename) on every change. Every change re-reads the file first,
// so values set by another writer are kept; values of other types found in
// the file are kept as they are.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

class Preferences {
 public:
  // The id becomes a file name: "", ".", ".." or an id with "/" makes an
  // object whose every operation fails.
  explicit Preferences(std::string application_id);
  std::optional<std::string> GetString(const std::string& key) const;
  // Writes the file. Keys and values must be valid UTF-8 that an XML file
  // can hold (no control characters other than tab, line feed, return).
  bool SetString(const std::string& key, const std::string& value);
  bool Remove(const std::string& key);  // writes the file; true when absent
  // Re-reads the file; false when it exists but cannot be read or parsed
  // (the values last seen are kept then).
  bool Synchronize();
  std::string FilePath() const;  // "" for an invalid id or no preferences folder

 private:
  bool Change(const std::string& key, const std::string* value);

  std::string id_;
  std::map<std::string, std::string> values_;
};

}  // namespace platform
