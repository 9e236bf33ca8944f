/*
 * Checks the byte layouts of QVX payloads and of index, data and cache-index records against hex
 * fixtures typed by hand, in both directions. RecordCases pairs each fixture with a writer and a
 * read-and-rewrite step, and one test runs them all. Other tests damage lengths and sizes to fix
 * what a reader refuses and where it leaves the archive, or follow the ownership of attached bytes
 * through assignment and destruction. The last test reads the same blocks from memory and from a
 * file through ReadAll and demands equal results, also for blocks altered by a repeatable
 * pseudo-random sequence.
 */
#include "documentshare/dvsrc/pd_qvx_base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "documentshare/qvx2_player/doc_share/tests/doc_share_test_util.h"

namespace {

using docsharetest::Bytes;
using docsharetest::FileArchive;
using docsharetest::Hex;
using docsharetest::ReadArchive;
using docsharetest::Written;

// A holder that owns its bytes frees them itself, so they have to come from PDAllocMem and not
// from a static array or a vector.
unsigned char* Alloc(const Bytes& b) {
  auto* p = static_cast<unsigned char*>(PDAllocMem(b.size()));
  std::memcpy(p, b.data(), b.size());
  return p;
}

// Hand-written from the record layouts.
const char kEmptyPayload[] =
    "23000000 | 00 | 00000000 | 00 | 00 | FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF | 00000000";
// The size word counts itself: 4 + 1 event type + 4 text length + 2 text + 1 type + 1 flag + 20
// for five numbers + 4 data length + 3 data = 40, or 0x28. Without text and data it is 35, or
// 0x23, as in the empty payload.
const char kFullPayload[] =
    "28000000 | 12 | 02000000 6162 | 02 | 30 | 04030201 11000000 22000000 33000000 44000000 |"
    " 03000000 070809";
// The frame header takes 14 bytes (size, reserved word, two-byte kind, time), so with a 35-byte
// payload joined to it the size is 49, or 0x31.
const char kIndexOfEmptyPayload[] = "31000000 | FFFFFFFF | 0800 | E8030000 | ";
// Unlike the size words of payloads and index frames, this length counts only the three data bytes
// and not the 10 header bytes.
const char kDataRecord[] = "03000000 | FFFFFFFF | 8000 | AABBCC";
const char kCacheIndexRecord[] = "10000000 | 00100000 | 07000000 | 00000100";

// Sets the values that kFullPayload spells out. The last argument 0 of Attach means borrowed, so
// the array is static to outlive every payload filled here.
void FillFull(CQVXPayLoad& p) {
  p.m_nEventType = 0x12;
  p.m_strToc = "ab";
  p.m_nType = 2;
  p.m_nFlag = 0x30;
  p.m_nDocID = 0x01020304;
  p.m_nPageID = 0x11;
  p.m_nObjID = 0x22;
  p.m_nParam1 = 0x33;
  p.m_nParam2 = 0x44;
  static unsigned char data[] = {7, 8, 9};
  p.m_oData.Attach(data, 3, 0);
}

// One format under test. Comparing both the writer and the reader with a fixture catches a mistake
// that the two share, which a plain round trip would miss.
struct RecordCase {
  const char* name;
  Bytes fixture;
  std::function<Bytes()> write;
  // Reads the fixture and writes what it read.
  std::function<Bytes(CPDArchive&)> readAndWrite;
};

std::vector<RecordCase> RecordCases() {
  std::vector<RecordCase> cases;
  cases.push_back({"empty payload", Hex(kEmptyPayload),
                   [] {
                     CQVXPayLoad p;
                     return Written([&](CPDArchive& ar) { p.SerializeTo(ar); });
                   },
                   [](CPDArchive& ar) {
                     CQVXPayLoad p;
                     // The caller passes the size it expects, and the payload's own size word has
                     // to agree with it.
                     EXPECT_TRUE(p.SerializeFrom(ar, 35));
                     EXPECT_EQ(p.m_oData.GetMem(), nullptr);
                     return Written([&](CPDArchive& out) { p.SerializeTo(out); });
                   }});
  cases.push_back({"payload with text and bytes", Hex(kFullPayload),
                   [] {
                     CQVXPayLoad p;
                     FillFull(p);
                     return Written([&](CPDArchive& ar) { p.SerializeTo(ar); });
                   },
                   [](CPDArchive& ar) {
                     CQVXPayLoad p;
                     EXPECT_TRUE(p.SerializeFrom(ar, 40));
                     EXPECT_EQ(p.m_nEventType, 0x12);
                     EXPECT_STREQ(p.m_strToc.c_str(), "ab");
                     EXPECT_EQ(p.m_nType, 2);
                     EXPECT_EQ(p.m_nFlag, 0x30);
                     EXPECT_EQ(p.m_nDocID, 0x01020304u);
                     EXPECT_EQ(p.m_nPageID, 0x11u);
                     EXPECT_EQ(p.m_nObjID, 0x22u);
                     EXPECT_EQ(p.m_nParam1, 0x33u);
                     EXPECT_EQ(p.m_nParam2, 0x44u);
                     // Everything before the data length word: 4 + 1 + 4 + 2 + 1 + 1 + 20 = 33,
                     // the two text bytes included.
                     EXPECT_EQ(p.GetHdrSize(), 33u);
                     return Written([&](CPDArchive& out) { p.SerializeTo(out); });
                   }});
  cases.push_back({"index record of the empty payload", Hex(std::string(kIndexOfEmptyPayload) + kEmptyPayload),
                   [] {
                     CQVXIndexRecord r;
                     // Only the time is set, so the fixture also fixes the defaults: reserved
                     // 0xFFFFFFFF, kind 8 and an empty payload.
                     r.m_nTime = 1000;
                     return Written([&](CPDArchive& ar) { EXPECT_TRUE(r.SerializeTo(ar)); });
                   },
                   [](CPDArchive& ar) {
                     CQVXIndexRecord r;
                     EXPECT_TRUE(r.SerializeFrom(ar));
                     EXPECT_EQ(r.m_nSize, 49u);
                     EXPECT_EQ(r.m_nTime, 1000u);
                     EXPECT_EQ(r.m_oPayLoad.m_nSize, 35u);
                     return Written([&](CPDArchive& out) { r.SerializeTo(out); });
                   }});
  cases.push_back({"data record of 3 bytes", Hex(kDataRecord),
                   [] {
                     CQVXDataRecord r;
                     static unsigned char data[] = {0xAA, 0xBB, 0xCC};
                     r.m_oData.Attach(data, 3, 0);
                     return Written([&](CPDArchive& ar) { r.SerializeTo(ar); });
                   },
                   [](CPDArchive& ar) {
                     CQVXDataRecord r;
                     EXPECT_TRUE(r.SerializeFrom(ar));
                     EXPECT_EQ(r.m_nDataLen, 3u);
                     // The array in the write step is borrowed, but bytes that were read belong to
                     // the record.
                     EXPECT_TRUE(r.m_oData.IsOwner());
                     return Written([&](CPDArchive& out) { r.SerializeTo(out); });
                   }});
  cases.push_back({"cache-index record written with size 7", Hex(kCacheIndexRecord),
                   [] {
                     CQVXCacheIndexRecord r;
                     // The fixture holds 16 although 7 is set here: the writer puts the true size,
                     // not the member's value.
                     r.m_nSize = 7;
                     r.m_nOffset = 0x1000;
                     r.m_nCacheID = 7;
                     r.m_nDocID = 0x10000;
                     return Written([&](CPDArchive& ar) { r.SerializeTo(ar); });
                   },
                   [](CPDArchive& ar) {
                     CQVXCacheIndexRecord r;
                     EXPECT_TRUE(r.SerializeFrom(ar));
                     EXPECT_EQ(r.m_nOffset, 0x1000u);
                     EXPECT_EQ(r.m_nCacheID, 7u);
                     EXPECT_EQ(r.m_nDocID, 0x10000u);
                     return Written([&](CPDArchive& out) { r.SerializeTo(out); });
                   }});
  return cases;
}

TEST(RecordFormats, WritersProduceTheHandWrittenBytesAndReadersGiveThemBack) {
  for (const RecordCase& c : RecordCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.write(), c.fixture);
    ReadArchive in(c.fixture);
    EXPECT_EQ(c.readAndWrite(in.ar), c.fixture);
    // A reader has to consume exactly its record, or the next one in a block would be read out of
    // step.
    EXPECT_EQ(in.ar.Tell(), static_cast<long>(c.fixture.size()));
  }
  EXPECT_EQ(Hex(kEmptyPayload).size(), 35u);
  EXPECT_EQ(Hex(std::string(kIndexOfEmptyPayload) + kEmptyPayload).size(), 49u);
  EXPECT_EQ(Hex(kDataRecord).size(), 13u);
}

