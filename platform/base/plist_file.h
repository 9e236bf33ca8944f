// Internal to platform/base: property-list files on disk. Reads are capped
// in size; writes go to a temporary file (0600, same folder) renamed over
// the old one, so a reader sees the old file or the new one, never half.
#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace platform::plist_file {

struct PlistDeleter {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

enum class ReadStatus { kOk, kMissing, kFailed };

// Reads an XML property list whose root is a dictionary.
ReadStatus ReadXmlDict(const std::string& path, size_t max_bytes, PlistPtr& out);
bool WriteXmlAtomically(const std::string& path, plist_t root);

// The value under key when it is a string.
std::optional<std::string> StringValue(plist_t dict, const std::string& key);

}  // namespace platform::plist_file
