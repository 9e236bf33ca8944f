// Plug-in bundles: a folder NAME.bundle holding NAME.so, Info.plist and
// Resources/. Code is loaded with RTLD_LOCAL; functions are looked up by name.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {

class Bundle {
 public:
  // Opens the bundle folder without loading its code; null when the folder
  // or its Info.plist is missing.
  static std::unique_ptr<Bundle> Open(const std::string& bundle_path);
  // NAME.bundle (or NAME, ".bundle" appended) inside folder.
  static std::unique_ptr<Bundle> OpenNamed(const std::string& folder, const std::string& name);
  // An already loaded bundle with that CFBundleIdentifier, or null.
  static Bundle* FindLoaded(const std::string& identifier);

  ~Bundle();  // unloads

  bool Load();  // loads the code; true when it is loaded
  void Unload();
  bool IsLoaded() const;
  // Loads the code when needed; null for an unknown name or unloadable code.
  void* GetFunction(const std::string& name);
  template <typename F>
  F GetFunctionAs(const std::string& name) {
    return reinterpret_cast<F>(GetFunction(name));
  }

  const std::string& Path() const;
  std::string Identifier() const;
  std::string Version() const;
  std::optional<std::string> InfoValue(const std::string& key) const;
  // Path of Resources/name, or "" when it does not exist.
  std::string ResourcePath(const std::string& name) const;
  std::string ResourcesFolder() const;
  // The last dlopen/dlsym error text.
  const std::string& LastError() const;

 private:
  Bundle();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
