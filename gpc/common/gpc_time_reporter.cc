/*
 * Stores stage times in two places under the product's folder. For the property list, the append
 * methods first drop stamps of another meeting, then read the whole tree, set one key under
 * "JMTRoot" and write the tree back. For the parameter file, one text record is added at the end
 * and the rest is left alone. Both paths start from ProductFolder, whose empty result means that
 * the version was refused or no base folder was found.
 */
#include "gpc/common/gpc_time_reporter.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"

namespace {

constexpr size_t kMaxPlistBytes = 1u << 20;

// Frees a whole tree. A node put into a dictionary belongs to that dictionary, so only the root is
// held in a Plist and the child pointers below are never freed on their own.
struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// The version becomes a path component, so it is checked before anything is joined.
std::string ProductFolder(const std::string& product_version) {
  if (!GpcIsProductVersionFolderName(product_version.c_str())) return "";
  std::string base = platform::paths::SharedApplicationSupportFolder(true);
  if (base.empty()) return "";
  if (base.back() != '/') base += '/';
  return base + "Tandor Folder/" + product_version;
}

// A plain file of ours that we may write; a link in its place does not count.
bool UsableFile(const std::string& path, bool* exists, bool* writable) {
  // lstat looks at the entry itself, so a link or a directory leaves exists false and is traced as
  // isExist:0.
  struct stat st;
  *exists = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  *writable = *exists && access(path.c_str(), W_OK) == 0;
  return *exists && *writable;
}

// Null stands for an unreadable file, an empty one, a failed parse and a root that is no
// dictionary alike; callers cannot tell them apart.
Plist ReadRoot(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, kMaxPlistBytes, bytes) || bytes.empty()) return nullptr;
  plist_t root = nullptr;
  plist_from_xml(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
  if (root && plist_get_node_type(root) != PLIST_DICT) {
    plist_free(root);
    root = nullptr;
  }
  return Plist(root);
}

bool WriteRoot(const std::string& path, plist_t root) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root, &xml, &length);
  if (!xml) return false;
  bool ok = platform::WriteFileAtomically(path, {reinterpret_cast<const uint8_t*>(xml), length}, 0600);
  free(xml);
  return ok;
}

}  // namespace

gpctimereporter& gpctimereporter::sharedInstance() {
  static gpctimereporter instance;
  return instance;
}

std::string gpctimereporter::getPathOfPlistFileWithProductVersion(const std::string& product_version) {
  std::string folder = ProductFolder(product_version);
  return folder.empty() ? "" : folder + "/Info.plist";
}

void gpctimereporter::clearTimeStampsIfMeetingIdNotMatch_filePath(const std::string& meeting_id,
                                                                  const std::string& path) {
  static const char kName[] = "clearTimeStampsIfMeetingIdNotMatch:filePath:";
  bool exists = false, writable = false;
  if (!UsableFile(path, &exists, &writable)) {
    MacInfoTrace("%s, isExist:%i, isWritable:%i", kName, exists, writable);
    return;
  }
  Plist root = ReadRoot(path);
  if (!root) {
    MacWarnTrace("%s, root dict not exist for plist file: %s", kName, path.c_str());
    return;
  }
  plist_t jmt = plist_dict_get_item(root.get(), "JMTRoot");
  if (jmt && plist_get_node_type(jmt) == PLIST_DICT) {
    plist_t id = plist_dict_get_item(jmt, "meetingid");
    char* text = nullptr;
    // The library returns an allocated copy. If the id is missing or no string, text stays null,
    // which counts as a mismatch, and free accepts it.
    if (id && plist_get_node_type(id) == PLIST_STRING) plist_get_string_val(id, &text);
    bool same = text && meeting_id == text;
    free(text);
    if (same) return;
    MacInfoTrace("%s, meeting id not match.", kName);
  } else {
    MacInfoTrace("%s, JMT dict not exist.", kName);
  }
  plist_t fresh = plist_new_dict();
  plist_dict_set_item(fresh, "meetingid", plist_new_string(meeting_id.c_str()));
  // This replaces and frees the old JMTRoot, so jmt and the id inside it must not be used
  // afterwards. Other keys of the root stay.
  plist_dict_set_item(root.get(), "JMTRoot", fresh);
  WriteRoot(path, root.get());
}

