/*
 * Checks how records are framed, read and written back by CPDIDObject and CPDObjectHeader.
 * PDTestRecord stands in for a real class: body and sizeCode steer what is written, and readCount
 * how much of a body is taken. Write produces a record and RoundTrip reads one and writes it
 * again, so many tests compare whole byte strings. The tests pin the current and early header
 * layouts, the return of bytes a reader did not understand, and the archive position after success
 * or failure, since the next record is read from there. Object ID packing and pd_equal_mem are
 * checked at the end.
 */
#include "documentshare/zpdf/pdcore/model/pd_object.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_record.h"
#include "documentshare/zpdf/pdcore/tests/pd_trace_capture.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Contents(CPDMemArchive& ar) {
  return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

// Counting bytes make a lost or shifted byte visible in a comparison. Values wrap after 0xFF.
Bytes Seq(size_t n, unsigned char first = 0x40) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(first + i);
  return b;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class PDObjectTest : public ::testing::Test {
 protected:
  // Writes a record of the given shape with our own writer.
  Bytes Write(unsigned short type, unsigned long id, const Bytes& body, unsigned char mode,
              unsigned char sizeCode = 1) {
    // The record is tied to the fixture's document, without which nothing would be written.
    PDTestRecord r(&doc_);
    r.SetObjectType(type);
    r.SetObjectID(id);
    r.body = body;
    r.sizeCode = sizeCode;
    CPDMemArchive ar;
    EXPECT_TRUE(r.SerializeToArchive(ar, mode));
    return Contents(ar);
  }

  // Reads one record of bytes into obj and writes it again.
  Bytes RoundTrip(CPDIDObject& obj, const Bytes& bytes, unsigned char mode) {
    CPDMemArchive in(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    EXPECT_TRUE(obj.SerializeFromArchive(in, mode, nullptr));
    // The whole record must be consumed even when obj understands just part of it.
    EXPECT_EQ(in.Tell(), static_cast<long>(bytes.size()));
    CPDMemArchive out;
    EXPECT_TRUE(obj.SerializeToArchive(out, mode));
    return Contents(out);
  }

  CPDDocument doc_;
};

// The layout is header size, flags, type, object size, ID. The object size counts the header: 5 +
// 40 = 45 = 0x2D.
TEST_F(PDObjectTest, CurrentHeaderLayout) {
  const Bytes rec = Write(5, 3, Bytes(40, 0), PDSER_CURRENT);
  ASSERT_EQ(rec.size(), 45u);
  EXPECT_EQ(Bytes(rec.begin(), rec.begin() + 5), (Bytes{0x05, 0x00, 0x05, 0x2D, 0x03}));

  const Bytes wide = Write(5, 0x12345, Bytes(40, 0), PDSER_CURRENT);
  // The ID 0x12345 takes three bytes, low byte first, which makes the header 7 bytes long. Bits 2
  // and 3 of the flags hold the ID's width less one, here 2, hence 0x08.
  EXPECT_EQ(wide[0], 7);
  EXPECT_EQ(wide[1], 0x08);
  EXPECT_EQ(Bytes(wide.begin() + 4, wide.begin() + 7), (Bytes{0x45, 0x23, 0x01}));

  // Type 300 needs two bytes, marked by 0x10 in the flags, and the two-byte size adds 0x01. The
  // length is 1 + 1 + 2 + 2 + 1 = 7.
  const Bytes t300 = Write(300, 3, {}, PDSER_CURRENT, 2);
  EXPECT_EQ(t300, (Bytes{7, 0x11, 0x2C, 0x01, 7, 0, 3}));

  // Size code 3 gives a three-byte size (flag 2) and the ID needs four bytes (flag 0x0C), together
  // 0x0E.
  const Bytes sized3 = Write(5, 0x01000000, {}, PDSER_CURRENT, 3);
  EXPECT_EQ(sized3, (Bytes{10, 0x0E, 5, 10, 0, 0, 0, 0, 0, 1}));
}

// The early form has no header size byte, so its shortest header is 4 bytes. Its type field is one
// byte, and a type that does not fit, such as 300, is stored as 0.
TEST_F(PDObjectTest, EarlyHeaderLayout) {
  const Bytes rec = Write(5, 3, Bytes(40, 0), PDSER_EARLY);
  ASSERT_EQ(rec.size(), 44u);
  EXPECT_EQ(Bytes(rec.begin(), rec.begin() + 4), (Bytes{0x05, 0x00, 0x2C, 0x03}));
  const Bytes t300 = Write(300, 3, {}, PDSER_EARLY);
  EXPECT_EQ(t300, (Bytes{0, 0, 4, 3}));
}

// Version 13 still gives the early form and 14 the current one, which is a byte longer for the
// same record.
TEST_F(PDObjectTest, ModeOneFollowsTheDocumentVersion) {
  doc_.SetVersion(13);
  EXPECT_EQ(Write(5, 3, {}, PDSER_BY_DOCUMENT), (Bytes{5, 0, 4, 3}));
  doc_.SetVersion(14);
  EXPECT_EQ(Write(5, 3, {}, PDSER_BY_DOCUMENT), (Bytes{5, 0, 5, 5, 3}));
  EXPECT_EQ(Write(5, 3, {}, PDSER_PAGE_HEADER_IN_PLACE), (Bytes{5, 0, 5, 5, 3}));
}

TEST_F(PDObjectTest, ReadsFieldsOfBothForms) {
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(mode);
    const Bytes rec = Write(300, 0x123456, Seq(20), mode, 2);
    PDTestRecord r(&doc_);
    CPDMemArchive in(const_cast<unsigned char*>(rec.data()), rec.size(), 0);
    ASSERT_TRUE(r.SerializeFromArchive(in, mode, nullptr));
    // The early form cannot carry type 300, so the type is lost while ID, size and body survive.
    EXPECT_EQ(r.GetObjectType(), mode == PDSER_EARLY ? 0 : 300);
    EXPECT_EQ(r.GetObjectID(), 0x123456u);
    EXPECT_EQ(r.GetObjectSize(), rec.size());
    EXPECT_EQ(r.body, Seq(20));
    // The value -1 means that no unread bytes were kept for this record.
    EXPECT_EQ(r.GetUnrecogDataIndex(), -1);
  }
}

