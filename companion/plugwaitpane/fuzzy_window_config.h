// The progress window's persistent settings: one property-list dictionary
// in the preferences folder, with built-in defaults behind it. Every write
// replaces the whole file atomically. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

// A setting's value: a number or a string.
struct FuzzyConfigObject {
  enum class Kind { kReal, kUnsigned, kString };
  Kind kind = Kind::kString;
  double real = 0;
  std::uint64_t uint = 0;
  std::string text;
  static FuzzyConfigObject Real(double v);
  static FuzzyConfigObject Unsigned(std::uint64_t v);
  static FuzzyConfigObject String(std::string v);
  // The value as a number; a string reads as the number it begins with.
  double doubleValue() const;
  bool operator==(const FuzzyConfigObject& o) const;
};

extern const char* const kFuzzyWindowConfigFileName;  // "com.brantel.tandor.fuzzyWindowConfig.plist"
extern const char* const kAnimationDelayTimeKey;      // "TANDOR_ANIMATION_DELAY_TIME"
extern const char* const kAnimationDurationKey;       // "TANDOR_ANIMATION_DURATION"

// The text of a property-list string node (any bytes it holds, NULs
// included); nullopt for another kind of node.
std::optional<std::string> FuzzyPlistString(void* node);

class FuzzyWindowConfig {
 public:
  // path empty: the file in the preferences folder.
  explicit FuzzyWindowConfig(std::string path = {});
  ~FuzzyWindowConfig();
  FuzzyWindowConfig(const FuzzyWindowConfig&) = delete;
  FuzzyWindowConfig& operator=(const FuzzyWindowConfig&) = delete;

  // The stored value, else the default, else null (both traced).
  std::shared_ptr<FuzzyConfigObject> objectForKey(const std::string& key) const;
  // Stores and saves at once; nothing when the file could not be read.
  void setObject(const FuzzyConfigObject& value, const std::string& key);
  void updateToFile();
  const std::string& path() const { return _pathPlist; }
  bool readable() const { return _configDict != nullptr; }

 private:
  struct PlistFree {
    void operator()(void* node) const;
  };
  std::map<std::string, FuzzyConfigObject> _defaultDict;
  std::string _pathPlist;
  std::unique_ptr<void, PlistFree> _configDict;  // a plist dictionary; null: unreadable
};