bool gpctimereporter::appendTimeStamp_meetingid_key_value(const std::string& product_version,
                                                          const std::string& meeting_id, const std::string& key,
                                                          std::optional<double> value) {
  static const char kName[] = "appendTimeStamp:meetingid:key:value:";
  std::string path = getPathOfPlistFileWithProductVersion(product_version);
  if (path.empty() || key.empty()) {
    MacErrorTrace("%s, get plist path failed.", kName);
    return false;
  }
  // Must come before the tree is read below: it rewrites the file itself, and a tree read earlier
  // would bring the old meeting's stamps back.
  clearTimeStampsIfMeetingIdNotMatch_filePath(meeting_id, path);
  double stamp = value ? *value : GpcAbsoluteTimeNow();
  bool exists = false, writable = false;
  Plist root;
  if (UsableFile(path, &exists, &writable)) root = ReadRoot(path);
  // Also reached when the file exists but gives no dictionary; a new tree then takes its place.
  if (!root) {
    MacInfoTrace("%s, isExist:%i, isWritable:%i", kName, exists, writable);
    if (!platform::paths::MakeDirectories(ProductFolder(product_version), 0700)) return false;
    root.reset(plist_new_dict());
    plist_t jmt = plist_new_dict();
    plist_dict_set_item(jmt, "meetingid", plist_new_string(meeting_id.c_str()));
    plist_dict_set_item(root.get(), "JMTRoot", jmt);
  }
  plist_t jmt = plist_dict_get_item(root.get(), "JMTRoot");
  // Clearing normally leaves a JMTRoot dictionary behind; this covers a file where it is still
  // missing or of another type.
  if (!jmt || plist_get_node_type(jmt) != PLIST_DICT) {
    jmt = plist_new_dict();
    plist_dict_set_item(root.get(), "JMTRoot", jmt);
  }
  // A key stamped twice for one meeting keeps the later time.
  plist_dict_set_item(jmt, key.c_str(), plist_new_real(stamp));
  return WriteRoot(path, root.get());
}

bool gpctimereporter::appendTimeStamp_meetingid_key(const std::string& product_version,
                                                    const std::string& meeting_id, const std::string& key) {
  return appendTimeStamp_meetingid_key_value(product_version, meeting_id, key, std::nullopt);
}

bool gpctimereporter::appendTimeStamp_key(const std::string& product_version, const std::string& key) {
  static const char kName[] = "appendTimeStamp:key:";
  std::string folder = ProductFolder(product_version);
  std::string path = folder.empty() ? "" : folder + "/tandorparameters.txt";
  bool exists = false, writable = false;
  // A key holding the separator would forge records the launcher trusts.
  if (path.empty() || key.empty() || key.find("-=-") != std::string::npos || !UsableFile(path, &exists, &writable)) {
    MacWarnTrace("%s, isExist:%i, isWritable:%i", kName, exists, writable);
    return false;
  }
  // There is no O_CREAT, so the file must already exist, and O_NOFOLLOW refuses a link put there
  // since the check above.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char record[512];
  // The key "gpc_load_extension" at time 1.5 gives
  // "[NAME]-=-gpc_load_extension-=-[VALUE]-=-1.500000-=-" and a carriage return, 52 bytes.
  // snprintf returns the length it needed, so a result of 512 or more means a cut record, which is
  // not written.
  int n = snprintf(record, sizeof record, "[NAME]-=-%s-=-[VALUE]-=-%f-=-\r", key.c_str(), GpcAbsoluteTimeNow());
  bool ok = n > 0 && static_cast<size_t>(n) < sizeof record && write(fd, record, static_cast<size_t>(n)) == n;
  close(fd);
  MacInfoTrace("%s, fprintf result: %i", kName, ok ? n : -1);
  return ok;
}

bool appendTimeStamp(const std::string& product_version, const std::string& key) {
  return gpctimereporter::appendTimeStamp_key(product_version, key);
}
