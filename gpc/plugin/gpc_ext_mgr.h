// The extension manager of an instance: keeps "Tandor Folder/<name>.bundle"
// at the version the page asks for, fetching the signed package from the
// service root when it differs, and asks the instance to load it (or the
// copy inside the plug-in when no downloaded one may be used).
#pragma once

#include <cstdint>
#include <string>

class CGpcWindow;

enum GPCGetFileNotifyMessageType : int32_t { kGpcGetFileFinished = 0, kGpcGetFileProgress = 1 };

inline constexpr char kGpcDefaultExtName[] = "kqgpcext64";
inline constexpr char kGpcTandorFolder[] = "Tandor Folder";

class CGpcExtMgr {
 public:
  explicit CGpcExtMgr(CGpcWindow& window) : m_window(window) {}
  virtual ~CGpcExtMgr() = default;

  void Init();
  void CheckExtension();
  bool NeedUpdate(const char* path, const char* required_version);
  std::string GetExtensionPath(bool own_copy) const;
  std::string GetExtensionDir(bool own_copy) const;
  std::string GetExtensionName() const;
  std::string GetExtensionUrl() const;
  void LoadExtension();

  // The download's end: file is the package's path, or null when it failed.
  static void GpcGetFileNotify(void* cookie, void* manager, int32_t kind, const void* file);
  // Checks the package open at fd against the page's digest, chain and
  // signature: 0 when it may be unpacked, otherwise the message to show
  // (111 or 103).
  int CheckPackage(int fd);
  // A time stamp of this meeting, when the page named product and meeting.
  void Stamp(const char* key, bool with_value = false);

 private:
  void FailPackage(int message);

  CGpcWindow& m_window;
};

// The plug-in bundle's folder: the loaded bundle with the plug-in's
// identifier, or the folder a test names ("" restores the lookup).
std::string GpcPluginBundlePath();
void SetGpcPluginBundlePathForTesting(const std::string& path);
