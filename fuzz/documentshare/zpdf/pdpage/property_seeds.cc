// Writes the seed corpus of the property fuzz target with our own
// writers: property effects with key points of every variant type and
// formulas, and set effects of every variant type, in both forms.
#include <cstdio>
#include <string>

#include "documentshare/zpdf/pdcore/pdanim/pd_property_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_set_effect.h"
#include "fuzz/documentshare/zpdf/pdpage/property_fuzz_support.h"

namespace {

void Save(const std::string& dir, const std::string& name, unsigned char control, CPDMemArchive& a) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&control, 1, 1, f);
  std::fwrite(a.GetBuffer(), 1, static_cast<size_t>(a.GetArchiveSize()), f);
  std::fclose(f);
}

tagPDVariant Value(uint8_t type, uint32_t word) {
  tagPDVariant v;
  v.type = type;
  v.dwValue = word;
  return v;
}

// A word that means something under the type: a formula id, a float, a small number.
uint32_t WordFor(uint8_t type, const pdpropertyfuzz::Scene& s, int i) {
  switch (type) {
    case PDVT_FORMULA:
    case PDVT_STRING: return s.ids[i % 3];
    case PDVT_FLOAT: return 0x3F000000;  // 0.5
    default: return 0x00405060u + static_cast<uint32_t>(i);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  pdbehaviorfuzz::Setup();
  const uint16_t codes[] = {1, 5, 6, 7, 8, 104, 106, 111, 1001, 1006, 1012, 1013, 20001};
  int n = 0;
  for (uint16_t code : codes) {
    for (uint8_t type = 0; type <= 8; ++type) {
      pdpropertyfuzz::Scene s;
      const std::string name = std::to_string(code) + "_" + std::to_string(type);
      CPDPropertyEffect p;
      p.SetPDDocument(&s.doc);
      tagPDPropertyEffect r;
      r.propertyCode = code;
      r.fromValue = Value(type, WordFor(type, s, n));
      r.toValue = Value(type, WordFor(type, s, n + 1));
      r.smoothing = static_cast<uint8_t>(type & 1);
      r.pointCount = type % 3 == 0 ? 0 : 3;
      p.SetPDPropertyEffectStru(r);
      for (uint16_t k = 0; k < r.pointCount; ++k) {
        auto* point = new CPDAnimationPoint(&p);
        point->SetPDDocument(&s.doc);
        point->SetPDAnimationPointStru(
            tagPDAnimationPoint{static_cast<uint16_t>(k * 50), Value(type, WordFor(type, s, n + k)),
                                k == 1 ? s.ids[1] : 0});
        p.AddAnimationPoint(point);
      }
      CPDMemArchive early, current;
      p.Do_Write_Early(early);
      p.SerializeToArchive(current, PDSER_CURRENT);
      Save(dir, "property_" + name + "_early", pdpropertyfuzz::kEarly, early);
      Save(dir, "property_" + name + "_current", 0, current);
      CPDSetEffect set;
      set.SetPDDocument(&s.doc);
      set.SetPDSetEffectStru(tagPDSetEffect{code, Value(type, WordFor(type, s, n + 2))});
      CPDMemArchive setEarly, setCurrent;
      set.Do_Write_Early(setEarly);
      set.SerializeToArchive(setCurrent, PDSER_CURRENT);
      Save(dir, "set_" + name + "_early", pdpropertyfuzz::kEarly | pdpropertyfuzz::kSet, setEarly);
      Save(dir, "set_" + name + "_current", pdpropertyfuzz::kSet, setCurrent);
      if (n == 0) {
        // One of 257 bytes: a tail after its body, the size field two bytes.
        const auto wide = pdpagefuzz::WithWiderSizeAndTail(
            setCurrent.GetBuffer(), static_cast<size_t>(setCurrent.GetArchiveSize()), 257);
        CPDMemArchive w;
        w.Write(wide.data(), static_cast<unsigned long>(wide.size()));
        Save(dir, "set_wide_current", pdpropertyfuzz::kSet, w);
      }
      ++n;
    }
  }
  return 0;
}