// Records that carry more than this version reads are written back as
// they came.
TEST_F(PDObjectTest, ExtraHeaderBytesAreWrittenBack) {
  // Header size 9, fields 7 (3-byte id), two extra bytes E1 E2, body of 4.
  const Bytes rec = {9, 0x08, 5, 13, 0x45, 0x23, 0x01, 0xE1, 0xE2, 1, 2, 3, 4};
  // The extra count is the header size less the fields, 9 - 7 = 2. The body must start behind the
  // extras, at offset 9, or E1 and E2 would be taken for body bytes.
  PDTestRecord r(&doc_);
  EXPECT_EQ(RoundTrip(r, rec, PDSER_CURRENT), rec);
  EXPECT_EQ(r.body, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(r.GetObjectHeader().GetExtraHeaderByteCount(), 2);
  // Written a second time, still the same.
  CPDMemArchive again;
  // Writing must not use up the extras that were kept.
  ASSERT_TRUE(r.SerializeToArchive(again, PDSER_CURRENT));
  EXPECT_EQ(Contents(again), rec);
}

TEST_F(PDObjectTest, UnreadTailIsWrittenBackInBothForms) {
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(mode);
    const Bytes rec = Write(7, 3, Seq(10), mode);  // a newer writer's 10-byte body
    PDTestRecord older(&doc_);
    // The 6 bytes left over are kept with the object and go out again behind the 4 it knows.
    older.readCount = 4;  // knows only the first 4 bytes
    EXPECT_EQ(RoundTrip(older, rec, mode), rec);
    EXPECT_EQ(older.body, Seq(4));
    EXPECT_NE(older.GetUnrecogDataIndex(), -1);
  }
}

