// Writes seed inputs for the read-archive fuzz target with the write
// archive, in the operation language the target reads.
#include <cstdio>
#include <string>

#include "documentshare/include/hmf/kq/zu_archive.h"
#include "documentshare/include/hmf/kq/zu_string.h"

namespace {

// Uses the same swap traits as the archive in the fuzz target, so both sides agree on byte order.
typedef ZU::CWriteMemArchiveT<ZU::CMemT<unsigned char>, ZU::CNullArchiveBaseT<ZU::swap_traits_auto>>
    Writer;

// An empty archive makes an empty file, without its data pointer being touched.
bool Save(const std::string& dir, const char* name, const Writer& w) {
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const size_t n = w.GetSize();
  const bool ok = n == 0 || std::fwrite(w.GetFirst(), 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

// A one-byte type, so that << Op(n) writes a single byte; a plain int literal would select a wider
// overload and shift everything behind it.
typedef unsigned char Op;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  bool ok = true;

  // Each operation number is followed by an operand of exactly the type the target decodes for it;
  // another width would misplace all later steps.
  Writer values;
  values << Op(0) << 'a' << Op(1) << static_cast<unsigned short>(0x1234) << Op(2)
         << static_cast<unsigned int>(258) << Op(3) << static_cast<unsigned long>(7) << Op(4)
         << static_cast<long long>(-2);
  ok &= Save(dir, "values", values);

  // Operations 5 and 6 carry a block and a string in their persisted form. Operation 7 carries the
  // count 2 and then the two bytes to be skipped.
  Writer blocks;
  const unsigned char abc[3] = {'a', 'b', 'c'};
  ZU::CFreeMemT<unsigned char const*> block(abc, size_t{3});
  ZU::CStringT<wchar_t> text(L"record name");
  blocks << Op(5) << block.GetAction(ZU::ePersistTo) << Op(6) << text.GetAction(ZU::ePersistTo)
         << Op(7) << static_cast<unsigned int>(2) << Op(0xAA) << Op(0xBB);
  ok &= Save(dir, "blocks", blocks);

  Writer seeks;
  // Offsets are stored unsigned and cast to short by the target, so 0xFFFE stands for -2.
  seeks << Op(8) << static_cast<unsigned short>(0) << Op(9) << static_cast<unsigned short>(3)
        << Op(10) << static_cast<unsigned short>(0xFFFE) << Op(11) << Op(4) << Op(1) << Op(2)
        << Op(3) << Op(4);
  ok &= Save(dir, "seeks", seeks);
  return ok ? 0 : 1;
}
