// Hex fixtures and archive helpers for the recorded-playback tests.
#pragma once

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "platform/base/testing/hex_bytes.h"

namespace docsharetest {

typedef std::vector<unsigned char> Bytes;

using qvx_testing::Hex;

// What a writer put into a fresh memory archive.
template <class Fn>
Bytes Written(Fn write) {
  CPDMemArchive ar;
  write(ar);
  const unsigned char* p = ar.GetBuffer();
  return Bytes(p, p + ar.GetArchiveSize());
}

// A read archive over a copy of the bytes (kept alive by the holder).
struct ReadArchive {
  explicit ReadArchive(const Bytes& b) : bytes(b), ar(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0) {}
  Bytes bytes;
  CPDMemArchive ar;
};

// A read-only file archive over a copy of the bytes, in a private folder
// that goes with it: archives that are not in memory read field by field.
struct FileArchive {
  explicit FileArchive(const Bytes& b) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/doc_share_test_XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return;
    folder = dir;
    path = folder + "/block";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
      std::fclose(f);
    }
    ar.OpenFile(std::wstring(path.begin(), path.end()).c_str(), 3, 1);
  }
  ~FileArchive() {
    ar.Close();
    if (!path.empty()) std::remove(path.c_str());
    if (!folder.empty()) rmdir(folder.c_str());
  }
  FileArchive(const FileArchive&) = delete;
  FileArchive& operator=(const FileArchive&) = delete;
  std::string folder, path;
  CPDFileArchive ar;
};

}  // namespace docsharetest