TEST_F(PDObjectTest, UnknownRecordsAreWrittenBackInBothForms) {
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(mode);
    const Bytes rec = Write(200, 0x4567, Seq(30), mode);
    CPDUnknownObject unknown(&doc_);
    // Before it has read anything an unknown object reports 254; afterwards it has the type from
    // the record, which is needed to write the same header again.
    EXPECT_EQ(unknown.GetObjectType(), 254);
    EXPECT_EQ(RoundTrip(unknown, rec, mode), rec);
    EXPECT_EQ(unknown.GetObjectType(), 200);
    EXPECT_TRUE(unknown.IsUnknownObject());
  }
  // Unknown with non-minimal widths (4-byte size, 4-byte id) and extra
  // header bytes: the widths it came with are kept.
  const Bytes odd = {13, 0x0F, 200, 16, 0, 0, 0, 1, 0, 0, 0, 0xAB, 0xCD, 0x77, 0x88, 0x99};
  // The fields take 1 + 1 + 1 + 4 + 4 = 11 bytes of a 13-byte header, so AB and CD are extras and
  // the last three bytes are the body: 13 + 3 = 16, the stored size. Choosing the narrowest widths
  // on writing would change the record.
  CPDUnknownObject unknown(&doc_);
  EXPECT_EQ(RoundTrip(unknown, odd, PDSER_CURRENT), odd);
  const Bytes oddEarly = {200, 0x0F, 11, 0, 0, 0, 1, 0, 0, 0, 0x42};
  CPDUnknownObject early(&doc_);
  EXPECT_EQ(RoundTrip(early, oddEarly, PDSER_EARLY), oddEarly);
}

// An over-read fails and leaves the archive at the record's end, so the
// next record of a sequence still reads.
TEST_F(PDObjectTest, OverReadFailsAtTheRecordsEnd) {
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(mode);
    const Bytes first = Write(5, 1, Seq(6), mode);
    const Bytes second = Write(6, 2, Seq(3, 0x10), mode);
    const Bytes seq = Cat(first, second);
    // Both records lie in one archive, so the bytes greedy asks for beyond its own record do exist
    // and have to be withheld.
    CPDMemArchive in(const_cast<unsigned char*>(seq.data()), seq.size(), 0);
    PDTestRecord greedy(&doc_);
    greedy.readCount = 8;  // 2 bytes past its budget
    EXPECT_FALSE(greedy.SerializeFromArchive(in, mode, nullptr));
    EXPECT_EQ(in.Tell(), static_cast<long>(first.size()));
    EXPECT_FALSE(in.HasReadError());  // contained in the failed record
    PDTestRecord next(&doc_);
    ASSERT_TRUE(next.SerializeFromArchive(in, mode, nullptr));
    EXPECT_EQ(next.GetObjectID(), 2u);
    EXPECT_EQ(next.body, Seq(3, 0x10));
  }
}

// Stops halfway through its body and then reports failure, so the archive stands inside the record
// until the caller moves it to the end.
class FailingRecord : public PDTestRecord {
 public:
  using PDTestRecord::PDTestRecord;
  using PDTestRecord::Do_Read;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override {
    PDTestRecord::Do_Read(ar, doc, budget / 2, page);
    return false;
  }
};