TEST(RecordFormats, TextEndsAtItsFirstZeroButConsumesItsLength) {
  // Length 3 covers 61 00 62. The text ends at the zero, but the position moves 4 + 3 = 7 bytes,
  // up to the 7A behind it.
  ReadArchive in(Hex("03000000 610062 | 7A"));
  CTocString s;
  ASSERT_TRUE(s.Read(in.ar));
  EXPECT_STREQ(s.c_str(), "a");
  EXPECT_EQ(in.ar.Tell(), 7);
}

// A length has to be compared with the bytes left before memory is requested: 0x7FFFFFFF taken at
// its word would ask for 2 GB. Negative lengths such as 0xFFFFFFFF, or -1, are refused too.
TEST(RecordFormats, DamagedLengthsAreRefusedBeforeAnythingIsAllocated) {
  struct Case {
    const char* name;
    const char* hex;
    std::function<bool(CPDArchive&)> read;
  };
  const auto toc = [](CPDArchive& ar) {
    CTocString s;
    return s.Read(ar);
  };
  const auto holder = [](CPDArchive& ar) {
    CQvxMemPtrT<CMemTrait> h;
    const bool ok = h.SerializeFrom(ar);
    EXPECT_EQ(h.GetMem(), nullptr);
    return ok;
  };
  const auto data = [](CPDArchive& ar) {
    CQVXDataRecord r;
    const bool ok = r.SerializeFrom(ar);
    EXPECT_EQ(r.m_oData.GetMem(), nullptr);
    return ok;
  };
  const Case cases[] = {
      {"text longer than the bytes", "05000000 6162", toc},
      {"negative text length", "FFFFFFFF 6162", toc},
      {"text length word cut", "0500", toc},
      {"holder longer than the bytes", "04000000 010203", holder},
      {"negative holder length", "FEFFFFFF", holder},
      {"huge holder length", "FFFFFF7F 01", holder},
      {"data record longer than the bytes", "05000000 FFFFFFFF 8000 0102", data},
      {"data record header cut", "05000000 FFFF", data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter carries over from case to case, so it starts again here; one allocation while
    // reading fails the case.
    PDAllocMemResetStats();
    ReadArchive in(Hex(c.hex));
    EXPECT_FALSE(c.read(in.ar));
    EXPECT_EQ(PDAllocMemGetStats().calls, 0u);
  }
}

// Index block: one record whose payload size word is S - 15, then a good
// one. The first fails, and the second is read in step.
TEST(RecordFormats, AWrongPayloadSizeFailsAndTheFrameMovesToTheNextRecord) {
  Bytes bad = Hex(std::string(kIndexOfEmptyPayload) + kEmptyPayload);
  bad[14] = 34;  // 49 - 15
  Bytes block = bad;
  const Bytes good = Hex(std::string(kIndexOfEmptyPayload) + kEmptyPayload);
  block.insert(block.end(), good.begin(), good.end());
  ReadArchive in(block);
  CQVXIndexRecord r;
  EXPECT_FALSE(r.SerializeFrom(in.ar));
  // The frame's own size of 49 decides where the next read starts, not the payload's wrong 34.
  EXPECT_EQ(in.ar.Tell(), 49);
  EXPECT_TRUE(r.SerializeFrom(in.ar));
  EXPECT_EQ(in.ar.Tell(), 98);
}

TEST(RecordFormats, IndexFramesThatCannotHoldAPayloadAreRefusedAndStillAdvance) {
  struct Case {
    const char* name;
    const char* hex;
    long pos;  // where the next read starts
  };
  // A size below 14 moves past the 14-byte header only, so size 0 cannot hold a walk in place. A
  // size past the block moves to the block's end, 18 here, and a cut header ends at its last byte,
  // 4 + 4 + 1 = 9.
  const Case cases[] = {
      {"size 0", "00000000 FFFFFFFF 0800 00000000 23000000", 14},
      {"size 13", "0D000000 FFFFFFFF 0800 00000000 23000000", 14},
      {"size past the block", "FFFF0000 FFFFFFFF 0800 00000000 23000000", 18},
      {"header cut", "31000000 FFFFFFFF 08", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadArchive in(Hex(c.hex));
    CQVXIndexRecord r;
    EXPECT_FALSE(r.SerializeFrom(in.ar));
    EXPECT_EQ(in.ar.Tell(), c.pos);
    EXPECT_EQ(r.m_oPayLoad.m_oData.GetMem(), nullptr);
  }
}

TEST(RecordFormats, PayloadBytesAreNotReadPastThePayloadsOwnSize) {
  // The payload says 35 bytes but its data length says 4: the data would
  // run into the next record.
  Bytes b = Hex(kEmptyPayload);
  // The low byte of the data length word, at 4 + 1 + 4 + 1 + 1 + 20 = 31.
  b[31] = 4;
  // The archive really holds four more bytes, so the refusal has to come from the payload's size
  // and not from the archive's end.
  const Bytes more = Hex("01020304");
  b.insert(b.end(), more.begin(), more.end());
  ReadArchive in(b);
  CQVXPayLoad p;
  EXPECT_FALSE(p.SerializeFrom(in.ar, 35));
  EXPECT_EQ(p.m_oData.GetMem(), nullptr);
}

TEST(RecordFormats, ExtraBytesInAPayloadAreSkipped) {
  Bytes b = Hex(kEmptyPayload);
  b[0] = 37;
  b.push_back(0xEE);
  b.push_back(0xEE);
  ReadArchive in(b);
  CQVXPayLoad p;
  EXPECT_TRUE(p.SerializeFrom(in.ar, 37));
  EXPECT_EQ(in.ar.Tell(), 37);
}

// The size word is given back when it differs from the caller's number, so the position is 0 and
// not 4.
TEST(RecordFormats, ASizeMismatchPutsThePositionBackOnTheSizeWord) {
  ReadArchive in(Hex(kEmptyPayload));
  CQVXPayLoad p;
  EXPECT_FALSE(p.SerializeFrom(in.ar, 36));
  EXPECT_EQ(in.ar.Tell(), 0);
}

// Leak and double-free checks under ASan.
TEST(RecordFormats, AssigningAnOwningPayloadMovesTheOwnership) {
  {
    CQVXPayLoad source;
    FillFull(source);
    // Replaces the borrowed array from FillFull with an owned block; the last argument 1 hands the
    // ownership over.
    source.m_oData.Attach(Alloc({1, 2, 3}), 3, 1);
    CQVXPayLoad target;
    target.m_oData.Attach(Alloc({9}), 1, 1);  // freed by the assignment
    target = source;
    EXPECT_TRUE(target.m_oData.IsOwner());
    EXPECT_FALSE(source.m_oData.IsOwner());
    // The pointer moves and the bytes are not copied, so if both sides stayed owners the block
    // would be freed twice at the end of the scope.
    EXPECT_EQ(target.m_oData.GetMem(), source.m_oData.GetMem());
    EXPECT_EQ(target.m_nDocID, 0x01020304u);
    EXPECT_STREQ(target.m_strToc.c_str(), "ab");
    // Self-assignment must neither free the block nor drop the ownership.
    target = target;
    EXPECT_TRUE(target.m_oData.IsOwner());
  }
  {
    CQvxMemPtrT<CMemTrait> borrowed(0);
    static unsigned char mine[] = {1};
    borrowed.Attach(mine, 1, 0);
    CQvxMemPtrT<CMemTrait> other;
    // A borrowed source has no ownership to give. A target that claimed it would try to free a
    // static array.
    other = borrowed;
    EXPECT_FALSE(other.IsOwner());
  }
}

TEST(RecordFormats, AReadPayloadFreesItsBytesWhenNobodyTakesThem) {
  ReadArchive in(Hex(kFullPayload));
  CQVXPayLoad p;
  ASSERT_TRUE(p.SerializeFrom(in.ar, 40));
  EXPECT_EQ(Bytes(p.m_oData.GetMem(), p.m_oData.GetMem() + 3), Bytes({7, 8, 9}));
}

// What a read left in an index record, and where it left the archive.
struct ReadState {
  bool ok;
  long pos;
  uint32_t size, reserved, time, payloadSize;
  uint16_t kind;
  std::string toc;
  unsigned char eventType, type, flag;
  uint32_t doc, page, object, param1, param2;
  Bytes data;
  bool operator==(const ReadState&) const = default;
};

// Walks the archive and notes the state after each read, failed reads included. One record object
// serves the whole walk, so values left over from an earlier record are compared as well.
std::vector<ReadState> ReadAll(CPDArchive& ar, long size) {
  std::vector<ReadState> out;
  CQVXIndexRecord r;
  // Each state takes its own copy of the data, because borrowed bytes need not stay valid past the
  // next read.
  r.m_oPayLoad.SetBorrowData(true);
  for (long pos = 0; pos < size && out.size() < 100;) {
    const bool ok = r.SerializeFrom(ar);
    const CQVXPayLoad& p = r.m_oPayLoad;
    CQvxMemPtrT<CMemTrait>& data = r.m_oPayLoad.m_oData;
    out.push_back({ok, ar.GetPosition(), r.m_nSize, r.m_nReserved, r.m_nTime, p.m_nSize, r.m_nKind,
                   p.m_strToc.c_str(), p.m_nEventType, p.m_nType, p.m_nFlag, p.m_nDocID, p.m_nPageID,
                   p.m_nObjID, p.m_nParam1, p.m_nParam2,
                   data.GetMem() != nullptr ? Bytes(data.GetMem(), data.GetMem() + data.GetSize()) : Bytes()});
    // A read that does not advance would repeat without end, so the walk stops after noting it.
    if (ar.GetPosition() <= pos) break;
    pos = ar.GetPosition();
  }
  return out;
}

// Whole records in memory are read from their bytes at once; any other
// archive (a file) reads them field by field. Both must read every block,
// sound or damaged, alike.
TEST(RecordFormats, RecordsInMemoryReadAsFromAFile) {
  // A failed ASSERT leaves only this lambda, so the remaining blocks are still compared.
  auto same = [&](const Bytes& block) {
    FileArchive file(block);
    ASSERT_TRUE(file.ar.IsOpen());
    ReadArchive memory(block);
    const long size = static_cast<long>(block.size());
    EXPECT_TRUE(ReadAll(memory.ar, size) == ReadAll(file.ar, size));
  };
  const std::string index = kIndexOfEmptyPayload;
  const Bytes seeds[] = {
      Hex(index + kEmptyPayload),
      Hex("3A000000 00000000 0800 10000000 | " + std::string(kFullPayload)),
      // A text with a zero byte, bytes after the PDU bytes, no PDU bytes.
      Hex("35000000 01000000 0800 20000000 | 27000000 12 03000000 610062 02 30 "
          "04030201 11000000 22000000 33000000 44000000 00000000 | 35000000 01000000 0800 20000000 | "
          "27000000 12 00000000 02 30 04030201 11000000 22000000 33000000 44000000 01000000 AB CDEF"),
      // A payload size word one off, a text longer than its payload.
      Hex(index + "24000000 00 00000000 00 00 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 00000000 | " + index +
          "23000000 00 05000000 00 00 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 00000000"),
  };
  for (const Bytes& seed : seeds) same(seed);
  uint32_t rng = 99;
  // A linear congruential generator with a fixed start, so the traced index is enough to repeat a
  // failure. The low 16 bits are dropped because they repeat after short cycles.
  auto next = [&] { return rng = rng * 1103515245u + 12345u, rng >> 16; };
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    // Two seeds in a row, so that damage to the first also tests where the second is picked up.
    Bytes block = seeds[next() % std::size(seeds)];
    const Bytes more = seeds[next() % std::size(seeds)];
    block.insert(block.end(), more.begin(), more.end());
    // One to four changes, since n starts at 0 to 3 and the loop runs for 0 as well.
    for (int n = next() % 4; n >= 0; --n) {
      const size_t at = next() % block.size();
      // Either a random byte or a step of -1, 0 or +1, which turns a size into a near miss. The
      // cast wraps 0 - 1 to 255.
      block[at] = static_cast<unsigned char>(next() % 2 ? next() : block[at] + (next() % 3) - 1);
    }
    // About one block in four is cut, sometimes to nothing.
    if (next() % 4 == 0) block.resize(next() % block.size());
    same(block);
  }
}

}  // namespace
