// Writes the seed corpus of the effect-record fuzz target with our own
// writers: a timing, parameters, information and an effect with a motion
// and a colour behaviour in both forms; and current records of each of the
// three sub-records past 255 bytes, a tail after their body that a reader
// keeps, in a header with a two-byte size field.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_color_effect.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect_records.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timing.h"
#include "fuzz/documentshare/zpdf/pdpage/page_fuzz_support.h"

namespace {

void Save(const std::string& dir, const std::string& name, unsigned char control, CPDMemArchive& ar) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&control, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

template <class Face, class Record>
void Both(CPDDocument& doc, const std::string& dir, const std::string& name, unsigned char kind, Record& rec) {
  Face face(rec);
  face.SetPDDocument(&doc);
  CPDMemArchive early, current;
  face.Do_Write_Early(early);
  face.SerializeToArchive(current, PDSER_CURRENT);
  Save(dir, name + "_early", static_cast<unsigned char>(kind | 4), early);
  Save(dir, name + "_current", kind, current);
}

void SaveBytes(const std::string& dir, const std::string& name, unsigned char control,
               const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&control, 1, 1, f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void Le(std::vector<unsigned char>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A 257-byte record: header of 6 bytes (its size, flags 0x01 for a
// two-byte size field, type 0, size 257, id 0), the body, and a tail that
// fills it up.
std::vector<unsigned char> Wide(const std::vector<unsigned char>& body) {
  std::vector<unsigned char> r{6, 0x01, 0};
  Le(r, 257, 2);
  r.push_back(0);
  r.insert(r.end(), body.begin(), body.end());
  for (unsigned i = 0; r.size() < 257; ++i) r.push_back(static_cast<unsigned char>(0x20 + i % 90));
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  pdpagefuzz::Setup();
  CPDDocument doc;
  tagPDTiming timing;
  timing.duration = 1500;
  timing.triggerType = 3;
  timing.repeatCount = -2;
  timing.speed = 2000;
  timing.accelerate = 30;
  timing.decelerate = 20;
  timing.autoReverse = 1;
  Both<CPDTiming>(doc, dir, "timing", 0, timing);
  tagPDEffectParameters parameters;
  parameters.byValue = 1;
  parameters.sValue = -2;
  parameters.dwValue = 77;
  Both<CPDEffectParameters>(doc, dir, "parameters", 1, parameters);
  tagPDEffectInformation information;
  information.afterEffect = 1;
  information.shapeIncluded = 1;
  information.paragraphLevel = 2;
  information.dimColor = tagPDColor{10, 20, 30};
  information.iterateType = 2;
  information.iterateDelay = 25;
  Both<CPDEffectInformation>(doc, dir, "information", 2, information);
  CPDEffect effect;
  effect.SetPDDocument(&doc);
  tagPDEffect& rec = effect.GetPDEffectStru();
  rec.targetID = 7;
  rec.effectIndex = 2;
  rec.timing = timing;
  rec.presetID = 41;
  rec.parameters = parameters;
  rec.information = information;
  rec.paragraph = 1;
  rec.exitEffect = 1;
  // A motion and a colour behaviour, each with its kind object, so that
  // the early form carries the kind records inline.
  for (uint8_t kind : {PDBEHAVIOR_MOTION, PDBEHAVIOR_COLOR}) {
    auto* b = new CPDAnimationBehavior(&effect);
    b->SetPDDocument(&doc);
    b->GetPDAnimationBehaviorStru().timing.delay = kind == PDBEHAVIOR_MOTION ? 0u : 500u;
    b->GetPDAnimationBehaviorStru().kind = kind;
    if (kind == PDBEHAVIOR_MOTION) {
      auto* m = new CPDMotionEffect(b);
      m->GetPDMotionEffectStru().byX = 2500;
      m->GetPDMotionEffectStru().byY = -1000;
      b->SetBehaviorEffect(m);
    } else {
      b->SetBehaviorEffect(new CPDColorEffect(b));
    }
    effect.AddBehavior(b);
  }
  rec.behaviorCount = 2;
  CPDMemArchive early, current;
  effect.Do_Write_Early(early);
  effect.SerializeToArchive(current, PDSER_CURRENT);
  Save(dir, "effect_early", 3 | 4, early);
  Save(dir, "effect_current", 3, current);

  // The timing body: duration 1500, trigger 3, delay 250, trigger object
  // 0x40007, repeat -2, repeat duration 9000, speed 2000, accelerate 30,
  // decelerate -10, auto reverse 1, reserved A1 A2, rewind 1, reserved A3.
  std::vector<unsigned char> body;
  Le(body, 1500, 4);
  body.push_back(3);
  Le(body, 250, 4);
  Le(body, 0x00040007, 4);
  Le(body, static_cast<uint32_t>(-2), 4);
  Le(body, 9000, 4);
  Le(body, 2000, 4);
  Le(body, 30, 2);
  Le(body, 0xFFF6, 2);
  for (unsigned char b : {1, 0xA1, 0xA2, 1, 0xA3}) body.push_back(b);
  SaveBytes(dir, "timing_wide_current", 0, Wide(body));
  // The parameters and information with their bodies as our writers give them.
  std::vector<unsigned char> params;
  {
    CPDMemArchive b;
    PDEffectParametersBody::Write(b, parameters);
    params.assign(b.GetBuffer(), b.GetBuffer() + b.GetArchiveSize());
  }
  SaveBytes(dir, "parameters_wide_current", 1, Wide(params));
  std::vector<unsigned char> info;
  {
    CPDMemArchive b;
    PDEffectInformationBody::Write(b, information);
    info.assign(b.GetBuffer(), b.GetBuffer() + b.GetArchiveSize());
  }
  SaveBytes(dir, "information_wide_current", 2, Wide(info));
  return 0;
}
