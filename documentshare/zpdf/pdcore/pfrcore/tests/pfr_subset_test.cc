/*
 * Tests taking a subset of characters out of a container and putting such data into another one.
 * ExtractContent writes a bare extract of records and glyph bytes, which MergeExtractData reads
 * back, while MergeExtractData2 takes a complete resource with its header. The tests compare
 * extracts with hand-written bytes, run merged containers through WriteContent and a fresh parse,
 * and cut the input short to see it refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

using pfr_test::Bytes;
using pfr_test::Contents;

std::vector<uint16_t> Codes(const CPfr& pfr) {
  std::vector<uint16_t> codes;
  for (const auto& r : pfr.m_physFont.m_charList) codes.push_back(r->m_wCode);
  return codes;
}

CPfrSubset Subset(std::initializer_list<uint16_t> codes) {
  CPfrSubset s;
  for (uint16_t c : codes) s.Add(c, 1);
  return s;
}

// ASSERT in a void helper ends only the helper: after a failed load the calling test runs on.
void Load(CPfr& pfr, const Bytes& bytes) {
  uint32_t total = 0;
  ASSERT_EQ(pfr.ReadContent(bytes.data(), bytes.size(), total), kPfrOk);
}

Bytes Pfr0AC() { return pfr_test::Pfr0V2Recoded(0x43); }

Bytes Extract(CPfr& pfr, const CPfrSubset* subset) {
  CEnhanceBuf out(64, 64);
  uint32_t size = 0;
  EXPECT_EQ(pfr.ExtractContent(out, subset, size), kPfrOk);
  EXPECT_EQ(size, out.GetCount());
  return Contents(out);
}

TEST(PfrSubsetTest, ExtractsMatchHandWrittenBytes) {
  // In the expected bytes 0x04 is the record format and the next two bytes are the count; then
  // come records of code, width, size and offset, and last the glyph bytes. The third byte is the
  // glyph total: 5 for 'A' alone, 5 plus 3 for both. An empty subset still gives an extract, with
  // count 0, and a null pointer selects everything.
  const CPfrSubset none;
  const CPfrSubset a = Subset({0x41});
  struct Case {
    const char* name;
    const CPfrSubset* subset;
    Bytes expected;
  } cases[] = {
      {"empty subset", &none, {0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00}},
      {"A", &a, {0x00, 0x00, 0x05, 0x00, 0x04, 0x00, 0x01, 0x41, 0x02, 0x58, 0x05, 0x00, 0x00,
                 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"all", nullptr, {0x00, 0x00, 0x08, 0x00, 0x04, 0x00, 0x02, 0x41, 0x02, 0x58, 0x05, 0x00, 0x00,
                        0x42, 0x02, 0x58, 0x03, 0x00, 0x05,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPfr pfr;
    Load(pfr, pfr_test::Pfr0V2());
    EXPECT_EQ(Extract(pfr, c.subset), c.expected);
  }
}

TEST(PfrSubsetTest, ExtractMergedBackAddsNothingAndReportsItsLength) {
  for (const Bytes& fixture : {pfr_test::Pfr0V2(), pfr_test::Pfr1()}) {
    CPfr pfr;
    Load(pfr, fixture);
    const std::vector<uint16_t> before = Codes(pfr);
    Bytes extract = Extract(pfr, nullptr);
    // Five foreign bytes behind the extract must be left alone. The reported length ends where the
    // extract does, so a caller can go on reading from there.
    extract.insert(extract.end(), {'$', 'P', 'F', 'R', '$'});
    uint32_t length = 0;
    ASSERT_EQ(pfr.MergeExtractData(extract.data(), extract.size(), length), kPfrOk);
    EXPECT_EQ(length, extract.size() - 5);
    EXPECT_EQ(Codes(pfr), before);
  }
}

TEST(PfrSubsetTest, ExtractOfNewCodesJoinsTheContainerAndWritesOut) {
  struct Case {
    const char* name;
    Bytes source;
    Bytes target;
  } cases[] = {{"classic records", pfr_test::Pfr0V2(), Pfr0AC()},
               {"compact records with bitmaps", pfr_test::Pfr1(), pfr_test::Pfr1SubsetAC()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPfr source;
    Load(source, c.source);
    // Only 0x42 is taken out. The target has 0x41 and 0x43, so the new record must go between them
    // and not at the end.
    const CPfrSubset b = Subset({0x42});
    const Bytes extract = Extract(source, &b);
    CPfr target;
    Load(target, c.target);
    uint32_t length = 0;
    ASSERT_EQ(target.MergeExtractData(extract.data(), extract.size(), length), kPfrOk);
    EXPECT_EQ(length, extract.size());
    EXPECT_EQ(Codes(target), (std::vector<uint16_t>{0x41, 0x42, 0x43}));

    CEnhanceBuf out(1024, 1024);
    uint32_t size = 0;
    ASSERT_EQ(target.WriteContent(out, nullptr, size), kPfrOk);
    CPfr reread;
    Load(reread, Contents(out));
    ASSERT_EQ(Codes(reread), (std::vector<uint16_t>{0x41, 0x42, 0x43}));
    // Index 1 is 0x42 in both containers, so this compares one character's glyph size before and
    // after the round trip.
    EXPECT_EQ(reread.m_physFont.m_charList[1]->m_wGpsSize, source.m_physFont.m_charList[1]->m_wGpsSize);
  }
}

TEST(PfrSubsetTest, CutExtractIsRefusedAtEveryLength) {
  CPfr source;
  Load(source, pfr_test::Pfr0V2());
  const Bytes extract = Extract(source, nullptr);
  // Runs from no bytes to one short of the whole, with a new target each time so that no pass
  // depends on the one before.
  for (size_t cut = 0; cut < extract.size(); ++cut) {
    SCOPED_TRACE(cut);
    CPfr target;
    Load(target, Pfr0AC());
    uint32_t length = 0;
    EXPECT_NE(target.MergeExtractData(extract.data(), cut, length), kPfrOk);
  }
}

TEST(PfrSubsetTest, MergingAResourceAddsItsNewCodesInOrderAndWidensTheHeader) {
  CPfr pfr;
  Load(pfr, pfr_test::Pfr0V2());  // 'A', 'B'
  Bytes incoming = Pfr0AC();      // 'A', 'C'
  incoming[39] = 7;               // more x ORUs than the container's 0
  uint32_t size = 0;
  ASSERT_EQ(pfr.MergeExtractData2(incoming.data(), incoming.size(), nullptr, size), kPfrOk);
  EXPECT_EQ(Codes(pfr), (std::vector<uint16_t>{0x41, 0x42, 0x43}));
  // The header follows the merge: three characters now, and the larger of the two x ORU values, 0
  // and 7.
  EXPECT_EQ(pfr.m_header.m_wMaxChars, 3);
  EXPECT_EQ(pfr.m_header.m_byMaxXOrus, 7);

  CEnhanceBuf out(1024, 1024);
  ASSERT_EQ(pfr.WriteContent(out, nullptr, size), kPfrOk);
  const Bytes written = Contents(out);
  // The raised value goes back to the header byte it was read from.
  EXPECT_EQ(written[39], 7);
  CPfr reread;
  Load(reread, written);
  EXPECT_EQ(Codes(reread), (std::vector<uint16_t>{0x41, 0x42, 0x43}));
}

TEST(PfrSubsetTest, CutResourceIsRefusedAndLeavesTheCharactersAlone) {
  const Bytes incoming = Pfr0AC();
  // The cuts range from nothing at all to nine bytes short of the end. A resource that fails late
  // must not have added 0x43 already.
  for (size_t cut : {size_t{0}, size_t{20}, size_t{60}, size_t{100}, incoming.size() - 9}) {
    SCOPED_TRACE(cut);
    CPfr pfr;
    Load(pfr, pfr_test::Pfr0V2());
    uint32_t size = 0;
    EXPECT_NE(pfr.MergeExtractData2(incoming.data(), cut, nullptr, size), kPfrOk);
    EXPECT_EQ(Codes(pfr), (std::vector<uint16_t>{0x41, 0x42}));
  }
}

TEST(PfrSubsetTest, SkeletonHoldsTheFirstCode) {
  CPfr pfr;
  Load(pfr, pfr_test::SyntheticPfr0(3, 4));  // codes from 0x20
  // These codes are replaced, not added to: none of 1, 2 and 3 remains after the call.
  CPfrSubset codes = Subset({1, 2, 3});
  EXPECT_EQ(pfr.BuildSkelectonCharArray(codes), 1);
  ASSERT_EQ(codes.GetCount(), 1);
  EXPECT_EQ(codes[0], 0x20);

  CPfr empty;
  // Without characters the call returns 0 and empties the list, dropping the 0x20 left from above.
  EXPECT_EQ(empty.BuildSkelectonCharArray(codes), 0);
  EXPECT_EQ(codes.GetCount(), 0);
}

}  // namespace
