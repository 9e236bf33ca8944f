// Writes the seeds of the packed file information and file block fuzz
// targets with our own writers.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_pool.h"

namespace {

void Save(const std::string& dir, const char* name, const unsigned char* p, size_t n) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(p, 1, n, f);
  std::fclose(f);
}

void SaveInfo(const std::string& dir, const char* name, const wchar_t* file, unsigned long size,
              const unsigned char* added, unsigned long addedSize) {
  PDFileInfo info(1, file, added, addedSize);
  info.m_dwSize = size;
  info.m_dwFirstID = 100;
  info.m_dwEndID = 100 + BlockNum(size);
  CPDUWriteArchive ar;
  info.Pack(ar);
  Save(dir, name, ar.GetFirst(), ar.GetSize());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const unsigned char added[] = {'X', 'Y'};
  SaveInfo(dir, "info-ab", L"a.b", 128001, added, 2);
  SaveInfo(dir, "info-empty", L"", 0, nullptr, 0);
  SaveInfo(dir, "info-path", L"/home/user/clips/intro.mp4", 64000, nullptr, 0);
  // Blocks of a 128001-byte file: the offset, then the data.
  const std::vector<unsigned char> first = {0, 0, 0, 0, 1, 2, 3};
  const std::vector<unsigned char> last = {0, 1, 0xF4, 0, 9};
  Save(dir, "block-first", first.data(), first.size());
  Save(dir, "block-last", last.data(), last.size());
  return 0;
}
