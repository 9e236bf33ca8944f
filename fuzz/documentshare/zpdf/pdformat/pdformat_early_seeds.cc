// Writes the seed corpus of the early-record fuzz target with our own
// writers: each kind as written, and again with a two-byte size field and
// a tail that takes the record past what one byte holds.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "fuzz/documentshare/zpdf/pdformat/pdformat_early_records.h"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace pdearlyfuzz;

// The target takes this byte modulo kKindCount; the kinds saved here are below that count, so they
// come through unchanged.
void Save(const std::string& dir, const std::string& name, unsigned char kind, const Bytes& record) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&kind, 1, 1, f);
  std::fwrite(record.data(), 1, record.size(), f);
  std::fclose(f);
}

// The casts are unchecked: k must be the kind the Subject was built with, or a record is written
// into an object of another class.
void Fill(Subject& s, Kind k) {
  switch (k) {
    case kActions: {
      tagPDActionSettings rec{};
      rec.mouseClick.action = 14;
      rec.mouseClick.slideIndex = 3;
      rec.mouseOver.action = 255;
      rec.mouseOver.sound.dwValue = 7;
      static_cast<CPDActionSettings&>(*s.obj).SetPDActionSettingsStru(rec);
      break;
    }
    case kShadow: {
      tagPDShadowFormat rec{};
      rec.shadowType = 1;
      rec.offsetX = 100;
      rec.offsetY = -50;
      static_cast<CPDShadowFormat&>(*s.obj).SetShadowFormatStru(rec);
      break;
    }
    case kLine: {
      auto& l = static_cast<CPDStrokeLineFormat&>(*s.obj);
      tagPDStrokeLineFormat rec{};
      rec.fillKind = 2;
      // These two styles go with the custom dash and the extended arrowhead set below.
      rec.dashStyle = CPDStrokeLineFormat::kCustomDash;
      rec.lineStyle = CPDStrokeLineFormat::kExtendedArrows;
      rec.width = 20;
      rec.arrowheadFlag = 1;
      l.SetPDStrokeLineFormatStru(rec);
      l.SetLineArrowhead(tagPDLineArrowheadEx{1, 100, 2, 3, 200, 4});
      l.SetLineDash(tagPDLineDash{1, {1, 2, 3, 4, 5}});
      break;
    }
    case kBuild: {
      tagPDAnimationSettings rec{};
      rec.buildOrder = 2;
      rec.trigger = 2;
      rec.delay = 500;
      rec.textAnimation = {1, 2, 0, 1};
      static_cast<CPDAnimationSettings&>(*s.obj).SetPDAnimationSettingsStru(rec);
      break;
    }
    default: {
      // The transition object was built around the subject's page header, so its values are set
      // there and not through obj.
      tagPDTransition& t = s.header.TransitionRecord();
      t.byFlags = 0x10;
      t.wTransitionCode = 513;
      t.struSoundEffect.byValue = 1;
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CPDDocument doc;
  for (int k = 0; k < kKindCount; ++k) {
    Subject s(static_cast<Kind>(k));
    s.obj->SetPDDocument(&doc);
    Fill(s, static_cast<Kind>(k));
    CPDMemArchive out;
    if (!s.obj->SerializeToArchive(out, PDSER_EARLY)) continue;
    const Bytes record(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize());
    // The rebuild below reads bytes 0 and 1 and copies from byte 3 on, so a record needs its type,
    // flags, size and id bytes.
    if (record.size() < 4) continue;
    const std::string stem = "kind" + std::to_string(k);
    Save(dir, stem, static_cast<unsigned char>(k), record);
    // Type, flags, one size byte, id, body: the size field made two bytes
    // wide and the record grown to 300 bytes by a tail.
    Bytes wide = {record[0], static_cast<unsigned char>((record[1] & ~3) | 1), 0, 0};
    // Copying from byte 3 drops the old size byte at index 2; id and body move up by one behind
    // the two placeholders. The low two flag bits became 1 and the others were kept, so flags of
    // 0x42 would turn into 0x41.
    wide.insert(wide.end(), record.begin() + 3, record.end());
    while (wide.size() < 300) wide.push_back(static_cast<unsigned char>(wide.size()));
    // Filled in last, since the size counts the whole record, header and tail included, and goes
    // low byte first: 300 is 0x012C, stored as 0x2C, 0x01. A record already longer than 300 gets
    // no tail but still its own size.
    wide[2] = static_cast<unsigned char>(wide.size() & 0xFF);
    wide[3] = static_cast<unsigned char>(wide.size() >> 8);
    Save(dir, stem + "_tail", static_cast<unsigned char>(k), wide);
  }
  return 0;
}
