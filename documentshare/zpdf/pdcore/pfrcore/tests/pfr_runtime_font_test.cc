/*
 * Tests how the fonts of a document are gathered into one module per face, merged when a font
 * brings new character codes, and loaded into the font space. The fixture puts descriptions and
 * fonts into an open object table; FFMergeFont looks a font up by id, finds or makes the module
 * for its face and marks it changed if codes were added. FFSetupFont later writes changed modules
 * out and reloads them, so the parsed container carries merged records from one step to the other.
 * Further tests drive the same path through MergeFontForConvert and cover description lookup and
 * the cache flags.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_runtime_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

using pfr_test::Bytes;

CPDFontSubset Subset(std::initializer_list<unsigned short> codes) {
  CPDFontSubset s;
  for (unsigned short c : codes) s.Add(c, 0);
  return s;
}

std::vector<unsigned short> Codes(const CPDFontSubset& s) {
  return std::vector<unsigned short>(s.GetHead(), s.GetHead() + s.GetCount());
}

// Parses written font data afresh, so a test sees what a reader would find and not the module's
// own state in memory.
std::vector<uint16_t> PfrCodes(const uint8_t* bytes, uint32_t length) {
  CPfr pfr;
  uint32_t total = 0;
  EXPECT_EQ(pfr.ReadContent(bytes, length, total), kPfrOk);
  std::vector<uint16_t> codes;
  for (const auto& r : pfr.m_physFont.m_charList) codes.push_back(r->m_wCode);
  return codes;
}

// tmp is declared before doc, so it is constructed first and destroyed last and spans the
// document's whole life. table is the open table into which the Add helpers put their objects; a
// test that opens another one must repoint it.
class PfrRuntimeFontTest : public ::testing::Test {
 protected:
  PfrRuntimeFontTest() { table = doc.NewObjectTableAvailable(); }

  unsigned long NextID() {
    // Bit 31 marks a shared id, the table id starts at bit 18 and the low 18 bits hold the index:
    // table 1, index 1 gives 0x80040001. Indexes start at 1 and must stay below 262144, or they
    // would run into the table id.
    return 0x80000000u | (static_cast<unsigned long>(table->GetObjectTableID()) << 18) | ++lastIndex;
  }
  // A font description object of the open table; its id.
  unsigned long AddDesc(const std::wstring& face, CPDFontSubset subset, uint8_t glyphIndexMode = 0) {
    auto* d = new CPDFontDesc();
    d->SetObjectID(NextID());
    d->SetFaceName(face);
    // The last field is the glyph index mode, which tests vary to make two descriptions of the
    // same face name differ.
    d->SetPDFontDescStru(tagPDFontDesc{400, 1, glyphIndexMode});
    d->SetSubset(subset);
    table->AddObject(d);
    return d->GetObjectID();
  }
  // A font object naming that description; its id.
  unsigned long AddFont(unsigned long descID, const Bytes& bytes) {
    auto* f = new CPDFont();
    f->SetObjectID(NextID());
    // The font names its description by id only, so a test can pass an id under which nothing was
    // added.
    f->SetFontDescID(static_cast<uint32_t>(descID));
    f->SetPDFontExtraData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    table->AddObject(f);
    return f->GetObjectID();
  }
  unsigned long AddFace(const std::wstring& face, CPDFontSubset subset, const Bytes& bytes) {
    return AddFont(AddDesc(face, subset), bytes);
  }

  CPDRuntimeFont& set() { return doc.GetRuntimeFont(); }
  CPDFontModule* Module(int index) {
    // Walks by position, where 0 means the end of the list; an index past the last module gives
    // null. Data uses the result unchecked, so its module must exist.
    CPDObList& list = set().GetModuleList();
    unsigned long pos = list.GetHeadPosition();
    for (int i = 0; i < index && pos != 0; ++i) list.GetNext(pos);
    return pos != 0 ? static_cast<CPDFontModule*>(list.GetAt(pos)) : nullptr;
  }
  Bytes Data(int index) {
    CEnhanceBuf& b = Module(index)->GetFontData();
    return Bytes(b.GetBuffer(), b.GetBuffer() + b.GetCount());
  }

  PDTempFolderScope tmp;
  CPDDocument doc;
  CPDObjectTable* table = nullptr;
  unsigned long lastIndex = 0;
};

TEST_F(PfrRuntimeFontTest, FirstFontOfAFaceIsAddedAsItStands) {
  const unsigned long id = AddFace(L"Face", Subset({0x41, 0x42}), pfr_test::Pfr0V2());
  ASSERT_EQ(set().FFMergeFont(id), 1);
  ASSERT_EQ(set().GetModuleList().GetCount(), 1);
  CPDFontModule* m = Module(0);
  // The merge itself has loaded the font, before any FFSetupFont, which is why one stream load is
  // counted below. The bytes are kept unchanged and the parsed container stays at hand for later
  // merges.
  EXPECT_EQ(Data(0), pfr_test::Pfr0V2());
  EXPECT_NE(m->GetStreamPos(), 0u);
  EXPECT_NE(m->GetPfr(), nullptr);
  EXPECT_FALSE(m->IsChanged());
  EXPECT_EQ(m->GetFontDesc().GetFaceName(), L"Face");
  EXPECT_EQ(Codes(m->GetFontDesc().GetSubset()), (std::vector<unsigned short>{0x41, 0x42}));
  CFFSpace* space = doc.GetFFSpace();
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->GetDynamicFontCount(), 1u);
  EXPECT_EQ(space->GetStreamLoads(), 1u);
  EXPECT_EQ(set().FFSetupFont(), 0);  // nothing changed
  EXPECT_EQ(space->GetStreamLoads(), 1u);
}

TEST_F(PfrRuntimeFontTest, KnownCodesOfAFaceMergeNothing) {
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x41, 0x42}), pfr_test::Pfr0V2())), 1);
  // The incoming data holds 0x41 and 0x43, but its description names only 0x42. The description's
  // subset decides, so no code counts as new and the container is left alone.
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x42}), pfr_test::Pfr0V2Recoded(0x43))), 1);
  EXPECT_EQ(set().GetModuleList().GetCount(), 1);
  EXPECT_FALSE(Module(0)->IsChanged());
  EXPECT_EQ(Codes(Module(0)->GetFontDesc().GetSubset()), (std::vector<unsigned short>{0x41, 0x42}));
}

TEST_F(PfrRuntimeFontTest, NewCodesAreMergedWrittenOnceAndReloadedOnce) {
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x41, 0x42}), pfr_test::Pfr0V2())), 1);
  // Kept to show that the reload reuses the handle the font was first given.
  const uintptr_t handle = Module(0)->GetStreamPos();
  // 0x41 is known and 0x43 is new, so the module's subset grows by one code.
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x41, 0x43}), pfr_test::Pfr0V2Recoded(0x43))), 1);
  EXPECT_TRUE(Module(0)->IsChanged());
  EXPECT_EQ(Codes(Module(0)->GetFontDesc().GetSubset()), (std::vector<unsigned short>{0x41, 0x42, 0x43}));
  EXPECT_EQ(Data(0), pfr_test::Pfr0V2());  // not rewritten before the setup

  CFFSpace* space = doc.GetFFSpace();
  EXPECT_EQ(set().FFSetupFont(), 1);
  EXPECT_FALSE(Module(0)->IsChanged());
  EXPECT_EQ(Module(0)->GetStreamPos(), handle);
  EXPECT_EQ(space->GetDynamicFontCount(), 1u);
  EXPECT_EQ(space->GetStreamLoads(), 2u);  // added once, reloaded once
  const Bytes written = Data(0);
  EXPECT_EQ(PfrCodes(written.data(), static_cast<uint32_t>(written.size())),
            (std::vector<uint16_t>{0x41, 0x42, 0x43}));
  // With the changed flag cleared, a second setup has nothing to write and loads nothing.
  EXPECT_EQ(set().FFSetupFont(), 0);
  EXPECT_EQ(space->GetStreamLoads(), 2u);
}

TEST_F(PfrRuntimeFontTest, MergeAfterDeletePfrParsesTheWrittenData) {
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x41, 0x42}), pfr_test::Pfr0V2())), 1);
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x43}), pfr_test::Pfr0V2Recoded(0x43))), 1);
  ASSERT_EQ(set().FFSetupFont(), 1);
  set().DeletePfr();
  // DeletePfr drops the parsed form; the next merge has to parse the module's bytes again. Those
  // were rewritten by the setup and already hold 0x43, so the final list has four codes. Starting
  // from the first font's bytes would lose 0x43.
  EXPECT_EQ(Module(0)->GetPfr(), nullptr);
  EXPECT_NE(Module(0)->GetStreamPos(), 0u);  // the rest stays
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x44}), pfr_test::Pfr0V2Recoded(0x44))), 1);
  ASSERT_EQ(set().FFSetupFont(), 1);
  const Bytes written = Data(0);
  EXPECT_EQ(PfrCodes(written.data(), static_cast<uint32_t>(written.size())),
            (std::vector<uint16_t>{0x41, 0x42, 0x43, 0x44}));
}

TEST_F(PfrRuntimeFontTest, FacesDifferingInAnyAttributeMakeTheirOwnModules) {
  // The second description has glyph index mode 1 and the third a lower-case name. Merging
  // compares names with case, unlike PositionFontDesc of the same class, so each gets a module and
  // a dynamic font of its own.
  ASSERT_EQ(set().FFMergeFont(AddFont(AddDesc(L"Face", Subset({0x41}), 0), pfr_test::Pfr0V2())), 1);
  ASSERT_EQ(set().FFMergeFont(AddFont(AddDesc(L"Face", Subset({0x41}), 1), pfr_test::Pfr0V2())), 1);
  ASSERT_EQ(set().FFMergeFont(AddFace(L"face", Subset({0x41}), pfr_test::Pfr0V2())), 1);
  ASSERT_EQ(set().GetModuleList().GetCount(), 3);
  EXPECT_EQ(Module(1)->GetFontDesc().GetPDFontDescStru().byGlyphIndexMode, 1);
  EXPECT_NE(Module(0)->GetStreamPos(), Module(1)->GetStreamPos());
  EXPECT_EQ(doc.GetFFSpace()->GetDynamicFontCount(), 3u);
}

TEST_F(PfrRuntimeFontTest, MissingObjectsFailTheMerge) {
  const unsigned long font = AddFace(L"Face", Subset({0x41}), pfr_test::Pfr0V2());
  const unsigned long orphan = AddFont(NextID(), pfr_test::Pfr0V2());  // names no description
  // This id does exist in the table but belongs to a description, so finding an object is not
  // enough for a merge.
  const unsigned long desc = AddDesc(L"Face", Subset({0x41}));
  struct Case {
    const char* name;
    unsigned long id;
  } cases[] = {{"no such object", NextID()}, {"not a shared id", font & 0x7FFFFFFFu},
               {"description missing", orphan}, {"not a font", desc}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(set().FFMergeFont(c.id), 0);
  }
  // A failed merge must not leave an empty module behind.
  EXPECT_EQ(set().GetModuleList().GetCount(), 0);
  CPDRuntimeFont unbound;
  // This instance has no document to look in, so even the id of a good font gives 0.
  EXPECT_EQ(unbound.FFMergeFont(font), 0);
  EXPECT_EQ(unbound.FFSetupFont(), 0);
}

TEST_F(PfrRuntimeFontTest, FontDataThatDoesNotParseWholeIsRefused) {
  const Bytes good = pfr_test::Pfr0V2();
  // The parse must end exactly at the last byte: four extra bytes are refused just like data cut
  // to 50.
  Bytes longer = good;
  longer.insert(longer.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  const Bytes cut(good.begin(), good.begin() + 50);
  for (const Bytes& first : {longer, cut}) {
    SCOPED_TRACE(first.size());
    CPDDocument other;
    // The Add helpers write into table, so it points at the second document's table during a pass
    // and is put back at the end.
    CPDObjectTable* t = table;
    table = other.NewObjectTableAvailable();
    CPDRuntimeFont& s = other.GetRuntimeFont();
    ASSERT_EQ(s.FFMergeFont(AddFace(L"Face", Subset({0x41, 0x42}), first)), 1);  // the face is taken in
    auto* m = static_cast<CPDFontModule*>(s.GetModuleList().GetHead());
    // The face is registered with its codes but has no container. A later font of the face then
    // has nothing to merge into and returns 0, and since nothing changed there is nothing to set
    // up.
    EXPECT_EQ(m->GetPfr(), nullptr);
    EXPECT_EQ(s.FFMergeFont(AddFace(L"Face", Subset({0x43}), pfr_test::Pfr0V2Recoded(0x43))), 0);
    EXPECT_FALSE(m->IsChanged());
    EXPECT_EQ(Codes(m->GetFontDesc().GetSubset()), (std::vector<unsigned short>{0x41, 0x42}));
    EXPECT_EQ(s.FFSetupFont(), 0);
    table = t;
  }
}

TEST_F(PfrRuntimeFontTest, BrokenIncomingFontFailsAndChangesNothing) {
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x41, 0x42}), pfr_test::Pfr0V2())), 1);
  const Bytes c = pfr_test::Pfr0V2Recoded(0x43);
  // Only the first 60 bytes are given, so the incoming parse fails. 0x43 must stay out of the
  // subset: a module that claimed it would treat a later good font of 0x43 as known and skip it.
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x43}), Bytes(c.begin(), c.begin() + 60))), 0);
  EXPECT_FALSE(Module(0)->IsChanged());
  EXPECT_EQ(Codes(Module(0)->GetFontDesc().GetSubset()), (std::vector<unsigned short>{0x41, 0x42}));
}

TEST_F(PfrRuntimeFontTest, ChangedModuleThatLostItsContainerIsParsedAgain) {
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x41, 0x42}), pfr_test::Pfr0V2())), 1);
  const unsigned long withC = AddFace(L"Face", Subset({0x43}), pfr_test::Pfr0V2Recoded(0x43));
  ASSERT_EQ(set().FFMergeFont(withC), 1);
  set().DeletePfr();  // before the rewrite: the merged 'C' is gone
  // The module is still marked changed, so the setup has to write. Without a container it parses
  // the stored bytes again, and those hold only 0x41 and 0x42.
  EXPECT_EQ(set().FFSetupFont(), 1);
  EXPECT_FALSE(Module(0)->IsChanged());
  const Bytes written = Data(0);
  EXPECT_EQ(PfrCodes(written.data(), static_cast<uint32_t>(written.size())), (std::vector<uint16_t>{0x41, 0x42}));
  // The description no longer claims 'C', so the font of 'C' merges again.
  EXPECT_EQ(Codes(Module(0)->GetFontDesc().GetSubset()), (std::vector<unsigned short>{0x41, 0x42}));
  // This works only because the subset was cut back to what the bytes hold; otherwise 0x43 would
  // count as known and never reach the data.
  ASSERT_EQ(set().FFMergeFont(withC), 1);
  ASSERT_EQ(set().FFSetupFont(), 1);
  const Bytes again = Data(0);
  EXPECT_EQ(PfrCodes(again.data(), static_cast<uint32_t>(again.size())), (std::vector<uint16_t>{0x41, 0x42, 0x43}));
}

TEST_F(PfrRuntimeFontTest, ResetForgetsModulesDescriptionsAndTheDocument) {
  ASSERT_EQ(set().FFMergeFont(AddFace(L"Face", Subset({0x41}), pfr_test::Pfr0V2())), 1);
  // Made current as well as registered, so Reset must drop the current pointer too.
  auto* desc = new CPDFontDesc();
  set().AddFontDesc(desc);
  set().SetCurrentFontDesc(desc);
  set().Reset();
  EXPECT_EQ(set().GetModuleList().GetCount(), 0);
  EXPECT_EQ(set().GetCurrentFontDesc(), nullptr);
  EXPECT_EQ(set().GetDoc(), nullptr);
  // With the document forgotten a merge simply returns 0. The fixture's document is bound again
  // afterwards.
  EXPECT_EQ(set().FFMergeFont(1), 0);
  set().SetDoc(&doc);
}

TEST_F(PfrRuntimeFontTest, DescriptionsAreFoundByFaceAndAttributes) {
  CPDFontRecorder recorder;
  // Each description goes into both the set and the recorder, so the two lookups can be compared
  // on the same pointers.
  auto add = [&](const wchar_t* face, int32_t attribute, uint8_t first, uint8_t second) {
    auto* d = new CPDFontDesc();
    d->SetFaceName(face);
    d->SetPDFontDescStru(tagPDFontDesc{attribute, first, second});
    set().AddFontDesc(d);
    recorder.AddFontDesc(d);
    return d;
  };
  // These two differ only in the last byte, so a lookup that skipped it would confuse them.
  CPDFontDesc* arial = add(L"Arial", 1, 2, 3);
  CPDFontDesc* other = add(L"Arial", 1, 2, 4);
  struct Case {
    const wchar_t* face;
    uint8_t second;
    CPDFontDesc* set;
    CPDFontDesc* recorder;
  } cases[] = {
      {L"Arial", 3, arial, arial},
      {L"aRIAL", 3, arial, nullptr},  // only the set ignores case
      {L"Arial", 4, other, other},
      {L"Arial", 5, nullptr, nullptr},
      {L"Arial Black", 3, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.second));
    EXPECT_EQ(set().PositionFontDesc(c.face, 1, 2, c.second), c.set);
    EXPECT_EQ(recorder.PositionFontDesc(c.face, 1, 2, c.second), c.recorder);
  }
  // The attribute and the first byte have to match as well as the name and the last byte.
  EXPECT_EQ(set().PositionFontDesc(L"Arial", 9, 2, 3), nullptr);
  EXPECT_EQ(set().PositionFontDesc(L"Arial", 1, 9, 3), nullptr);
}

TEST_F(PfrRuntimeFontTest, RecorderKeepsItsInformationAndBuildsNothing) {
  CPDFontRecorder recorder;
  EXPECT_EQ(recorder.GetCurrentFontDescriptorID(), 0u);
  EXPECT_EQ(recorder.GetPage(), nullptr);
  recorder.AddFontDescInfo(new CPDFontDescInfo(0x80000007u));
  recorder.SetCurrentFontDescriptorID(9);
  CPDArrayBase<uint32_t, 16> ids;
  ids.Add(1, 0);
  // BuildFont reports success for a list of ids, yet the recorded information and the current id
  // stay as they were.
  EXPECT_EQ(recorder.BuildFont(&ids), 1);
  EXPECT_EQ(recorder.GetFontDescInfoList().GetCount(), 1);
  EXPECT_EQ(static_cast<CPDFontDescInfo*>(recorder.GetFontDescInfoList().GetHead())->GetFontDescID(), 0x80000007u);
  EXPECT_EQ(recorder.GetCurrentFontDescriptorID(), 9u);
}

TEST_F(PfrRuntimeFontTest, DocumentMergesEachFontOfItsOpenTableOnce) {
  const unsigned long ab = AddFace(L"Face", Subset({0x41, 0x42}), pfr_test::Pfr0V2());
  const unsigned long orphan = AddFont(NextID(), pfr_test::Pfr0V2());
  const unsigned long ac = AddFace(L"Face", Subset({0x43}), pfr_test::Pfr0V2Recoded(0x43));
  // The merge of the orphan fails, but the pass goes on to the font after it and still returns
  // true. Only ids that merged are recorded, in table order.
  EXPECT_TRUE(doc.MergeFontForConvert());
  EXPECT_EQ(doc.GetMergedFontIDs(), (std::vector<uint32_t>{static_cast<uint32_t>(ab), static_cast<uint32_t>(ac)}));
  // The second font joined the module the first one made, which leaves it changed until the setup.
  EXPECT_TRUE(Module(0)->IsChanged());
  ASSERT_EQ(set().FFSetupFont(), 1);
  EXPECT_TRUE(doc.MergeFontForConvert());  // nothing merged twice
  EXPECT_FALSE(Module(0)->IsChanged());
  EXPECT_EQ(doc.GetMergedFontIDs().size(), 2u);
  (void)orphan;
}

TEST_F(PfrRuntimeFontTest, DocumentMergesTheFontsOfItsStoredTablesToo) {
  RegisterFontObjects();  // the stored fonts are read back as objects
  const unsigned long ab = AddFace(L"Face", Subset({0x41, 0x42}), pfr_test::Pfr0V2());
  for (unsigned long i = 0; i < table->GetItemCount(); ++i) table->GetItemAt(i)->pObject->SetPDDocument(&doc);
  ASSERT_TRUE(doc.DumpObjectTableAvailable());  // into the sharing-object file
  // The helpers now fill a fresh table. Its id is part of each object id, so the index can start
  // again without repeating an id of the stored table.
  table = doc.NewObjectTableAvailable();
  lastIndex = 0;
  const unsigned long ac = AddFace(L"Face", Subset({0x43}), pfr_test::Pfr0V2Recoded(0x43));
  std::vector<unsigned long> stored;
  doc.CollectStoredFontIDs(stored);
  // Only the dumped font is listed; the one in the open table is not.
  EXPECT_EQ(stored, (std::vector<unsigned long>{ab}));
  EXPECT_TRUE(doc.MergeFontForConvert());
  // The open table's first, then the file's.
  EXPECT_EQ(doc.GetMergedFontIDs(), (std::vector<uint32_t>{static_cast<uint32_t>(ac), static_cast<uint32_t>(ab)}));
  // The open table merges first, so 0x43 enters the subset before 0x41 and 0x42. Sorting keeps the
  // check independent of that order.
  std::vector<unsigned short> codes = Codes(Module(0)->GetFontDesc().GetSubset());
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<unsigned short>{0x41, 0x42, 0x43}));
  // Undoes the registration made at the top, which is static state that other tests would see.
  CPDObjectFactory::ResetForTesting();
}

TEST_F(PfrRuntimeFontTest, SpaceIsMadeOnceAndClearedWithItsFonts) {
  // Both calls return 0 while no space exists. GetFFSpace makes it on first use and returns the
  // same pointer afterwards.
  EXPECT_EQ(doc.IntialCacheData(), 0);
  EXPECT_EQ(doc.ClearUpCacheData(), 0);
  CFFSpace* space = doc.GetFFSpace();
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(doc.GetFFSpace(), space);
  EXPECT_EQ(space->GetClearFlag(), 0);
  // Once the space exists, clearing raises its flag and initialising lowers it again, on the same
  // object.
  EXPECT_EQ(doc.ClearUpCacheData(), 1);
  EXPECT_EQ(space->GetClearFlag(), 1);
  EXPECT_EQ(doc.IntialCacheData(), 1);
  EXPECT_EQ(space->GetClearFlag(), 0);
}

}  // namespace
