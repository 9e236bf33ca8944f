#include "platform/base/bundle.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/base/plist_file.h"

namespace platform {
namespace {

constexpr size_t kMaxInfoPlist = 1024 * 1024;
constexpr const char kSuffix[] = ".bundle";
constexpr size_t kMaxMissed = 64;

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One path component: no separator, not "." or "..".
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string RealPath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return "";
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) == nullptr) return "";
  return buf;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Dirname(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

struct Bundle::Impl {
  std::string path;        // canonical bundle folder
  std::string executable;  // full path of the shared object, "" when Info.plist names a bad one
  plist_file::PlistPtr info;
  void* handle = nullptr;
  std::string last_error;
};

namespace {

// The loader's count of objects loaded into and removed from the process;
// equal counts mean the same set of objects.
struct ObjectGeneration {
  unsigned long long adds = 0;
  unsigned long long subs = 0;
  bool operator==(const ObjectGeneration&) const = default;
};

// Bundles whose code this copy of the library loaded, plus the ones it
// adopted from the process (loaded by another copy linked into another
// object). Never destroyed: bundles may unload from static destructors.
struct Registry {
  std::mutex mutex;
  std::vector<Bundle*> loaded;
  std::vector<std::unique_ptr<Bundle>> adopted;
  // Identifiers that no object of the process carried at missed_at: asked
  // again before anything is loaded or unloaded, the answer stands without
  // walking every object (code that finds its bundle on each call runs
  // without one in tests and tools).
  std::vector<std::string> missed;
  ObjectGeneration missed_at;
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

void Register(Bundle* b) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  r.loaded.push_back(b);
  r.missed.clear();
}

void Deregister(Bundle* b) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  r.loaded.erase(std::remove(r.loaded.begin(), r.loaded.end(), b), r.loaded.end());
  r.missed.clear();
}

// The current generation, from the first object the loader reports; none
// when this loader does not count.
std::optional<ObjectGeneration> CurrentGeneration() {
  std::optional<ObjectGeneration> generation;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t size, void* data) {
        if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs) {
          *static_cast<std::optional<ObjectGeneration>*>(data) = ObjectGeneration{info->dlpi_adds, info->dlpi_subs};
        }
        return 1;
      },
      &generation);
  return generation;
}

// Shared objects in the process that sit directly inside a *.bundle folder.
std::vector<std::string> LoadedBundleObjects() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name == nullptr) return 0;
        const std::string_view name = info->dlpi_name;
        const size_t slash = name.find_last_of('/');
        if (slash != std::string_view::npos && EndsWith(name.substr(0, slash), kSuffix)) {
          static_cast<std::vector<std::string>*>(data)->emplace_back(name);
        }
        return 0;
      },
      &names);
  return names;
}

}  // namespace

Bundle::Bundle() : impl_(std::make_unique<Impl>()) {}

Bundle::~Bundle() { Unload(); }

std::unique_ptr<Bundle> Bundle::Open(const std::string& bundle_path) {
  const std::string path = RealPath(bundle_path);
  if (path.empty() || !IsDirectory(path)) return nullptr;
  plist_file::PlistPtr info;
  if (plist_file::ReadXmlDict(path + "/Info.plist", kMaxInfoPlist, info) != plist_file::ReadStatus::kOk) {
    return nullptr;
  }
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (EndsWith(name, kSuffix) && name.size() > sizeof kSuffix - 1) name.resize(name.size() - (sizeof kSuffix - 1));

  std::unique_ptr<Bundle> bundle(new Bundle);
  Impl& d = *bundle->impl_;
  d.path = path;
  // The executable must be a file of the bundle folder itself, so a crafted
  // Info.plist cannot send the loader elsewhere.
  const std::string exe = plist_file::StringValue(info.get(), "CFBundleExecutable").value_or(name + ".so");
  if (IsPlainName(exe)) {
    d.executable = path + "/" + exe;
  } else {
    d.last_error = "invalid CFBundleExecutable in " + path + "/Info.plist";
  }
  d.info = std::move(info);
  return bundle;
}

std::unique_ptr<Bundle> Bundle::OpenNamed(const std::string& folder, const std::string& name) {
  if (folder.empty() || !IsPlainName(name)) return nullptr;
  const std::string file = EndsWith(name, kSuffix) ? name : name + kSuffix;
  return Open(folder + "/" + file);
}

