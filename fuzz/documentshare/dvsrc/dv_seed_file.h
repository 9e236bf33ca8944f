// Writes what an archive holds as one seed file of the corpus folder.
#pragma once

#include <cstdio>
#include <string>

#include "documentshare/include/hmf/kq/pd_archive.h"

namespace dvseeds {

inline void Save(const std::string& dir, const std::string& name, CPDMemArchive& ar) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

}  // namespace dvseeds
