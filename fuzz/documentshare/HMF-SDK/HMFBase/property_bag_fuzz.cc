// The property bag's records from outside bytes. The first byte chooses
// the form: bit 0 an archive stream (else a memory stream), bit 1 the
// extra-data record after the main record (else the main record alone).
// What reads is written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/hmf_property_bag.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const bool archive = (data[0] & 1) != 0;
  const bool extra = (data[0] & 2) != 0;
  std::vector<unsigned char> bytes(data + 1, data + size);
  CHMFPropertyBag bag;
  bool ok;
  if (archive) {
    CPDMemArchive ar(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
    ok = bag.ReadFromPd(ar, CHMFPropertyBag::kPdFormatVersion, 0);
    if (ok && extra) ok = bag.ReadExtraDataFromPD(ar);
    if (ok) {
      CPDMemArchive out;
      if (bag.WriteToPd(out) && (!extra || bag.WriteExtraDataToPD(out))) {
        out.Seek(CPDArchive::PDSeekBegin, 0);
        CHMFPropertyBag again;
        if (!again.ReadFromPd(out, CHMFPropertyBag::kPdFormatVersion, 0)) std::abort();
      }
    }
  } else {
    CHMFMemStream s(bytes.data(), static_cast<unsigned long>(bytes.size()));
    ok = bag.ReadFromStream(&s);
    if (ok && extra) ok = bag.ReadExtraDataFromStream(s);
    if (ok) {
      std::vector<unsigned char> out(bytes.size() + 64);
      CHMFMemStream w(out.data(), static_cast<unsigned long>(out.size()));
      if (bag.WriteToStream(&w)) {
        CHMFMemStream r(out.data(), static_cast<unsigned long>(w.Seek(HMF_SEEK_CURRENT, 0)));
        CHMFPropertyBag again;
        if (!again.ReadFromStream(&r)) std::abort();
      }
    }
  }
  return 0;
}
