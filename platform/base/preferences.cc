/*
 * Keeps two maps in memory, one of strings and one of string arrays, as a copy of what the object
 * last saw in its property-list file. Getters answer from the maps alone. The setters and Remove
 * go through Change, which edits the dictionary read from the file, writes it, and only then
 * refills the maps through Take. Synchronize refills them without writing.
 */
#include "platform/base/preferences.h"

#include "platform/base/encoding.h"
#include "platform/base/paths.h"
#include "platform/base/plist_file.h"

namespace platform {
namespace {

// Must stay within 32 bits, or ReadXmlDict refuses every read.
constexpr size_t kMaxPreferencesFile = 16 * 1024 * 1024;

// The id is joined into a path, so it must be a single component. A NUL is refused because it
// would end the C string early and name another file.
bool IsValidId(const std::string& id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos &&
         id.find('\0') == std::string::npos;
}

// XML 1.0 cannot carry most control characters, U+FFFE or U+FFFF; a file
// holding one would not parse again and every value in it would be lost.
bool IsStorableText(const std::string& s) {
  if (!text::IsValidUtf8(s)) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    // In UTF-8, U+FFFE is EF BF BE and U+FFFF is EF BF BF. The neighbouring EF BF BD (U+FFFD) is
    // allowed and passes.
    if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(s[i + 2]) == 0xBE || static_cast<unsigned char>(s[i + 2]) == 0xBF)) {
      return false;
    }
  }
  return true;
}

std::string StringOf(plist_t node) {
  uint64_t length = 0;
  const char* p = plist_get_string_ptr(node, &length);
  return p != nullptr ? std::string(p, static_cast<size_t>(length)) : std::string();
}

// Calls fn with each key and value of the dictionary.
template <typename F>
void ForEachEntry(plist_t dict, F fn) {
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(dict, &iter);
  if (iter == nullptr) return;
  for (;;) {
    char* key = nullptr;
    plist_t node = nullptr;
    plist_dict_next_item(dict, iter, &key, &node);
    // A null node marks the end of the dictionary. The key is a copy to be freed in each round,
    // while the node still belongs to the dictionary.
    if (node == nullptr) {
      free(key);
      break;
    }
    if (key != nullptr) fn(key, node);
    free(key);
  }
  free(iter);
}

std::map<std::string, std::vector<std::string>> ArrayValues(plist_t dict) {
  std::map<std::string, std::vector<std::string>> values;
  ForEachEntry(dict, [&](const char* key, plist_t node) {
    if (plist_get_node_type(node) != PLIST_ARRAY) return;
    // The entry is made before the elements are looked at, so an empty array, or one without
    // strings, reads back as an empty list and not as a missing key.
    std::vector<std::string>& out = values[key];
    const uint32_t n = plist_array_get_size(node);
    for (uint32_t i = 0; i < n; ++i) {
      plist_t item = plist_array_get_item(node, i);
      if (item != nullptr && plist_get_node_type(item) == PLIST_STRING) out.push_back(StringOf(item));
    }
  });
  return values;
}

std::map<std::string, std::string> StringValues(plist_t dict) {
  std::map<std::string, std::string> values;
  ForEachEntry(dict, [&](const char* key, plist_t node) {
    if (plist_get_node_type(node) == PLIST_STRING) values[key] = StringOf(node);
  });
  return values;
}

}  // namespace

Preferences::Preferences(std::string application_id) : id_(std::move(application_id)) { Synchronize(); }

std::string Preferences::FilePath() const {
  if (!IsValidId(id_)) return "";
  // Asking for the path must not create the folder; only Change does that.
  const std::string folder = paths::PreferencesFolder(false);
  if (folder.empty()) return "";
  return folder + "/" + id_ + ".plist";
}

