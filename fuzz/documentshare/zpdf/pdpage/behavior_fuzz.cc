// A behaviour's record over arbitrary bytes with each kind: in the early
// form with the kind record inline, and in the current form as a kind
// object's record of its own, put on the page, and the behaviour's record
// naming it by id. What reads is bound, stepped when asked, written again,
// and what was written reads back and writes the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "fuzz/documentshare/zpdf/pdpage/behavior_fuzz_support.h"

namespace {

using pdbehaviorfuzz::Scene;

// The size test comes first, so memcmp runs only on equal lengths and can't read past the shorter
// buffer.
bool SameBytes(CPDMemArchive& a, CPDMemArchive& b) {
  return a.GetArchiveSize() == b.GetArchiveSize() &&
         std::memcmp(a.GetBuffer(), b.GetBuffer(), static_cast<size_t>(a.GetArchiveSize())) == 0;
}

// Drives one behaviour through timer start, ticks, end, revert, flush and direct animation. Early
// calls it even after a failed read, so it must cope with a half-filled record.
void Step(Scene& s, CPDAnimationBehavior& b) {
  // Long paths are flattened in full; keep each run short.
  if (auto* m = dynamic_cast<CPDMotionEffect*>(b.GetBehaviorEffect())) {
    // A cast from a null effect gives null, so a behaviour without a bound kind is still stepped.
    // A motion of 64 points runs; one of 65 skips every call below.
    if (m->GetPDMotionEffectStru().pointCount > 64) return;
  }
  tagPDRect reference{0, 0, 2000, 1000};
  unsigned char restart = 0, reverse = 0;
  b.TimerTrigAnimation(0);
  b.SetTriggerTick(1000);
  // With the trigger at 1000, these ticks are 0, 250, 500 and 2000 past it.
  for (uint32_t tick : {1000u, 1250u, 1500u, 3000u}) b.OnAnimateTimer(nullptr, tick, &reference, s.timeLine.get());
  b.TimerEndAnimation(2147483647, restart, reverse);
  b.Revert(nullptr, &reference, s.timeLine.get());
  b.Flush(nullptr, &reference, s.timeLine.get(), 2147483647);
  b.Animate(nullptr, -1.0f, &reference, s.timeLine.get());
  // The clone is owned here and may be null. It is animated without a trigger or ticks of its own.
  std::unique_ptr<CPDAnimationBehavior> clone(b.Clone(2));
  if (clone != nullptr) clone->Animate(nullptr, 0.5f, &reference, s.timeLine.get());
}

void Early(Scene& s, unsigned char control, CPDMemArchive& in) {
  CPDAnimationBehavior b(s.effect);
  b.SetPDDocument(&s.doc);
  const bool read = b.Do_Read_Early(in);
  if ((control & pdbehaviorfuzz::kStep) != 0) Step(s, b);
  // Arbitrary bytes may be refused, which just ends the run. Once a record has been accepted, a
  // failed write or reread aborts.
  if (!read) return;
  CPDMemArchive out;
  if (!b.Do_Write_Early(out)) std::abort();
  CPDMemArchive back(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize()), 0);
  CPDAnimationBehavior again(s.effect);
  again.SetPDDocument(&s.doc);
  if (!again.Do_Read_Early(back)) std::abort();
  CPDMemArchive second;
  // The two outputs are compared with each other and not with the input, so input that reads but
  // isn't in the writer's own form is no failure.
  if (!again.Do_Write_Early(second) || !SameBytes(out, second)) std::abort();
}

void Current(Scene& s, unsigned char control, CPDMemArchive& in) {
  const unsigned short type = CPDObjectHeader::GetObjectTypeFromArchive(in, s.doc, PDSER_CURRENT);
  if (type < 132 || type > 139) return;
  std::unique_ptr<CPDIDObject> kind = CPDIDObject::CreateObject(in, s.doc, PDSER_CURRENT, s.page);
  if (kind == nullptr || !kind->SerializeFromArchive(in, PDSER_CURRENT, s.page)) return;
  // The unique_ptr keeps ownership until the page has given a non-zero id; on 0 the return frees
  // the object. Releasing earlier would leak it.
  const unsigned long id = s.page->AddObject(kind.get(), PDOBJSET_ANIMATION, 0);
  if (id == 0) return;
  CPDIDObject* kindObject = kind.release();  // the page's
  CPDAnimationBehavior b(s.effect);
  b.SetPDDocument(&s.doc);
  if (!b.SerializeFromArchive(in, PDSER_CURRENT, s.page)) return;
  // This has to precede InitializeObject, so that binding sees the page's id. Without the bit, the
  // id read from the input stays.
  if ((control & pdbehaviorfuzz::kBindById) != 0) b.GetPDAnimationBehaviorStru().kindObjectID = static_cast<uint32_t>(id);
  b.InitializeObject(s.doc);
  if ((control & pdbehaviorfuzz::kStep) != 0) Step(s, b);

  CPDMemArchive behaviourOut, kindOut;
  // Both records are written after any stepping, so a step that changes stored fields shows up in
  // what is compared.
  if (!b.SerializeToArchive(behaviourOut, PDSER_CURRENT) || !kindObject->SerializeToArchive(kindOut, PDSER_CURRENT))
    std::abort();
  CPDMemArchive behaviourIn(behaviourOut.GetBuffer(), static_cast<unsigned long>(behaviourOut.GetArchiveSize()), 0);
  CPDAnimationBehavior again(s.effect);
  again.SetPDDocument(&s.doc);
  if (!again.SerializeFromArchive(behaviourIn, PDSER_CURRENT, s.page)) std::abort();
  CPDMemArchive kindIn(kindOut.GetBuffer(), static_cast<unsigned long>(kindOut.GetArchiveSize()), 0);
  std::unique_ptr<CPDIDObject> kindAgain = CPDIDObject::CreateObject(kindIn, s.doc, PDSER_CURRENT, s.page);
  if (kindAgain == nullptr || !kindAgain->SerializeFromArchive(kindIn, PDSER_CURRENT, s.page)) std::abort();
  CPDMemArchive behaviourSecond, kindSecond;
  if (!again.SerializeToArchive(behaviourSecond, PDSER_CURRENT) ||
      !kindAgain->SerializeToArchive(kindSecond, PDSER_CURRENT))
    std::abort();
  if (!SameBytes(behaviourOut, behaviourSecond) || !SameBytes(kindOut, kindSecond)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 14) return 0;
  pdbehaviorfuzz::Setup();
  Scene scene;
  // The control byte is left out, so a one-byte input gives an empty archive. The cast only meets
  // the constructor's parameter type; libFuzzer requires the input to stay unmodified.
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), static_cast<unsigned long>(size - 1), 0);
  if ((data[0] & pdbehaviorfuzz::kEarly) != 0) {
    Early(scene, data[0], in);
  } else {
    Current(scene, data[0], in);
  }
  return 0;
}
