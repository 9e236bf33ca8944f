// Plug-in bundles: a folder NAME.bundle holding NAME.so (or the file that
// Info.plist's CFBundleExecutable names), Info.plist (XML) and Resources/.
// Code is loaded with RTLD_NOW | RTLD_LOCAL; functions are looked up by name
// among the symbols the bundle's own object exports. Failures are results
// (null, false, ""), with the loader's text in LastError().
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
  // An already loaded bundle with that CFBundleIdentifier, or null. Looks
  // at the bundles loaded through this library, then at every *.bundle
  // object in the process (another module may carry its own copy of this
  // library); such a bundle is adopted: the registry owns the returned
  // object and keeps a reference on its code until the reset hook. A miss
  // is remembered until an object is loaded into or removed from the
  // process, so asking again meanwhile is cheap.
  // The result is borrowed; it is gone once its owner unloads or deletes it.
  static Bundle* FindLoaded(const std::string& identifier);
  // Forgets every registered bundle and releases the adopted ones.
  static void ResetRegistryForTesting();

  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;
  ~Bundle();  // unloads

  bool Load();  // loads the code; true when it is loaded
  void Unload();
  bool IsLoaded() const;
  // Loads the code when needed and keeps it mapped for the life of the
  // process, even after Unload() or the bundle's deletion (for code that
  // may leave callbacks behind). False when the code cannot be loaded.
  bool KeepLoaded();
  // Loads the code when needed; null for an unknown name or unloadable code.
  void* GetFunction(const std::string& name);
  template <typename F>
  F GetFunctionAs(const std::string& name) {
    return reinterpret_cast<F>(GetFunction(name));
  }

  const std::string& Path() const;            // canonical bundle folder
  const std::string& ExecutablePath() const;  // "" when Info.plist names a bad one
  std::string Identifier() const;             // CFBundleIdentifier, or ""
  std::string Version() const;                // CFBundleVersion, else CFBundleShortVersionString
  // String values as they stand; integers in decimal; booleans "true"/"false".
  std::optional<std::string> InfoValue(const std::string& key) const;
  // Path of Resources/name, or "" when it does not exist. name is relative
  // and may not climb out with "..".
  std::string ResourcePath(const std::string& name) const;
  std::string ResourcesFolder() const;
  // The text under key in the string table Resources/<table>.strings (an
  // XML property list whose root is a dictionary); nullopt without one.
  std::optional<std::string> LocalizedString(const std::string& key, const std::string& table) const;
  // The last load or lookup error text.
  const std::string& LastError() const;

 private:
  Bundle();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
