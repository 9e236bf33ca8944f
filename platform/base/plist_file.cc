/*
 * Loads and saves XML property lists through libplist. The reader pulls the whole file into
 * memory, parses it and hands the tree over in a PlistPtr; the writer serializes a tree that stays
 * the caller's. StringValue copies text out of a dictionary and leaves the tree as it was.
 */
#include "platform/base/plist_file.h"

#include <vector>

#include "platform/base/file_io.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace platform::plist_file {

ReadStatus ReadXmlDict(const std::string& path, size_t max_bytes, PlistPtr& out) {
  // The parser takes a 32-bit length, so a larger cap is refused rather than letting the cast
  // below cut the size.
  if (max_bytes > UINT32_MAX) return ReadStatus::kFailed;
  std::vector<uint8_t> data;
  FileReadError error;
  if (!ReadFile(path, max_bytes, data, &error)) {
    // Only ENOENT at open counts as missing. Other errors must stay apart, because Preferences
    // empties its values for a missing file but keeps them after a failed read.
    return error.kind == FileReadError::Kind::kOpen && error.error_number == ENOENT ? ReadStatus::kMissing
                                                                                     : ReadStatus::kFailed;
  }
  if (data.empty()) return ReadStatus::kFailed;
  plist_t root = nullptr;
  plist_from_xml(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &root);
  // Owned before the type check, so a root that is not a dictionary is freed on the early return.
  PlistPtr owned(root);
  if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) return ReadStatus::kFailed;
  out = std::move(owned);
  return ReadStatus::kOk;
}

bool WriteXmlAtomically(const std::string& path, plist_t root) {
  if (root == nullptr || path.empty()) return false;
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root, &xml, &length);
  if (xml == nullptr) return false;
  const std::vector<uint8_t> data(xml, xml + length);
  plist_to_xml_free(xml);
  return WriteFileAtomically(path, data, 0600);
}

std::optional<std::string> StringValue(plist_t dict, const std::string& key) {
  if (dict == nullptr || plist_get_node_type(dict) != PLIST_DICT) return std::nullopt;
  plist_t node = plist_dict_get_item(dict, key.c_str());
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  uint64_t length = 0;
  const char* p = plist_get_string_ptr(node, &length);
  if (p == nullptr) return std::nullopt;
  return std::string(p, static_cast<size_t>(length));
}

}  // namespace platform::plist_file
