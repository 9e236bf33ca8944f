// The early-form records whose writers ask for a one-byte size field, read
// through the early record framing over arbitrary bytes (a tail after the
// body is kept). The first byte picks the kind. Every record that reads
// must write, the written record must read back to its own end and write
// the same bytes, and the copy must equal the first.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "fuzz/documentshare/zpdf/pdformat/pdformat_early_records.h"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace pdearlyfuzz;

Bytes Contents(CPDMemArchive& ar) { return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()); }

bool SameTransition(const tagPDTransition& a, const tagPDTransition& b) {
  return a.byFlags == b.byFlags && a.dwValue == b.dwValue && a.bySpeed == b.bySpeed &&
         a.wTransitionCode == b.wTransitionCode && a.byValue == b.byValue &&
         a.struSoundEffect.byValue == b.struSoundEffect.byValue &&
         a.struSoundEffect.dwValue == b.struSoundEffect.dwValue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  const Kind kind = static_cast<Kind>(data[0] % kKindCount);
  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  for (int n = 0; n < 256 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    Subject first(kind);
    first.obj->SetPDDocument(&doc);
    const bool ok = first.obj->SerializeFromArchive(in, PDSER_EARLY, nullptr);
    if (in.Tell() <= start) break;
    if (!ok) continue;
    CPDMemArchive out;
    if (!first.obj->SerializeToArchive(out, PDSER_EARLY)) std::abort();
    const Bytes once = Contents(out);
    CPDMemArchive back(const_cast<unsigned char*>(once.data()), once.size(), 0);
    Subject copy(kind);
    copy.obj->SetPDDocument(&doc);
    if (!copy.obj->SerializeFromArchive(back, PDSER_EARLY, nullptr) || back.Tell() != static_cast<long>(once.size()))
      std::abort();
    CPDMemArchive again;
    if (!copy.obj->SerializeToArchive(again, PDSER_EARLY) || Contents(again) != once) std::abort();
    const bool same = kind == kTransition
                          ? SameTransition(first.header.TransitionRecord(), copy.header.TransitionRecord())
                          : first.obj->Compare(copy.obj.get()) == 1;
    if (!same) std::abort();
  }
  return 0;
}