std::optional<std::string> Preferences::GetString(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool Preferences::SetString(const std::string& key, const std::string& value) {
  if (!IsStorableText(key) || !IsStorableText(value)) return false;
  // Change calls this before it returns, so capturing by reference is enough. The node is made
  // only once there is a dictionary to own it, so an early failure leaks nothing. The text check
  // has refused NUL, so c_str() carries the whole value.
  const std::function<void*()> node = [&value] { return static_cast<void*>(plist_new_string(value.c_str())); };
  return Change(key, &node);
}

std::optional<std::vector<std::string>> Preferences::GetStringArray(const std::string& key) const {
  const auto it = arrays_.find(key);
  if (it == arrays_.end()) return std::nullopt;
  return it->second;
}

bool Preferences::SetStringArray(const std::string& key, const std::vector<std::string>& values) {
  if (!IsStorableText(key)) return false;
  for (const std::string& v : values)
    if (!IsStorableText(v)) return false;
  const std::function<void*()> node = [&values] {
    plist_t array = plist_new_array();
    for (const std::string& v : values) plist_array_append_item(array, plist_new_string(v.c_str()));
    return static_cast<void*>(array);
  };
  return Change(key, &node);
}

bool Preferences::Remove(const std::string& key) { return Change(key, nullptr); }

// Both maps are rebuilt from the same dictionary, so a key whose value changed from string to
// array leaves one map as it enters the other.
void Preferences::Take(void* dict) {
  values_ = StringValues(static_cast<plist_t>(dict));
  arrays_ = ArrayValues(static_cast<plist_t>(dict));
}

bool Preferences::Synchronize() {
  const std::string path = FilePath();
  if (path.empty()) return false;
  plist_file::PlistPtr dict;
  switch (plist_file::ReadXmlDict(path, kMaxPreferencesFile, dict)) {
    case plist_file::ReadStatus::kOk:
      Take(dict.get());
      return true;
    case plist_file::ReadStatus::kMissing:
      // No file means no preferences, which is a success; a failed read below leaves both maps
      // alone.
      values_.clear();
      arrays_.clear();
      return true;
    case plist_file::ReadStatus::kFailed:
      break;
  }
  return false;
}

// Applies one change (value null: remove) to the file as it is now.
bool Preferences::Change(const std::string& key, const std::function<void*()>* value) {
  // The id is checked first so that a bad one creates no folder. The folder is created here
  // because FilePath only looks for it.
  if (!IsValidId(id_) || paths::PreferencesFolder(true).empty()) return false;
  const std::string path = FilePath();
  if (path.empty()) return false;
  plist_file::PlistPtr dict;
  if (plist_file::ReadXmlDict(path, kMaxPreferencesFile, dict) != plist_file::ReadStatus::kOk) {
    // Missing or unreadable: start from what this object last saw.
    dict.reset(plist_new_dict());
    for (const auto& [k, v] : values_) plist_dict_set_item(dict.get(), k.c_str(), plist_new_string(v.c_str()));
    for (const auto& [k, list] : arrays_) {
      plist_t array = plist_new_array();
      for (const std::string& v : list) plist_array_append_item(array, plist_new_string(v.c_str()));
      plist_dict_set_item(dict.get(), k.c_str(), array);
    }
  }
  // Looked up in the dictionary and not in the maps, so Remove also finds keys holding other
  // types, which the maps leave out.
  const bool present = plist_dict_get_item(dict.get(), key.c_str()) != nullptr;
  if (value != nullptr) {
    plist_dict_set_item(dict.get(), key.c_str(), static_cast<plist_t>((*value)()));
  } else if (present) {
    plist_dict_remove_item(dict.get(), key.c_str());
  } else {
    // Nothing to remove, so the file is not written, but the maps still pick up what other writers
    // changed.
    Take(dict.get());
    return true;
  }
  // When the write fails the maps stay as they were, so getters do not report a value that was
  // never stored.
  if (!plist_file::WriteXmlAtomically(path, dict.get())) return false;
  Take(dict.get());
  return true;
}

}  // namespace platform
