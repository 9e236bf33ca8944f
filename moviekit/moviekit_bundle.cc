/*
 * Looks up pictures and texts in a bundle that is opened on first use and then kept in one shared
 * state, from which both lookups take it.
 */
#include "moviekit/moviekit_bundle.h"

#include <memory>

#include "platform/base/bundle.h"
#include "platform/base/paths.h"

namespace moviekit {

namespace {

struct State {
  std::string override_path;
  bool opened = false;
  std::unique_ptr<platform::Bundle> bundle;
};

State& S() {
  // Never deleted, so lookups still work while other statics are being destroyed at exit.
  static State* s = new State;
  return *s;
}

platform::Bundle* Framework() {
  State& s = S();
  if (!s.opened) {
    // Set before the attempt, so a bundle that fails to open is not tried again until
    // SetFrameworkBundlePathForTesting clears the flag.
    s.opened = true;
    const std::string path =
        s.override_path.empty() ? platform::paths::ApplicationFolder() + "/moviekit.framework" : s.override_path;
    s.bundle = platform::Bundle::Open(path);
  }
  return s.bundle.get();
}

}  // namespace

platform::ui::ViewImage::Ptr FrameworkImage(const std::string& name, const std::string& type) {
  platform::Bundle* b = Framework();
  if (b == nullptr) return nullptr;
  // "control_bg" with type "png" becomes "control_bg.png".
  const std::string path = b->ResourcePath(name + "." + type);
  if (path.empty()) return nullptr;
  return platform::ui::ViewImage::ByReferencingFile(path);
}

std::string FrameworkString(const std::string& key, const std::string& fallback) {
  if (platform::Bundle* b = Framework()) {
    if (auto text = b->LocalizedString(key, "Localizable")) return *text;
  }
  return fallback.empty() ? key : fallback;
}

void SetFrameworkBundlePathForTesting(const std::string& path) {
  State& s = S();
  s.override_path = path;
  s.opened = false;
  s.bundle.reset();
}

}  // namespace moviekit
