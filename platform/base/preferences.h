// Per-application preferences: string values (and arrays of strings) stored
// as an XML property list
// at PreferencesFolder()/<application id>.plist, written at once (temporary
// file, then rename) on every change. Every change re-reads the file first,
// so values set by another writer are kept; values of other types found in
// the file are kept as they are.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
  // An array's strings (other elements are skipped); nothing when the key
  // is missing or holds no array.
  std::optional<std::vector<std::string>> GetStringArray(const std::string& key) const;
  bool SetStringArray(const std::string& key, const std::vector<std::string>& values);
  bool Remove(const std::string& key);  // writes the file; true when absent
  // Re-reads the file; false when it exists but cannot be read or parsed
  // (the values last seen are kept then).
  bool Synchronize();
  std::string FilePath() const;  // "" for an invalid id or no preferences folder

 private:
  // value makes the new node; null removes the key.
  bool Change(const std::string& key, const std::function<void*()>* value);
  void Take(void* dict);

  std::string id_;
  std::map<std::string, std::string> values_;
  std::map<std::string, std::vector<std::string>> arrays_;
};

}  // namespace platform