// The same framing over a file archive (its reads go through the file).
TEST_F(PDObjectTest, RecordsReadFromAFile) {
  // A writable array is needed because mkstemp replaces the X's in place.
  char path[] = "/tmp/pdcorerecXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The descriptor is not needed, since OpenFile opens the file by its path.
  close(fd);
  const std::wstring wpath(path, path + std::strlen(path));
  const Bytes first = Write(5, 1, Seq(6), PDSER_CURRENT);
  const Bytes tail = Write(7, 2, Seq(9), PDSER_CURRENT);
  {
    CPDFileArchive f;
    ASSERT_TRUE(f.OpenFile(wpath.c_str(), 2, 3));
    f.Write(first.data(), first.size());
    f.Write(tail.data(), tail.size());
  }
  CPDFileArchive f;
  ASSERT_TRUE(f.OpenFile(wpath.c_str(), 3, 1));
  PDTestRecord greedy(&doc_);
  // One byte more than the body holds. The file goes on with the second record, so only the
  // record's own end can make this read fail.
  greedy.readCount = 7;
  EXPECT_FALSE(greedy.SerializeFromArchive(f, PDSER_CURRENT, nullptr));
  EXPECT_EQ(f.Tell(), static_cast<long>(first.size()));
  PDTestRecord partial(&doc_);
  // Leaves 6 of the 9 bytes unread; they have to be fetched from the file and kept for the write
  // below.
  partial.readCount = 3;
  ASSERT_TRUE(partial.SerializeFromArchive(f, PDSER_CURRENT, nullptr));
  EXPECT_EQ(f.Tell(), static_cast<long>(first.size() + tail.size()));
  CPDMemArchive out;
  ASSERT_TRUE(partial.SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(Contents(out), tail);
  unlink(path);
}

TEST_F(PDObjectTest, FailedBodyReaderLeavesTheArchiveAtTheRecordsEnd) {
  // The byte behind the record keeps the record's end apart from the archive's end.
  const Bytes rec = Cat(Write(5, 1, Seq(8), PDSER_CURRENT), {0xEE});
  CPDMemArchive in(const_cast<unsigned char*>(rec.data()), rec.size(), 0);
  FailingRecord r(&doc_);
  EXPECT_FALSE(r.SerializeFromArchive(in, PDSER_CURRENT, nullptr));
  EXPECT_EQ(in.Tell(), static_cast<long>(rec.size() - 1));
}

// Headers that cannot describe the bytes there are refused.
TEST_F(PDObjectTest, BadHeadersAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
    unsigned char mode;
    long posAfter;
  };
  // A size that runs past the archive leaves it at the archive's end. A size or header size that
  // contradicts the fields leaves it behind those fields. A field that is cut short leaves it in
  // front of that field: with flags 0x0C the ID needs four bytes but one is there, so the position
  // stays 4.
  const std::vector<Case> cases = {
      {"size beyond the bytes there", {5, 0, 5, 50, 3, 1, 2}, PDSER_CURRENT, 7},
      {"size smaller than its header", {5, 0, 5, 4, 3, 1, 2}, PDSER_CURRENT, 5},
      {"header size below its fields", {3, 0, 5, 7, 3, 1, 2}, PDSER_CURRENT, 5},
      {"header size beyond the record", {9, 0, 5, 7, 3, 1, 2}, PDSER_CURRENT, 5},
      {"truncated header", {5, 0x0C, 5, 9, 3}, PDSER_CURRENT, 4},
      {"empty", {}, PDSER_CURRENT, 0},
      {"early size beyond the bytes there", {5, 0, 200, 3, 1}, PDSER_EARLY, 5},
      {"early size below its header", {5, 0, 2, 3, 1}, PDSER_EARLY, 4},
      {"early truncated header", {5, 0x03, 9, 0}, PDSER_EARLY, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDMemArchive in(const_cast<unsigned char*>(c.bytes.data()), c.bytes.size(), 0);
    PDTestRecord r(&doc_);
    EXPECT_FALSE(r.SerializeFromArchive(in, c.mode, nullptr));
    EXPECT_EQ(in.Tell(), c.posAfter);
  }
}

#ifdef PDCORE_FAKE_APP_DIR
// Each refusal is logged with its own text, at warning level under "PD".
TEST_F(PDObjectTest, RefusalsAreLoggedWithTheirTexts) {
  PDTraceCapture traces(PDCORE_FAKE_APP_DIR);
  ASSERT_TRUE(traces.Bound());
  // Each comparison expects just what was logged since the previous one, so the messages have to
  // be taken after each read.
  auto take = [&] { return traces.Take(); };
  const std::string kHeader =
      "4|PD|Object Size error or read object header error,must cancel the follow operation\n";
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(mode == PDSER_CURRENT ? "current form" : "early form");
    const Bytes rec = Write(5, 1, Seq(6), mode);
    {
      CPDMemArchive in(const_cast<unsigned char*>(rec.data()), rec.size(), 0);
      PDTestRecord greedy(&doc_);
      greedy.readCount = 8;
      EXPECT_FALSE(greedy.SerializeFromArchive(in, mode, nullptr));
      EXPECT_EQ(take(), "4|PD|Read data error,RealReadSize > nCanRead\n");
    }
    if (mode == PDSER_CURRENT) {  // the early form has a body reader of its own
      CPDMemArchive in(const_cast<unsigned char*>(rec.data()), rec.size(), 0);
      FailingRecord failing(&doc_);
      EXPECT_FALSE(failing.SerializeFromArchive(in, mode, nullptr));
      EXPECT_EQ(take(), "4|PD|Object Do Read error\n");
    }
    // A record missing its last byte claims more than is there, and an empty archive has no
    // header; both give the header message.
    for (const Bytes& bad : {Bytes(rec.begin(), rec.end() - 1), Bytes{}}) {
      CPDMemArchive in(const_cast<unsigned char*>(bad.data()), bad.size(), 0);
      PDTestRecord r(&doc_);
      EXPECT_FALSE(r.SerializeFromArchive(in, mode, nullptr));
      EXPECT_EQ(take(), kHeader);
    }
    // A record that reads as it should logs nothing.
    CPDMemArchive in(const_cast<unsigned char*>(rec.data()), rec.size(), 0);
    PDTestRecord good(&doc_);
    EXPECT_TRUE(good.SerializeFromArchive(in, mode, nullptr));
    EXPECT_EQ(take(), "");
  }
}
#endif

