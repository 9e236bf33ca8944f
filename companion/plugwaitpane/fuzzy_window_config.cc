/*
 * Keeps settings in a property-list dictionary that is read once on construction and held in
 * memory. Lookups try that dictionary first and then the built-in defaults, while changes go into
 * the dictionary and straight on to disk. The helpers convert between plist nodes and
 * FuzzyConfigObject, so plist types stay out of the header. If no dictionary could be read, the
 * defaults still answer and storing does nothing.
 */
#include "companion/plugwaitpane/fuzzy_window_config.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "companion/plugwaitpane/fuzzy_window_trace.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"

const char* const kFuzzyWindowConfigFileName = "com.brantel.tandor.fuzzyWindowConfig.plist";
const char* const kAnimationDelayTimeKey = "TANDOR_ANIMATION_DELAY_TIME";
const char* const kAnimationDurationKey = "TANDOR_ANIMATION_DURATION";

namespace {

// A settings file is small; anything larger is not ours.
constexpr uint64_t kMaxConfigBytes = 1u << 20;

// Does not take over dict. The text buffer belongs to libplist and must go back through
// plist_to_xml_free, whether or not the write worked. Mode 0600 keeps the settings to their owner.
bool WriteDict(const std::string& path, plist_t dict) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(dict, &xml, &length);
  if (xml == nullptr) return false;
  const bool ok = platform::WriteFileAtomically(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(xml), length), 0600);
  plist_to_xml_free(xml);
  return ok;
}

// The caller owns the returned dictionary. An unreadable, oversized or empty file gives null, as
// does content that is no property list.
plist_t ReadDict(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, kMaxConfigBytes, bytes) || bytes.empty()) return nullptr;
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
  // A valid list whose root is, say, an array is refused, because the callers use the result as a
  // dictionary without checking again.
  if (root != nullptr && plist_get_node_type(root) != PLIST_DICT) {
    plist_free(root);
    root = nullptr;
  }
  return root;
}

std::shared_ptr<FuzzyConfigObject> FromNode(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return std::make_shared<FuzzyConfigObject>(FuzzyConfigObject::Real(d));
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return std::make_shared<FuzzyConfigObject>(FuzzyConfigObject::Unsigned(v));
    }
    case PLIST_STRING:
      // The dereference relies on the case label: for a string node FuzzyPlistString always
      // returns a value.
      return std::make_shared<FuzzyConfigObject>(FuzzyConfigObject::String(*FuzzyPlistString(node)));
    default:
      return nullptr;  // a kind the framework never stores
  }
}

// Returns a new node that belongs to the caller until a dictionary takes it over.
plist_t ToNode(const FuzzyConfigObject& o) {
  switch (o.kind) {
    case FuzzyConfigObject::Kind::kReal:
      return plist_new_real(o.real);
    case FuzzyConfigObject::Kind::kUnsigned:
      return plist_new_uint(o.uint);
    case FuzzyConfigObject::Kind::kString:
      break;
  }
  return plist_new_string(o.text.c_str());
}

}  // namespace

std::optional<std::string> FuzzyPlistString(void* node) {
  if (node == nullptr || plist_get_node_type(static_cast<plist_t>(node)) != PLIST_STRING) return std::nullopt;
  // Not plist_get_string_val: it asserts on a string with a NUL in it.
  uint64_t length = 0;
  const char* p = plist_get_string_ptr(static_cast<plist_t>(node), &length);
  return p != nullptr ? std::string(p, length) : std::string();
}

FuzzyConfigObject FuzzyConfigObject::Real(double v) {
  FuzzyConfigObject o;
  o.kind = Kind::kReal;
  o.real = v;
  return o;
}

FuzzyConfigObject FuzzyConfigObject::Unsigned(std::uint64_t v) {
  FuzzyConfigObject o;
  o.kind = Kind::kUnsigned;
  o.uint = v;
  return o;
}

FuzzyConfigObject FuzzyConfigObject::String(std::string v) {
  FuzzyConfigObject o;
  o.kind = Kind::kString;
  o.text = std::move(v);
  return o;
}

