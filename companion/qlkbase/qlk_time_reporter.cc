/*
 * Keeps the product version and meeting id under which launch times are recorded, writes stamps
 * through gpctimereporter and reads them back from the property list file, parsed afresh on each
 * query. The short recordKey and the readers need both strings set first; until then they record
 * nothing and return absent values. The mutex guards just the two strings, one access at a time,
 * and is not held during file work.
 */
#include "companion/qlkbase/qlk_time_reporter.h"

#include <plist/plist.h>

#include <cstdlib>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_log.h"
#include "gpc/common/gpc_time_reporter.h"
#include "platform/base/file_io.h"

namespace {

constexpr size_t kMaxPlistBytes = 1u << 20;

QLKValue FromPlist(plist_t node, int depth) {
  // Bounds the recursion: anything nested more than 64 levels below the starting node becomes an
  // absent value, and the rest is still converted.
  if (!node || depth > 64) return QLKValue();
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return QLKValue(b != 0);
    }
    case PLIST_UINT: {
      // Integers of either sign; the bits read back as written.
      uint64_t n = 0;
      plist_get_uint_val(node, &n);
      // The signed cast brings negative numbers back: all 64 bits set reads as -1, not as about
      // 1.8e19.
      return QLKValue(static_cast<double>(static_cast<int64_t>(n)));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return QLKValue(d);
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      // The library allocates the string for the caller, so it is copied first and then freed.
      QLKValue v(std::string(s ? s : ""));
      free(s);
      return v;
    }
    case PLIST_ARRAY: {
      QLKValue v(QLKValue::Array{});
      for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
        v.array().push_back(FromPlist(plist_array_get_item(node, i), depth + 1));
      return v;
    }
    case PLIST_DICT: {
      QLKValue v(QLKValue::Dictionary{});
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        // A null key marks the end. Each key belongs to this loop and is freed, while the item
        // stays part of the tree.
        if (!key) break;
        v.dictionary()[key] = FromPlist(item, depth + 1);
        free(key);
      }
      free(it);
      return v;
    }
    default:
      // Dates, raw data and other node types have no counterpart here; in a dictionary their key
      // remains, with an absent value.
      return QLKValue();
  }
}

}  // namespace

QLKTimeReporter& QLKTimeReporter::sharedInstance() {
  // Created on first use and never destroyed, so the reference stays valid even while other
  // statics are torn down at exit.
  static QLKTimeReporter* instance = new QLKTimeReporter;
  return *instance;
}

bool QLKTimeReporter::recordKey(const std::string& key, std::optional<double> value) {
  QLKTimeReporter& shared = sharedInstance();
  return recordKey(key, value, shared.productVersion(), shared.meetingID());
}

bool QLKTimeReporter::recordKey(const std::string& key, std::optional<double> value,
                                const std::string& productVersion, const std::string& meetingID) {
  if (key.empty()) QLK_LOG(8, "Key empty or null when record JMT time");
  if (productVersion.empty()) QLK_LOG(8, "Product version empty or null when record JMT time");
  if (meetingID.empty()) QLK_LOG(8, "Meeting ID empty or null when record JMT time");
  // Tested after the three log lines, so that the log names every missing part and not just the
  // first.
  if (key.empty() || productVersion.empty() || meetingID.empty()) return false;
  return gpctimereporter::appendTimeStamp_meetingid_key_value(productVersion, meetingID, key, value);
}

std::string QLKTimeReporter::productVersion() const {
  std::lock_guard<std::mutex> lock(mu_);
  return productVersion_;
}

void QLKTimeReporter::setProductVersion(std::string version) {
  std::lock_guard<std::mutex> lock(mu_);
  productVersion_ = std::move(version);
}

std::string QLKTimeReporter::meetingID() const {
  std::lock_guard<std::mutex> lock(mu_);
  return meetingID_;
}

void QLKTimeReporter::setMeetingID(std::string id) {
  std::lock_guard<std::mutex> lock(mu_);
  meetingID_ = std::move(id);
}

QLKValue QLKTimeReporter::getJMTDict() const {
  std::string version = productVersion();
  // The meeting id only has to be set; it does not select or filter what is returned.
  if (version.empty() || meetingID().empty()) return QLKValue();
  std::string path = gpctimereporter::getPathOfPlistFileWithProductVersion(version);
  std::vector<uint8_t> bytes;
  if (path.empty() || !platform::ReadFile(path, kMaxPlistBytes, bytes) || bytes.empty()) return QLKValue();
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
  QLKValue jmt;
  if (root && plist_get_node_type(root) == PLIST_DICT) {
    plist_t node = plist_dict_get_item(root, "JMTRoot");
    // The node belongs to root. FromPlist copies it, so the result outlives plist_free below.
    if (node && plist_get_node_type(node) == PLIST_DICT) jmt = FromPlist(node, 0);
  }
  plist_free(root);
  return jmt;
}

QLKValue QLKTimeReporter::getValueFromJMTDict(const std::string& key) const {
  if (key.empty()) return QLKValue();
  return getJMTDict()[key];
}

QLKValue QLKTimeReporter::getNumberValueFromJMTDict(const std::string& key) const {
  QLKValue v = getValueFromJMTDict(key);
  return v.isNumber() ? v : QLKValue();
}

bool QLKTimeReporter::isAfterSelfUpdate() const {
  bool after = getNumberValueFromJMTDict(qlk_jmt_key_after_self_update).boolValue();
  QLK_LOG(2, "Is after self update: %i", after ? 1 : 0);
  return after;
}