TEST_F(PDObjectTest, NestedRecordCannotPassItsParentsEnd) {
  // Outer body: an inner record claiming 8 bytes of which the outer holds 6.
  const Bytes inner = Write(6, 2, Seq(3), PDSER_CURRENT);  // 8 bytes
  // The size at index 3 starts as 0 and is filled in once the length is known: 5 + 6 = 11.
  Bytes outer = {5, 0, 5, 0, 1};
  outer.insert(outer.end(), inner.begin(), inner.begin() + 6);
  outer[3] = static_cast<unsigned char>(outer.size());
  // All 8 bytes the inner record claims are physically present, so the parent's end is the one
  // thing that can stop it.
  const Bytes seq = Cat(outer, inner);  // the rest of the inner bytes follow

  class Outer : public CPDIDObject {
   public:
    using CPDIDObject::CPDIDObject;
    using CPDIDObject::Do_Read;
    // Starts as true so that the check for false also proves that Do_Read ran.
    bool innerOk = true;
    bool Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) override {
      PDTestRecord in(GetPDDocument());
      innerOk = in.SerializeFromArchive(ar, PDSER_CURRENT, nullptr);
      // The parent succeeds although its inner record failed, so its own framing must still end at
      // offset 11.
      return true;
    }
  } o(&doc_);
  CPDMemArchive in(const_cast<unsigned char*>(seq.data()), seq.size(), 0);
  EXPECT_TRUE(o.SerializeFromArchive(in, PDSER_CURRENT, nullptr));
  EXPECT_FALSE(o.innerOk);
  EXPECT_EQ(in.Tell(), static_cast<long>(outer.size()));
}

TEST_F(PDObjectTest, WithoutADocumentNothingIsReadOrWritten) {
  PDTestRecord r;
  CPDMemArchive ar;
  EXPECT_FALSE(r.SerializeToArchive(ar, PDSER_CURRENT));
  EXPECT_EQ(ar.GetArchiveSize(), 0);
  // A valid record with type 5, size 5 and ID 3, so the missing document is the one reason to
  // refuse it.
  unsigned char bytes[] = {5, 0, 5, 5, 3};
  CPDMemArchive in(bytes, 5, 0);
  EXPECT_FALSE(r.SerializeFromArchive(in, PDSER_CURRENT, nullptr));
  EXPECT_EQ(in.Tell(), 0);
}