// strtod reads as far as the text is numeric: "1.5s" gives 1.5 and "abc" gives 0, with no sign of
// an error. Unsigned values above 2^53 may be rounded.
double FuzzyConfigObject::doubleValue() const {
  switch (kind) {
    case Kind::kReal:
      return real;
    case Kind::kUnsigned:
      return static_cast<double>(uint);
    case Kind::kString:
      break;
  }
  return std::strtod(text.c_str(), nullptr);
}

// Kinds are compared before values, so Real(1) and Unsigned(1) differ although doubleValue gives 1
// for both. Only the field that belongs to the kind counts.
bool FuzzyConfigObject::operator==(const FuzzyConfigObject& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case Kind::kReal:
      return real == o.real;
    case Kind::kUnsigned:
      return uint == o.uint;
    case Kind::kString:
      break;
  }
  return text == o.text;
}

void FuzzyWindowConfig::PlistFree::operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }

FuzzyWindowConfig::FuzzyWindowConfig(std::string path) {
  _defaultDict.emplace(kAnimationDelayTimeKey, FuzzyConfigObject::Real(1.5));
  _defaultDict.emplace(kAnimationDurationKey, FuzzyConfigObject::Real(0.6));
  if (path.empty()) {
    // Without a preferences folder the path stays empty, and the object then works from the
    // defaults alone, with no file.
    const std::string folder = platform::paths::PreferencesFolder(true);
    if (!folder.empty()) path = folder + "/" + kFuzzyWindowConfigFileName;
  }
  struct stat st;
  // lstat looks at the entry itself, so a link counts as present even when its target is missing,
  // and no empty dictionary is written in its place.
  if (!path.empty() && ::lstat(path.c_str(), &st) != 0) {
    plist_t empty = plist_new_dict();
    const bool written = WriteDict(path, empty);
    plist_free(empty);
    if (!written) trace_info("FuzzyWindowConfig write to tandor_animation.plist failed %d", 0);
  }
  trace_info("FuzzyWindowConfig init pathPlist=%s", path.c_str());
  _pathPlist = path;
  // Runs after the step above, so a newly created file is read back as an empty dictionary. A
  // damaged file leaves null, which keeps setObject from overwriting it.
  if (!_pathPlist.empty()) _configDict.reset(ReadDict(_pathPlist));
}

FuzzyWindowConfig::~FuzzyWindowConfig() = default;

// Each call builds a new object, so changing the result affects neither the file nor the defaults.
std::shared_ptr<FuzzyConfigObject> FuzzyWindowConfig::objectForKey(const std::string& key) const {
  if (_configDict != nullptr) {
    plist_t node = plist_dict_get_item(static_cast<plist_t>(_configDict.get()), key.c_str());
    if (node != nullptr) {
      // A node of an unsupported kind, such as a boolean, is treated like a missing key and the
      // default is used.
      if (auto o = FromNode(node)) return o;
    }
  }
  trace_info("FuzzyWindowConfig: Not find key=%s in Info.plist", key.c_str());
  auto it = _defaultDict.find(key);
  if (it != _defaultDict.end()) return std::make_shared<FuzzyConfigObject>(it->second);
  trace_error("FuzzyWindowConfig: Not find key=%s in _defaultDict", key.c_str());
  return nullptr;
}

void FuzzyWindowConfig::setObject(const FuzzyConfigObject& value, const std::string& key) {
  if (_configDict == nullptr) return;
  // The dictionary takes over the new node and releases the one it replaces, so neither is freed
  // here.
  plist_dict_set_item(static_cast<plist_t>(_configDict.get()), key.c_str(), ToNode(value));
  updateToFile();
}

void FuzzyWindowConfig::updateToFile() {
  if (_configDict == nullptr || _pathPlist.empty()) return;
  // Writes the complete dictionary, so entries read from the file under other keys are kept.
  WriteDict(_pathPlist, static_cast<plist_t>(_configDict.get()));
}
