// A property or set effect's record over arbitrary bytes, in either form:
// what reads is stepped over a group (formulas, key points, every code),
// undone, written again, and what was written reads back and writes the
// same bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "documentshare/zpdf/pdcore/pdanim/pd_property_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_set_effect.h"
#include "fuzz/documentshare/zpdf/pdpage/property_fuzz_support.h"

namespace {

// Sizes are compared first, so memcmp never reads past the shorter archive.
bool SameBytes(CPDMemArchive& a, CPDMemArchive& b) {
  return a.GetArchiveSize() == b.GetArchiveSize() &&
         std::memcmp(a.GetBuffer(), b.GetBuffer(), static_cast<size_t>(a.GetArchiveSize())) == 0;
}

template <class T>
void Step(pdpropertyfuzz::Scene& s, T& e) {
  tagPDRect page{0, 0, 9600, 7200};
  tagPDAnimObject whole{s.group, PDANIM_LEVEL_WHOLE, PDANIM_UNSET, PDANIM_UNSET, PDANIM_UNSET};
  tagPDAnimObject text{s.group, 0, PDANIM_UNSET, PDANIM_UNSET, PDANIM_UNSET};
  // 0.4999 and 0.5 fall on either side of the midpoint, 1.5 lies past the end, and NaN makes every
  // ordered comparison false, so it slips through a plain range check.
  for (float p : {0.0f, 0.25f, 0.4999f, 0.5f, 1.0f, 1.5f, std::nanf("")}) e.Animate(p, &page, s.timeLine.get(), &whole);
  e.Animate(-1.0f, &page, s.timeLine.get(), &whole);
  // This object has level 0 instead of the whole level, and the page rectangle is null, so the
  // same effect is stepped without page bounds.
  e.Animate(0.75f, nullptr, s.timeLine.get(), &text);
  e.Animate(-1.0f, nullptr, s.timeLine.get(), &text);
}

template <class T>
bool Read(T& e, CPDMemArchive& in, bool early, pdpropertyfuzz::Scene& s) {
  if (early) return e.Do_Read_Early(in);
  // A current record of another type is turned away before the effect reads it. The early form is
  // the body alone and has no type to check.
  const unsigned short type = CPDObjectHeader::GetObjectTypeFromArchive(in, s.doc, PDSER_CURRENT);
  return type == T::kType && e.SerializeFromArchive(in, PDSER_CURRENT, s.page);
}

template <class T>
void Write(T& e, CPDMemArchive& out, bool early) {
  if (!(early ? e.Do_Write_Early(out) : e.SerializeToArchive(out, PDSER_CURRENT))) std::abort();
}

template <class T>
void Run(pdpropertyfuzz::Scene& s, CPDMemArchive& in, bool early) {
  CPDAnimationBehavior b(s.effect);
  b.SetPDDocument(&s.doc);
  T e(&b);
  e.SetPDDocument(&s.doc);
  if (!Read(e, in, early, s)) return;
  Step(s, e);
  // The clone comes from an effect already stepped and undone, and is stepped before the original
  // is written, so a change either run leaves behind can reach the record.
  std::unique_ptr<T> clone(e.Clone());
  if (clone != nullptr) Step(s, *clone);
  CPDMemArchive out;
  // Anything that was read must also be writable: Write aborts on a refusal, whereas a failed
  // first read just ends the run.
  Write(e, out, early);
  CPDMemArchive back(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize()), 0);
  T again(&b);
  again.SetPDDocument(&s.doc);
  if (!Read(again, back, early, s)) std::abort();
  CPDMemArchive second;
  Write(again, second, early);
  if (!SameBytes(out, second)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 14) return 0;
  pdbehaviorfuzz::Setup();
  pdpropertyfuzz::Scene scene;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), static_cast<unsigned long>(size - 1), 0);
  const bool early = (data[0] & pdpropertyfuzz::kEarly) != 0;
  // A control of 3 picks an early set effect and 0 a current property effect; the bits above these
  // two are ignored.
  if ((data[0] & pdpropertyfuzz::kSet) != 0) {
    Run<CPDSetEffect>(scene, in, early);
  } else {
    Run<CPDPropertyEffect>(scene, in, early);
  }
  return 0;
}