// A record its writer's size field cannot hold takes the narrowest wider
// field that holds it, with the header one or two bytes longer; one that
// fits keeps the writer's field.
TEST_F(PDObjectTest, SizeThatOutgrowsItsFieldTakesTheNarrowestWiderOne) {
  // The size includes the header, so widening the field raises the value it must hold. A body of
  // 65530 gives 65535 with the shortest header, too much for one byte. A two-byte field makes the
  // header 6 and the total 65536, which does not fit either, so three bytes are taken and the
  // total is 65537.
  struct Case {
    size_t body;
    unsigned char code;
    Bytes head;  // header size, flags, type 5, size, id 0
  } const cases[] = {
      {250, 1, {5, 0x00, 5, 255, 0}},                       // 255 fits one byte
      {251, 1, {6, 0x01, 5, 0x01, 0x01, 0}},                // 256 + 1 in two
      {300, 1, {6, 0x01, 5, 0x32, 0x01, 0}},                // 306 in two
      {65530, 1, {7, 0x02, 5, 0x01, 0x00, 0x01, 0}},        // 65537 + 2 in three
      {65531, 2, {7, 0x02, 5, 0x02, 0x00, 0x01, 0}},        // 65537 + 1 in three
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    PDTestRecord r(&doc_);
    r.SetObjectType(5);
    r.body = Bytes(c.body, 1);
    r.sizeCode = c.code;
    CPDMemArchive ar;
    ASSERT_TRUE(r.SerializeToArchive(ar, PDSER_CURRENT));
    const Bytes got(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
    // Has to hold before the slices below, which reach as far as the expected header.
    ASSERT_EQ(got.size(), c.head.size() + c.body);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(c.head.size())), c.head);
    EXPECT_EQ(Bytes(got.begin() + static_cast<long>(c.head.size()), got.end()), r.body);
  }
}