Bundle* Bundle::FindLoaded(const std::string& identifier) {
  if (identifier.empty()) return nullptr;
  Registry& r = GetRegistry();
  const std::optional<ObjectGeneration> generation = CurrentGeneration();
  {
    std::lock_guard lock(r.mutex);
    for (Bundle* b : r.loaded) {
      if (b->Identifier() == identifier) return b;
    }
    if (generation && r.missed_at == *generation &&
        std::find(r.missed.begin(), r.missed.end(), identifier) != r.missed.end()) {
      return nullptr;
    }
  }
  // Loaded by some other object of the process: adopt it with a reference
  // of our own, so the handle stays valid while the registry keeps it.
  for (const std::string& object : LoadedBundleObjects()) {
    std::unique_ptr<Bundle> b = Open(Dirname(object));
    if (!b || b->Identifier() != identifier) continue;
    Impl& d = *b->impl_;
    if (d.executable.empty() || RealPath(object) != RealPath(d.executable)) continue;
    d.handle = dlopen(d.executable.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (d.handle == nullptr) continue;
    Bundle* found = b.get();
    std::lock_guard lock(r.mutex);
    r.loaded.push_back(found);
    r.adopted.push_back(std::move(b));
    return found;
  }
  if (generation) {
    std::lock_guard lock(r.mutex);
    if (r.missed_at != *generation) {
      r.missed.clear();
      r.missed_at = *generation;
    }
    if (r.missed.size() >= kMaxMissed) r.missed.clear();
    if (std::find(r.missed.begin(), r.missed.end(), identifier) == r.missed.end()) r.missed.push_back(identifier);
  }
  return nullptr;
}

void Bundle::ResetRegistryForTesting() {
  std::vector<std::unique_ptr<Bundle>> adopted;
  Registry& r = GetRegistry();
  {
    std::lock_guard lock(r.mutex);
    adopted.swap(r.adopted);
    r.loaded.clear();
    r.missed.clear();
  }
  // Destroyed outside the lock: each one deregisters itself.
  adopted.clear();
}

bool Bundle::Load() {
  Impl& d = *impl_;
  if (d.handle != nullptr) return true;
  if (d.executable.empty()) {
    if (d.last_error.empty()) d.last_error = "bundle has no executable";
    return false;
  }
  dlerror();
#if defined(QVX_KEEP_BUNDLES_MAPPED)
  // The fuzzer keeps every loaded object's coverage counters to the end of
  // the run: a bundle unmapped by its unload would leave them dangling.
  d.handle = dlopen(d.executable.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#else
  d.handle = dlopen(d.executable.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  if (d.handle == nullptr) {
    const char* e = dlerror();
    d.last_error = e != nullptr ? e : "cannot load " + d.executable;
    return false;
  }
  Register(this);
  return true;
}

void Bundle::Unload() {
  Impl& d = *impl_;
  if (d.handle == nullptr) return;
  Deregister(this);
  dlclose(d.handle);
  d.handle = nullptr;
}

bool Bundle::IsLoaded() const { return impl_->handle != nullptr; }

bool Bundle::KeepLoaded() {
  if (!Load()) return false;
  Impl& d = *impl_;
  void* pin = dlopen(d.executable.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD | RTLD_NODELETE);
  if (pin == nullptr) return false;
  dlclose(pin);  // the flag stays; this drops only the extra reference
  return true;
}

void* Bundle::GetFunction(const std::string& name) {
  Impl& d = *impl_;
  if (name.empty() || name.find('\0') != std::string::npos) {
    d.last_error = "invalid function name";
    return nullptr;
  }
  if (!Load()) return nullptr;
  dlerror();
  void* sym = dlsym(d.handle, name.c_str());
  if (sym == nullptr) {
    const char* e = dlerror();
    d.last_error = e != nullptr ? e : "undefined symbol: " + name;
    return nullptr;
  }
  // dlsym also searches the bundle's dependencies (libc and the like); a
  // bundle's function is one that its own object defines.
  link_map* map = nullptr;
  Dl_info where{};
  if (dlinfo(d.handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || dladdr(sym, &where) == 0 ||
      where.dli_fname == nullptr || map->l_name == nullptr || std::strcmp(where.dli_fname, map->l_name) != 0) {
    d.last_error = "undefined symbol: " + name + " (not defined by " + d.executable + ")";
    return nullptr;
  }
  return sym;
}

const std::string& Bundle::Path() const { return impl_->path; }

const std::string& Bundle::ExecutablePath() const { return impl_->executable; }

std::string Bundle::Identifier() const { return InfoValue("CFBundleIdentifier").value_or(""); }

std::string Bundle::Version() const {
  if (auto v = InfoValue("CFBundleVersion")) return *v;
  return InfoValue("CFBundleShortVersionString").value_or("");
}

std::optional<std::string> Bundle::InfoValue(const std::string& key) const {
  plist_t dict = impl_->info.get();
  plist_t node = plist_dict_get_item(dict, key.c_str());
  if (node == nullptr) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING:
      return plist_file::StringValue(dict, key);
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return std::to_string(v);
    }
    case PLIST_BOOLEAN:
      return plist_bool_val_is_true(node) ? "true" : "false";
    default:
      return std::nullopt;
  }
}

std::string Bundle::ResourcesFolder() const { return impl_->path + "/Resources"; }

std::optional<std::string> Bundle::LocalizedString(const std::string& key, const std::string& table) const {
  const std::string path = ResourcePath(table + ".strings");
  if (path.empty()) return std::nullopt;
  plist_file::PlistPtr dict;
  if (plist_file::ReadXmlDict(path, 1u << 20, dict) != plist_file::ReadStatus::kOk) return std::nullopt;
  return plist_file::StringValue(static_cast<plist_t>(dict.get()), key);
}

std::string Bundle::ResourcePath(const std::string& name) const {
  // Relative names inside Resources only ("en.lproj/x.strings" is fine).
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return "";
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    if (name.compare(start, end - start, "..") == 0) return "";
    start = end + 1;
  }
  const std::string path = ResourcesFolder() + "/" + name;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "";
  return path;
}

const std::string& Bundle::LastError() const { return impl_->last_error; }

}  // namespace platform
