// Writes the seed corpus of the behaviour fuzz target with our own
// writers: a behaviour of each kind in the early form, and in the current
// form as the kind object's record followed by the behaviour's.
#include <cstdio>
#include <string>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_color_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_command_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scale_effect.h"
#include "fuzz/documentshare/zpdf/pdpage/behavior_fuzz_support.h"

namespace {

// Writes the layout the fuzz target expects: the control byte, then a, then b if given. For the
// current form a must be the kind record, because Current reads that before the behaviour.
void Save(const std::string& dir, const std::string& name, unsigned char control, CPDMemArchive& a,
          CPDMemArchive* b = nullptr) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&control, 1, 1, f);
  std::fwrite(a.GetBuffer(), 1, static_cast<size_t>(a.GetArchiveSize()), f);
  if (b != nullptr) std::fwrite(b->GetBuffer(), 1, static_cast<size_t>(b->GetArchiveSize()), f);
  std::fclose(f);
}

// Builds an unowned kind object with sample values; the caller must hand it on. Any kind without a
// case of its own gets the command effect.
CPDIDObject* KindObject(uint8_t kind) {
  switch (kind) {
    case PDBEHAVIOR_MOTION: {
      auto* m = new CPDMotionEffect;
      tagPDMotionEffect r;
      r.byX = 2500;
      r.pointCount = 4;
      m->SetPDMotionEffectStru(r);
      // The sizes have to agree with pointCount: 4 points of 4 bytes make 16, and there is one
      // type byte for each point, so 4.
      auto* p = static_cast<tagPDPoint16*>(PDAllocMem(16));
      p[0] = {0, 0};
      p[1] = {0, 80};
      p[2] = {80, 80};
      p[3] = {80, 0};
      auto* t = static_cast<uint8_t*>(PDAllocMem(4));
      t[0] = 0;
      t[1] = 1;
      t[2] = t[3] = 2;
      m->SetPathData(p, 16, t, 4);
      return m;
    }
    case PDBEHAVIOR_COLOR: {
      auto* c = new CPDColorEffect;
      tagPDColorEffect r;
      r.colorFlags = 0x801;
      r.byRed = 100;
      r.toColor = {0, 0, 255};
      c->SetPDColorEffectStru(r);
      return c;
    }
    case PDBEHAVIOR_SCALE: {
      auto* s = new CPDScaleEffect;
      s->SetPDScaleEffectStru({15000, 10000, 0, 0, 0, 0});
      return s;
    }
    case PDBEHAVIOR_ROTATION: {
      auto* r = new CPDRotationEffect;
      r->SetPDRotationEffectStru({900, 0, 0});
      return r;
    }
    default: {
      auto* c = new CPDCommandEffect;
      c->SetPDCommandEffectStru({127, 300});
      return c;
    }
  }
}

}  // namespace

// The directory must already exist, since fopen doesn't create one and Save skips a file it can't
// open.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  pdbehaviorfuzz::Setup();
  for (uint8_t kind : {PDBEHAVIOR_MOTION, PDBEHAVIOR_COLOR, PDBEHAVIOR_SCALE, PDBEHAVIOR_ROTATION, PDBEHAVIOR_COMMAND}) {
    // Each kind gets its own scene, so objects put on the page for one kind can't affect the ids
    // of the next. It is declared before the behaviour and so outlives it.
    pdbehaviorfuzz::Scene scene;
    CPDAnimationBehavior b(scene.effect);
    b.SetPDDocument(&scene.doc);
    tagPDAnimationBehavior rec;
    rec.timing.duration = 1000;
    rec.timing.repeatCount = kind == PDBEHAVIOR_SCALE ? -2 : 2;
    rec.timing.delay = 250;
    rec.timing.speed = 1000;
    rec.timing.autoReverse = kind == PDBEHAVIOR_COLOR ? 1 : 0;
    rec.kind = kind;
    b.SetPDAnimationBehaviorStru(rec);
    CPDIDObject* k = KindObject(kind);
    k->SetPDDocument(&scene.doc);
    b.SetBehaviorEffect(k);
    // to_string promotes the uint8_t to int, so the name carries the kind's decimal number, not a
    // character.
    const std::string name = "kind" + std::to_string(kind);
    CPDMemArchive early;
    b.Do_Write_Early(early);
    Save(dir, name + "_early", pdbehaviorfuzz::kEarly | pdbehaviorfuzz::kStep, early);
    // The current write hands the kind object to the page and names it.
    CPDMemArchive behaviour, kindRecord;
    // The behaviour is written first although its record comes second in the file, because this
    // write is what puts the kind object on the page. The pointer k is still used afterwards.
    b.SerializeToArchive(behaviour, PDSER_CURRENT);
    k->SerializeToArchive(kindRecord, PDSER_CURRENT);
    // The control byte is 2 | 4 = 6. The bind bit makes the target replace the stored id with the
    // one its own page assigns, so the seed doesn't depend on both scenes numbering objects alike.
    Save(dir, name + "_current", pdbehaviorfuzz::kBindById | pdbehaviorfuzz::kStep, kindRecord, &behaviour);
  }
  return 0;
}