TEST_F(PDObjectTest, TypePeekReadsOneOrTwoBytesAndMovesNothing) {
  struct Case {
    const char* what;
    Bytes bytes;
    long limit;  // a read limit over the record; -1 for none
    unsigned char mode;
    unsigned short type;
  } const cases[] = {
      {"one byte", {9, 0x08, 0x45, 13, 1, 1}, -1, PDSER_CURRENT, 0x45},
      {"two bytes, low first", {10, 0x18, 0x34, 0x12, 13, 1, 1}, -1, PDSER_CURRENT, 0x1234},
      {"second byte missing", {10, 0x18, 0x34}, -1, PDSER_CURRENT, 0},
      {"second byte past the limit", {10, 0x18, 0x34, 0x12, 13}, 3, PDSER_CURRENT, 0},
      {"header cut before the type", {9, 0x08}, -1, PDSER_CURRENT, 0},
      {"early form: the first byte", {0x51, 0x18, 0x34}, -1, PDSER_EARLY, 0x51},
      {"early form, empty", {}, -1, PDSER_EARLY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = c.bytes;
    CPDMemArchive in(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0);
    // Peeking past the end may fail inside, and that must not change the error state the caller
    // already had.
    in.SetReadError(true);  // kept as the caller had it
    unsigned short type = 0;
    if (c.limit >= 0) {
      // The limit holds for this scope, so the position check after it runs on the archive without
      // it.
      CPDReadLimit limit(in, c.limit);
      type = CPDObjectHeader::GetObjectTypeFromArchive(in, doc_, c.mode);
    } else {
      type = CPDObjectHeader::GetObjectTypeFromArchive(in, doc_, c.mode);
      EXPECT_TRUE(in.HasReadError());
    }
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(in.Tell(), 0);
  }
}

TEST_F(PDObjectTest, HeaderPeekAndInPlaceRewrite) {
  const Bytes rec = {9, 0x08, 5, 13, 0x45, 0x23, 0x01, 0xE1, 0xE2, 1, 2, 3, 4};
  CPDMemArchive in(const_cast<unsigned char*>(rec.data()), rec.size(), 0);
  EXPECT_EQ(CPDObjectHeader::GetObjectTypeFromArchive(in, doc_, PDSER_CURRENT), 5);
  // The same bytes give another type in the early form, where the type comes first: 9 rather than
  // 5.
  EXPECT_EQ(CPDObjectHeader::GetObjectTypeFromArchive(in, doc_, PDSER_EARLY), 9);
  EXPECT_EQ(in.Tell(), 0);
  CPDObjectHeader h;
  // The result is the full header length including the two extra bytes, so the archive is left at
  // the body.
  EXPECT_EQ(h.ReadObjHeaderFromArchive(in, doc_, PDSER_CURRENT), 9);
  EXPECT_EQ(in.Tell(), 9);

  // Read with its extras, then rewritten in place with a new size.
  in.Seek(CPDArchive::PDSeekBegin, 0);
  CPDObjectHeader kept;
  ASSERT_TRUE(kept.SerializeFromArchive(in, doc_));
  EXPECT_EQ(in.Tell(), 9);
  Bytes copy = rec;
  CPDMemArchive out(copy.data(), copy.size(), 0);
  kept.Set_ObjectSize(12);
  // Writes with the widths and extras that were read. The header must stay 9 bytes long, or it
  // would run into the body that follows in the same buffer.
  ASSERT_TRUE(kept.WriteByReadSize(out, doc_));
  EXPECT_EQ(out.Tell(), 9);
  Bytes expected = rec;
  expected[3] = 12;
  // The archive writes straight into copy, so comparing that buffer shows that the size byte alone
  // has changed.
  EXPECT_EQ(copy, expected);
}

// The arguments are table index, object index, global flag and large flag. The ID 0x80040005 shows
// the packing: 5 in the low 18 bits, table 1 above them as 0x40000, and the global flag in the top
// bit.
TEST(PDObjectIdTest, FormingAndTakingApartIds) {
  CPDIDObject o;
  const unsigned long large = o.FormObjectID(1, 5, 1, 1);
  EXPECT_TRUE(CPDIDObject::IsLargeObject(large));
  EXPECT_EQ(CPDIDObject::GetObjectTableIndex(large), 1u);
  EXPECT_EQ(CPDIDObject::GetObjectIndex(large), 5u);
  const unsigned long global = o.FormObjectID(1, 5, 1, 0);
  EXPECT_FALSE(CPDIDObject::IsLargeObject(global));
  EXPECT_TRUE(CPDIDObject::IsGlobalObject(global));
  EXPECT_EQ(global, 0x80040005u);
  // Both parts at their largest, 13 and 18 bits, fill the ID up to the top bit, which stays clear
  // for a local object.
  const unsigned long local = o.FormObjectID(0x1FFF, 0x3FFFF, 0, 1);
  EXPECT_EQ(local & 0x80000000u, 0u);
  EXPECT_EQ(CPDIDObject::GetObjectTableIndex(local), 0x1FFFu);
  EXPECT_EQ(CPDIDObject::GetObjectIndex(local), 0x3FFFFu);
  // 0x40000 is one past the largest index. Its bit is dropped, since it would otherwise read as
  // table index 1.
  EXPECT_EQ(o.FormObjectID(0, 0x40000, 0, 0), 0u);  // an index keeps to its bits
}

// The second block has to be a non-empty beginning of the first, so the order of the arguments
// matters: 1, 2, 3 matches 1, 2 but not the other way round. A null block never matches here.
TEST(PDObjectTest2, EqualMem) {
  const unsigned char a[] = {1, 2, 3}, b[] = {1, 2};
  EXPECT_TRUE(pd_equal_mem(a, 3, b, 2));
  EXPECT_FALSE(pd_equal_mem(b, 2, a, 3));
  EXPECT_FALSE(pd_equal_mem(a, 3, b, 0));
  EXPECT_FALSE(pd_equal_mem(nullptr, 3, b, 2));
  const unsigned char c[] = {1, 3};
  EXPECT_FALSE(pd_equal_mem(a, 3, c, 2));
}

}  // namespace
