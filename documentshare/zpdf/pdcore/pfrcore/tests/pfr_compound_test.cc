/*
 * Checks the handling of several font resources laid end to end in one buffer: finding them,
 * writing them back, and passing characters through a stream of extracts. Read collects the
 * resources in order, and the later calls walk that list. An extract stream can be merged only
 * into a list that matches it in order.
 */
#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_compound.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

using pfr_test::Bytes;
using pfr_test::Cat;
using pfr_test::Contents;

// Pfr0V2 whose directory gives the logical font one byte more than it has.
Bytes DamagedLogicalFont() {
  Bytes b = pfr_test::Pfr0V2();
  b[46] = 0x14;
  return b;
}

// A buffer without a header is not an error, just an empty list, while nine bytes are too few to
// search. When a later resource is damaged, the error is returned but the resources read before it
// stay in the list.
TEST(PfrCompoundTest, FindsEveryResourceInTheRun) {
  const Bytes one = pfr_test::Pfr0V2();
  struct Case {
    const char* name;
    Bytes bytes;
    int result;
    uint16_t count;
  } cases[] = {
      {"two back to back", Cat({one, pfr_test::Pfr1()}), kPfrOk, 2},
      {"behind five other bytes", Cat({{1, 2, 3, 4, 5}, one}), kPfrOk, 1},
      {"twelve bytes without a header", Bytes(12, 'P'), kPfrOk, 0},
      {"nine bytes", Bytes(9, 0), kPfrNoExtraItems, 0},
      {"second resource damaged", Cat({one, DamagedLogicalFont()}), kPfrBadLogicalFont, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCompoundPfr compound;
    EXPECT_EQ(compound.Read(c.bytes.data(), c.bytes.size()), c.result);
    EXPECT_EQ(compound.GetCount(), c.count);
    EXPECT_EQ(compound.GetPfrList().size(), c.count);
  }
}

TEST(PfrCompoundTest, SeekToHeaderMovesToTheHeader) {
  const Bytes b = Cat({{9, 9, 9}, pfr_test::Pfr0V2()});
  const uint8_t* p = b.data();
  EXPECT_EQ(CCompoundPfr::SeekToHeader(p, b.size()), kPfrOk);
  EXPECT_EQ(p, b.data() + 3);
  // The first call moved p, so it has to be reset before the next search.
  p = b.data();
  // Three other bytes plus seven of the resource are too few for a header to be found.
  EXPECT_EQ(CCompoundPfr::SeekToHeader(p, 10), 1);
}

TEST(PfrCompoundTest, WritesEveryResourceInOrder) {
  const Bytes run = Cat({pfr_test::Pfr0V2(), pfr_test::Pfr1()});
  CCompoundPfr compound;
  ASSERT_EQ(compound.Read(run.data(), run.size()), kPfrOk);
  CEnhanceBuf out(1024, 1024);
  uint32_t size = 0;
  ASSERT_EQ(compound.Write(out, nullptr, 0, size), kPfrOk);
  EXPECT_EQ(size, run.size());
  EXPECT_EQ(Contents(out), run);
}

// The stream is extract, separator, extract, separator, so a separator follows the last extract
// too. The merged length leaves out both 5-byte separators, hence size - 10.
TEST(PfrCompoundTest, ExtractsAndMergesWithSeparators) {
  const Bytes run = Cat({pfr_test::Pfr0V2(), pfr_test::Pfr1()});
  CCompoundPfr compound;
  ASSERT_EQ(compound.Read(run.data(), run.size()), kPfrOk);
  CEnhanceBuf out(1024, 1024);
  uint32_t size = 0;
  ASSERT_EQ(compound.ExtractChars(out, nullptr, size), kPfrOk);
  const Bytes stream = Contents(out);
  EXPECT_EQ(size, stream.size());
  // The first extract of Pfr0V2 is 27 bytes.
  ASSERT_GT(stream.size(), 32u);
  EXPECT_EQ(Bytes(stream.begin() + 27, stream.begin() + 32), (Bytes{'$', 'P', 'F', 'R', '$'}));
  EXPECT_EQ(Bytes(stream.end() - 5, stream.end()), (Bytes{'$', 'P', 'F', 'R', '$'}));

  uint32_t merged = 0;
  EXPECT_EQ(compound.MergeExtractData(stream.data(), stream.size(), merged), kPfrOk);
  EXPECT_EQ(merged, size - 10);

  Bytes bad = stream;
  // Byte 31 is the last one of the first separator, which spans 27 to 31. Cutting the stream at 29
  // instead leaves two of its five bytes, with the same result code.
  bad[31] = '#';
  EXPECT_EQ(compound.MergeExtractData(bad.data(), bad.size(), merged), kPfrBadSeparator);
  EXPECT_EQ(compound.MergeExtractData(stream.data(), 29, merged), kPfrBadSeparator);
}

}  // namespace
