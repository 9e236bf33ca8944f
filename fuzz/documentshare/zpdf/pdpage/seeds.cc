// Writes the seed corpus of the page fuzz targets with our own writers:
// page records, page headers, object tables and time lines in both
// layouts.
#include <cstdio>
#include <string>

#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "fuzz/documentshare/zpdf/pdpage/page_fuzz_support.h"

namespace {

// The control byte goes first because the targets take their layout from data[0] and the record
// from the next byte on. A file that can't be opened is skipped, and the remaining seeds are still
// written.
void Save(const std::string& dir, const std::string& name, unsigned char control, CPDMemArchive& ar) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&control, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

// The one number z sets the order and both coordinates, so groups differ in their bytes. Multiples
// of three also set animationSettingsID: 900 gets it and 901 does not.
CPDShapeGroup* Group(CPDDocument& doc, unsigned short z) {
  auto* g = new CPDShapeGroup;
  g->SetPDDocument(&doc);
  g->GetPDShapeGroupStru().zOrder = z;
  if (z % 3 == 0) g->GetPDShapeGroupStru().animationSettingsID = z;
  g->GetPDShapeGroupStru().position = tagPDPoint{z, z};
  g->GetPDShapeGroupStru().size = tagPDSize{100, 80};
  return g;
}

// A main sequence of three effects and two interactive sequences.
void AddSequences(CPDTimeLine& tl, CPDDocument& doc) {
  // The sequences get 3, 1 and 2 effects for i = 0, 1 and 2; the first becomes the main sequence
  // and the others are interactive.
  for (unsigned short i = 0; i < 3; ++i) {
    auto* s = new CPDSequence(&tl);
    s->SetPDDocument(&doc);
    const unsigned short n = i == 0 ? 3 : i;
    for (unsigned short j = 0; j < n; ++j) {
      // With at most three effects the triggers run 1, 2, 3. The third timing field grows
      // alongside them: 500, 1000, 1500.
      const auto trigger = static_cast<uint8_t>(j == 0 ? 1 : 1 + j % 3);
      CPDEffect* e = PDAddScriptedEffect(s, tagPDEffectTiming{trigger, 0, 500u * (j + 1), 1}, 0,
                                         static_cast<uint16_t>(0xA0u + i));
      e->GetPDEffectStru().targetID = 7;
      e->GetPDEffectStru().paragraph = static_cast<int16_t>(j);
    }
    if (i == 0) {
      tl.SetMainSequence(s);
    } else {
      tl.AddInteractiveSequence(s);
    }
  }
}

void FillPage(CPDWbPage& page, CPDDocument& doc, int groups) {
  const uint16_t name[] = {'S', 'l', 'i', 'd', 'e', 0};
  page.SetPageName(name);
  // The ids are added out of ascending order, 4 before 1.
  page.GetPDPageHeader()->AddRefSharingObjectTableID(4);
  page.GetPDPageHeader()->AddRefSharingObjectTableID(1);
  // The loop numbers its groups from 0, and the largest page here has 80, so 900 and 901 below
  // never repeat a number.
  for (int i = 0; i < groups; ++i) page.AddObject(Group(doc, static_cast<unsigned short>(i)), 4, 0);
  page.AddObject(Group(doc, 900), PDOBJSET_SHAPE, 0);
  page.AddObject(Group(doc, 901), PDOBJSET_SHAREABLE, 0);
  auto* tl = new CPDTimeLine(&page);
  tl->SetPDDocument(&doc);
  AddSequences(*tl, doc);
  // Bound before the page is written: the sequences join the page's
  // tables now, not while the page walks them.
  tl->InitializeObject(doc);
  // The time line is entered in the page's animation set, in the page's own pointer and in the
  // header flag. Keep the three steps together so the written page and its header agree.
  page.AddObject(tl, PDOBJSET_ANIMATION, 0);
  page.SetPageTimeLine(tl);
  page.GetPDPageHeader()->SetTimeLineFlag(true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  pdpagefuzz::Setup();
  // One document serves all the seeds. Pages and tables live in inner blocks, so each is destroyed
  // before the document it points to.
  CPDDocument doc;
  {
    // Time lines in both forms: the current one registers its sequences
    // with the page first.
    CPDWbPage page(&doc);
    CPDTimeLine early(&page);
    early.SetPDDocument(&doc);
    AddSequences(early, doc);
    CPDMemArchive earlyAr;
    // The early form is written first, while the sequences are still unregistered; writing the
    // current form below changes that.
    early.Do_Write_Early(earlyAr);
    Save(dir, "timeline_early", 1, earlyAr);
    CPDMemArchive currentAr;
    early.SerializeToArchive(currentAr, PDSER_CURRENT);
    Save(dir, "timeline_current", 0, currentAr);
  }
  // The control value picks the layout for writing and is also saved as the first byte, so a
  // target reads each file in the layout it was written in.
  for (unsigned char control : {0, 1}) {
    const unsigned char mode = pdpagefuzz::ModeOf(control);
    const std::string suffix = control != 0 ? "_early" : "_current";
    for (int groups : {2, 80}) {
      CPDWbPage page(&doc);
      FillPage(page, doc, groups);
      CPDMemArchive ar;
      page.SerializeToArchive(ar, mode);
      Save(dir, "page" + std::to_string(groups) + suffix, control, ar);
    }
    {
      CPDWbPage blank(&doc);
      CPDMemArchive ar;
      blank.SerializeToArchive(ar, mode);
      Save(dir, "blank" + suffix, control, ar);
    }
    {
      CPDWbPage page(&doc);
      FillPage(page, doc, 1);
      CPDMemArchive ar;
      // The header is written alone, without the page's objects, since the header target reads
      // nothing else.
      page.GetPDPageHeader()->SerializeToArchive(ar, doc, mode);
      Save(dir, "header" + suffix, control, ar);
      pdpagefuzz::XorCipher cipher;
      CPDCrypto::SetCipher(&cipher);
      CPDCrypto::SetEnabled(true);
      CPDMemArchive enc;
      page.GetPDPageHeader()->EncryptToArchive(enc, doc, mode, 0x04);
      // For the current layout this gives 14: bit 1 deciphers, bit 2 turns the cipher on, and bit
      // 3 becomes string flag 0x04, the value passed to EncryptToArchive above. The early layout
      // gives 15.
      Save(dir, "header_enciphered" + suffix, static_cast<unsigned char>(control | 2 | 4 | 8), enc);
      // The cipher is a local object, so it must be uninstalled before this block ends, and before
      // the plain records of the next pass are written.
      CPDCrypto::ResetForTesting();
    }
    for (unsigned long set : {4ul, 64ul}) {
      CPDObjectTable table(&doc);
      table.SetObjectSet(set);
      table.SetObjectTableID(2);
      // New groups are made for each table. Of 3, 4 and 5 only the first carries an
      // animationSettingsID, so both kinds of group are in the record.
      for (unsigned short z : {3, 4, 5}) table.AddObject(Group(doc, z));
      CPDMemArchive ar;
      table.SerializeToArchive(ar, mode);
      Save(dir, "table" + std::to_string(set) + suffix, control, ar);
    }
    {
      CPDObjectTable large(&doc);
      large.SetObjectSet(PDOBJSET_LARGE);
      for (unsigned short z : {6, 7}) large.AddObject(Group(doc, z));
      CPDMemArchive ar;
      large.SerializeLargeObjectToArchive(ar, mode, 0, 1);
      Save(dir, "large" + suffix, control, ar);
      CPDMemArchive ids;
      // The id index takes no layout mode, yet its file still needs the control byte, because the
      // table target skips one byte and then tries all three of its readers on the rest.
      large.SerializeObjectIDToArchive(ids);
      Save(dir, "ids" + suffix, control, ids);
    }
  }
  {
    // An early table holding a record of the time line's type and two
    // records no class reads: it once lost the first on a round trip.
    const unsigned char bytes[] = {3,    0,    0,    0,    16,   0,    0,    0,    4,    0,    2,    0,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x07, 0x01, 0xAA, 0xBB, 0xCC, 0xC8,
                                   0x00, 0x05, 0x02, 0xDD, 0xC9, 0x00, 0x04, 0x03};
    CPDMemArchive ar;
    ar.Write(bytes, sizeof bytes);
    Save(dir, "table_timeline_type_early", 1, ar);
  }
  return 0;
}
