// Drives a read archive over the input: the first byte of every step picks
// the operation, the rest is what it decodes. Nothing may read outside the
// input, and every range or string it yields must lie inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "documentshare/include/hmf/kq/zu_archive.h"
#include "documentshare/include/hmf/kq/zu_string.h"

namespace {

// Reads the input in place: the range check on blocks compares their pointers with the input's own
// bounds, so a block that was a copy would fail it.
typedef ZU::CReadMemArchiveT<ZU::CFreeMemT<unsigned char const*>,
                             ZU::CNullArchiveBaseT<ZU::swap_traits_auto>>
    Archive;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

// Decoded values are summed into sink so that the bytes behind each returned pointer are really
// read, which lets a memory checker see a range that leaves the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Archive ar(ZU::CFreeMemT<unsigned char const*>(data, size));
  unsigned long sink = 0;
  // Eof alone does not end the loop, because seeks can go back: a step that seeks to its own start
  // would repeat forever without the cap of 256.
  for (int steps = 0; steps < 256 && !ar.Eof(); ++steps) {
    unsigned char op = 0;
    ar >> op;
    switch (op % 12) {
      case 0: { char v; ar >> v; sink += v; break; }
      case 1: { unsigned short v; ar >> v; sink += v; break; }
      case 2: { unsigned int v; ar >> v; sink += v; break; }
      case 3: { unsigned long v; ar >> v; sink += v; break; }
      case 4: { long long v; ar >> v; sink += static_cast<unsigned long>(v); break; }
      case 5: {
        ZU::CFreeMemT<unsigned char const*> block;
        ar >> block.GetAction(ZU::ePersistFrom);
        if (block.GetFirst() != nullptr) {
          // GetLast is one past the final byte, so it may equal the end of the input.
          Check(block.GetFirst() >= data && block.GetLast() <= data + size);
          for (const unsigned char* p = block.GetFirst(); p != block.GetLast(); ++p) sink += *p;
        }
        break;
      }
      case 6: {
        ZU::CStringT<wchar_t> s;
        ar >> s.GetAction(ZU::ePersistFrom);
        Check(s.Length() <= s.GetMemInfo().GetSize());
        if (s) {
          ZU::CStringT<char> utf8(s.c_str());
          // strlen runs to the terminator, so a converted string without one would be read past
          // its end.
          if (utf8) sink += std::strlen(utf8.c_str());
        }
        break;
      }
      case 7: {
        unsigned int n = 0;
        ar >> n;
        const unsigned char* p = ar.Skip(n);
        // Touches the last byte of the skipped range. A count of 0 has none, and n - 1 would wrap
        // to 4294967295.
        if (p != nullptr && n > 0) sink += p[n - 1];
        break;
      }
      // The cast makes the offset signed, from -32768 to 32767, so the three seeks are also asked
      // for positions before the start.
      case 8: { unsigned short off = 0; ar >> off; ar.SeekSet(static_cast<short>(off)); break; }
      case 9: { unsigned short off = 0; ar >> off; ar.SeekCur(static_cast<short>(off)); break; }
      case 10: { unsigned short off = 0; ar >> off; ar.SeekEnd(static_cast<short>(off)); break; }
      default: {
        unsigned char buf[64];
        unsigned char n = 0;
        ar >> n;
        // n % 65 is at most 64, the size of buf; a count byte of 70 asks for 5. buf is used only
        // when the full count arrived.
        if (ar.Read(buf, n % 65) == n % 65 && n % 65 > 0) sink += buf[0];
        break;
      }
    }
    // Holds after every step, failed ones included; a position equal to size is the end and is
    // allowed.
    Check(ar.Tell() <= size);
    Check(ar.GetCurrent() == nullptr || (ar.GetCurrent() >= data && ar.GetCurrent() <= data + size));
  }
  // The volatile copy keeps the compiler from dropping the sums, and the reads with them.
  volatile unsigned long keep = sink;
  (void)keep;
  return 0;
}
