// A private temporary-items folder per test (XDG_RUNTIME_DIR pointed at a
// fresh folder), and small file helpers.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "platform/base/paths.h"

// Swaps a process-wide variable, so it works for one test at a time and overlapping scopes must
// nest. The constructor points XDG_RUNTIME_DIR at a new folder and only then asks for the
// temporary-items folder; the destructor puts the variable back, resets the path layer and deletes
// the tree.
class PDTempFolderScope {
 public:
  PDTempFolderScope() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the pointer getenv returned. m_hadOld tells a
    // variable that was unset from one that was set but empty.
    if (old != nullptr) m_old = old;
    m_hadOld = old != nullptr;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/pddoc-test-XXXXXX";
    m_base = ::mkdtemp(pattern);
    ::setenv("XDG_RUNTIME_DIR", m_base.c_str(), 1);
    m_folder = platform::paths::TemporaryItemsFolder();
  }
  ~PDTempFolderScope() {
    if (m_hadOld) {
      ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    platform::paths::ResetForTesting();
    RemoveTree(m_base);
  }
  PDTempFolderScope(const PDTempFolderScope&) = delete;
  PDTempFolderScope& operator=(const PDTempFolderScope&) = delete;

  const std::string& Folder() const { return m_folder; }
  const std::string& Base() const { return m_base; }
  std::set<std::string> Files() const { return List(m_folder); }

  static std::set<std::string> List(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.insert(n);
      }
      ::closedir(d);
    }
    return names;
  }

 private:
  static void RemoveTree(const std::string& path) {
    if (path.empty()) return;
    for (const std::string& n : List(path)) {
      const std::string p = path + "/" + n;
      struct stat st {};
      // lstat does not follow links: a link to a folder is unlinked itself and the files behind it
      // stay.
      if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        RemoveTree(p);
      } else {
        ::unlink(p.c_str());
      }
    }
    ::rmdir(path.c_str());
  }

  std::string m_base;
  std::string m_folder;
  std::string m_old;
  bool m_hadOld = false;
};

inline std::string PDUtf8(const std::wstring& w) { return PDUTF16String(w).toUTF8(); }

inline bool PDFileExists(const std::wstring& path) {
  struct stat st {};
  return !path.empty() && ::stat(PDUtf8(path).c_str(), &st) == 0;
}

// Returns 0 both when stat fails and when the file has no permission bits.
inline unsigned PDFileMode(const std::wstring& path) {
  struct stat st {};
  return ::stat(PDUtf8(path).c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

inline std::vector<unsigned char> PDReadFileBytes(const std::wstring& path) {
  std::ifstream in(PDUtf8(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes 78 56 34 12 give 0x12345678. With 8 bytes, offset 4 is the last that fits; 5 gives the
// 0xDEADBEEF marker.
inline uint32_t PDLe32(const std::vector<unsigned char>& b, size_t at) {
  return at + 4 <= b.size() ? (b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24) : 0xDEADBEEF;
}
