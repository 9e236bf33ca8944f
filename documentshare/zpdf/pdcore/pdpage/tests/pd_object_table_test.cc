#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"

namespace {

using namespace pdpagetest;

// Current table header: header size, count, table size, set, flag, id,
// page number, next-table offset; then extra header bytes.
Bytes CurrentHeader(unsigned hs, uint32_t count, uint32_t size, uint32_t set,
                    const Bytes& extra = {}) {
  Fixture f;
  f.u8(hs).u32(count).u32(size).u32(set).u16(0).u16(3).u16(5).i32(-1).append(extra);
  return f.bytes;
}

// A shape-group record without items, 40 bytes: header 8 (type 80,
// four-byte size, one-byte id), the core (flags, count, position, size,
// rotation, z-order, three ids), tags id, kind.
Bytes GroupRecord(unsigned id, unsigned z) {
  Fixture f;
  f.raw({0x08, 0x03, 0x50}).u32(40).u8(id);
  f.u8(0).u8(0).u16(1).u16(2).u16(3).u16(4).u16(0).u16(z).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF);
  f.u32(0).u16(0);
  return f.bytes;
}

class ObjectTableTest : public PageTest {
 protected:
  CPDObjectTable table{&doc};
};

TEST_F(ObjectTableTest, CurrentHeaderOf23BytesRoundTrips) {
  const Bytes fixture = CurrentHeader(23, 0, 0, 1);
  ASSERT_EQ(fixture.size(), 23u);
  Reader in(fixture);
  ASSERT_TRUE(table.SerializeFromArchive(in.ar(), nullptr, PDSER_CURRENT));
  EXPECT_EQ(table.GetObjectSet(), 1u);
  EXPECT_EQ(table.GetObjectTableID(), 3);
  EXPECT_EQ(table.GetPageNo(), 5);
  EXPECT_EQ(table.GetNextObjectTable(), -1);
  CPDMemArchive out;
  ASSERT_TRUE(table.SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(Contents(out), fixture);
}

TEST_F(ObjectTableTest, HeaderSizeDecidesWhatIsKeptOrRefused) {
  const Bytes extra = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
  {
    const Bytes fixture = CurrentHeader(30, 0, 0, 1, extra);
    Reader in(fixture);
    ASSERT_TRUE(table.SerializeTableFromArchive(in.ar(), PDSER_CURRENT));
    EXPECT_EQ(in.ar().Tell(), 30);
    CPDMemArchive out;
    ASSERT_TRUE(table.SerializeTableToArchive(out, PDSER_CURRENT));
    EXPECT_EQ(Contents(out), fixture);
  }
  {
    CPDObjectTable small(&doc);
    Reader in(CurrentHeader(20, 0, 0, 1));
    EXPECT_FALSE(small.SerializeTableFromArchive(in.ar(), PDSER_CURRENT));
  }
}

TEST_F(ObjectTableTest, EarlyHeaderOf16BytesRoundTrips) {
  Fixture f;
  f.u32(0).u32(0).u8(8).u8(1).u16(2).i32(-1);
  ASSERT_EQ(f.size(), 16u);
  Reader in(f.bytes);
  ASSERT_TRUE(table.SerializeFromArchive(in.ar(), nullptr, PDSER_EARLY));
  EXPECT_EQ(table.GetObjectSet(), 8u);
  EXPECT_EQ(table.GetFlag(), 1);
  EXPECT_EQ(table.GetObjectTableID(), 2);
  CPDMemArchive out;
  ASSERT_TRUE(table.SerializeToArchive(out, PDSER_EARLY));
  EXPECT_EQ(Contents(out), f.bytes);
}

TEST_F(ObjectTableTest, ObjectsReadFromTheTableAndWriteBack) {
  Fixture f;
  const Bytes a = GroupRecord(1, 7), b = GroupRecord(2, 9);
  f.append(CurrentHeader(23, 2, static_cast<uint32_t>(a.size() + b.size()), 4)).append(a).append(b);
  Reader in(f.bytes);
  ASSERT_TRUE(table.SerializeFromArchive(in.ar(), nullptr, PDSER_CURRENT));
  ASSERT_EQ(table.GetItemCount(), 2u);
  auto* g = dynamic_cast<CPDShapeGroup*>(table.GetItemAt(1)->pObject);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetZOrder(), 9);
  EXPECT_EQ(g->GetObjectID(), 2u);
  CPDMemArchive out;
  ASSERT_TRUE(table.SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(Contents(out), f.bytes);
  EXPECT_EQ(table.GetItemAt(0)->lOffset, 23);
  EXPECT_EQ(table.GetItemAt(1)->lOffset, 23 + 40);
  // A new object continues after the items read.
  EXPECT_EQ(table.GetObjectIndex(), 3);
  EXPECT_EQ(table.GetObjectIndex(), 4);
}

TEST_F(ObjectTableTest, EmbeddedSetTableOwnsWhatItRead) {
  // No node tree takes set-32 records over yet: the table frees them.
  Fixture f;
  f.append(CurrentHeader(23, 1, 40, PDOBJSET_EMBEDDED)).append(GroupRecord(1, 7));
  Reader in(f.bytes);
  ASSERT_TRUE(table.SerializeFromArchive(in.ar(), nullptr, PDSER_CURRENT));
  EXPECT_EQ(table.GetItemCount(), 1u);
}

// A record whose class cannot read it (a group that claims an item its
// record has no room for) is dropped and counted on its document, so that
// playback can say so; the records after it are read.
TEST_F(ObjectTableTest, ARecordItsClassCannotReadIsCountedOnTheDocument) {
  Bytes damaged = GroupRecord(1, 7);
  damaged[9] = 1;  // the group's item count
  const Bytes g = GroupRecord(2, 4);
  Fixture f;
  f.append(CurrentHeader(23, 2, static_cast<uint32_t>(damaged.size() + g.size()), 4)).append(damaged).append(g);
  Reader in(f.bytes);
  EXPECT_EQ(doc.UnreadObjects(), 0u);
  ASSERT_TRUE(table.SerializeFromArchive(in.ar(), nullptr, PDSER_CURRENT));
  ASSERT_EQ(table.GetItemCount(), 1u);
  EXPECT_EQ(table.GetItemAt(0)->pObject->GetObjectID(), 2u);
  EXPECT_EQ(doc.UnreadObjects(), 1u);
}

TEST_F(ObjectTableTest, CountTheBytesCannotHoldIsRefusedBeforeAnyItem) {
  Fixture f;
  f.append(CurrentHeader(23, 1000, 40, 4)).append(GroupRecord(1, 7));
  Reader in(f.bytes);
  EXPECT_FALSE(table.SerializeFromArchive(in.ar(), nullptr, PDSER_CURRENT));
  EXPECT_EQ(table.GetItemCount(), 0u);
}

TEST_F(ObjectTableTest, TableSizePastTheBytesIsRefused) {
  Fixture f;
  f.append(CurrentHeader(23, 1, 41, 4)).append(GroupRecord(1, 7));
  Reader in(f.bytes);
  EXPECT_FALSE(table.SerializeFromArchive(in.ar(), nullptr, PDSER_CURRENT));
}

TEST_F(ObjectTableTest, RecordNoClassReadsIsSkippedBySize) {
  // Type 13 makes no object; its 7 bytes are passed over.
  Fixture rec;
  rec.raw({0x05, 0x00, 0x0D, 0x07, 0x01, 0xAA, 0xBB});
  const Bytes g = GroupRecord(2, 4);
  Fixture f;
  f.append(CurrentHeader(23, 2, static_cast<uint32_t>(rec.size() + g.size()), 4)).append(rec.bytes).append(g);
  Reader in(f.bytes);
  ASSERT_TRUE(table.SerializeFromArchive(in.ar(), nullptr, PDSER_CURRENT));
  ASSERT_EQ(table.GetItemCount(), 1u);
  EXPECT_EQ(table.GetItemAt(0)->pObject->GetObjectID(), 2u);
}

// An early time line has no header and never sits in a table: a record of
// its type there (type 128, then two records no class reads) is kept as it
// stands. Taken for a time line it was written without its header and lost
// on reading back.
TEST_F(ObjectTableTest, EarlyTableKeepsARecordOfTheTimeLineTypeAsItStands) {
  Fixture f;
  const Bytes records = {0x80, 0x00, 0x07, 0x01, 0xAA, 0xBB, 0xCC,  // type 128, 1-byte size 7, id 1
                         0xC8, 0x00, 0x05, 0x02, 0xDD,              // type 200, size 5, id 2
                         0xC9, 0x00, 0x04, 0x03};                   // type 201, size 4, id 3
  f.u32(3).u32(static_cast<uint32_t>(records.size())).u8(4).u8(0).u16(2).i32(-1).append(records);
  Reader in(f.bytes);
  ASSERT_TRUE(table.SerializeFromArchive(in.ar(), nullptr, PDSER_EARLY));
  ASSERT_EQ(table.GetItemCount(), 3u);
  for (unsigned long i = 0; i < 3; ++i) EXPECT_TRUE(table.GetItemAt(i)->pObject->IsUnknownObject()) << i;
  EXPECT_EQ(table.GetItemAt(0)->dwObjectID, 1u);
  CPDMemArchive out;
  ASSERT_TRUE(table.SerializeToArchive(out, PDSER_EARLY));
  EXPECT_EQ(Contents(out), f.bytes);
  Reader back(Contents(out));
  CPDObjectTable again(&doc);
  ASSERT_TRUE(again.SerializeFromArchive(back.ar(), nullptr, PDSER_EARLY));
  EXPECT_EQ(again.GetItemCount(), 3u);
}

TEST_F(ObjectTableTest, ObjectThatFailsToWriteFailsTheTable) {
  table.SetObjectSet(4);
  table.AddObject(Group(doc, 1));
  table.AddObject(new CPDShapeGroup);  // no document: cannot be written
  table.AddObject(Group(doc, 3));
  CPDMemArchive out;
  EXPECT_FALSE(table.SerializeToArchive(out, PDSER_CURRENT));
}

TEST_F(ObjectTableTest, SharingTableIndexFollowsTheHeader) {
  table.SetObjectSet(PDOBJSET_SHARING);
  table.SetObjectTableID(0);
  for (unsigned id : {0x80000001u, 0x80000002u}) {
    CPDShapeGroup* g = Group(doc, 1);
    g->SetObjectID(id);
    table.AddObject(g);
  }
  CPDMemArchive out;
  ASSERT_TRUE(table.SerializeToArchive(out, PDSER_CURRENT));
  const Bytes b = Contents(out);
  ASSERT_GE(b.size(), 23u + 16);
  // First index entry: the id, then the offset 23 + 16.
  EXPECT_EQ(Bytes(b.begin() + 23, b.begin() + 31), (Bytes{0x01, 0x00, 0x00, 0x80, 39, 0, 0, 0}));
  EXPECT_EQ(table.GetItemAt(0)->lOffset, 39);
  CPDObjectTable back(&doc);
  Reader in(b);
  ASSERT_TRUE(back.SerializeFromArchive(in.ar(), nullptr, PDSER_CURRENT));
  EXPECT_EQ(back.GetItemCount(), 2u);
}

TEST_F(ObjectTableTest, LargeTableIndexCountsFromItsEnd) {
  table.SetObjectSet(PDOBJSET_LARGE);
  table.SetObjectTableID(1);
  for (unsigned z : {1u, 2u}) table.AddObject(Group(doc, static_cast<unsigned short>(z)));
  CPDMemArchive out;
  ASSERT_TRUE(table.SerializeLargeObjectToArchive(out, PDSER_CURRENT, 0, 1));
  const Bytes b = Contents(out);
  // Index at 23: ids 0 and 0, offsets 0 and 40.
  EXPECT_EQ(Bytes(b.begin() + 23, b.begin() + 39),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}));
  CPDObjectTable back(&doc);
  Reader in(b);
  ASSERT_TRUE(back.SerializeLargeObjectFromArchive(in.ar(), PDSER_CURRENT));
  ASSERT_EQ(back.GetItemCount(), 2u);
  EXPECT_EQ(dynamic_cast<CPDShapeGroup*>(back.GetItemAt(1)->pObject)->GetZOrder(), 2);

  // An offset past the table's bytes names no record.
  Bytes bad = b;
  bad[23 + 12] = 0xF0;
  CPDObjectTable hostile(&doc);
  Reader in2(bad);
  ASSERT_TRUE(hostile.SerializeLargeObjectFromArchive(in2.ar(), PDSER_CURRENT));
  EXPECT_EQ(hostile.GetItemAt(1)->pObject, nullptr);
}

TEST_F(ObjectTableTest, IdIndexRecord) {
  CPDMemArchive empty;
  ASSERT_TRUE(table.SerializeObjectIDToArchive(empty));
  EXPECT_EQ(empty.GetArchiveSize(), 0);

  Fixture f;
  f.u16(2).u16(6).u32(0x01800001).u32(0x01800002);
  Reader in(f.bytes);
  ASSERT_TRUE(table.SerializeObjectIDFromArchive(in.ar()));
  EXPECT_EQ(table.GetObjectTableID(), 6);
  ASSERT_EQ(table.GetItemCount(), 2u);
  EXPECT_EQ(table.GetItemAt(1)->dwObjectID, 0x01800002u);
  CPDMemArchive out;
  ASSERT_TRUE(table.SerializeObjectIDToArchive(out));
  EXPECT_EQ(Contents(out), f.bytes);

  CPDObjectTable zero(&doc);
  Fixture z;
  z.u16(0).u16(9);
  Reader in2(z.bytes);
  ASSERT_TRUE(zero.SerializeObjectIDFromArchive(in2.ar()));
  EXPECT_EQ(zero.GetObjectTableID(), 0xFFFF);
  EXPECT_EQ(in2.ar().Tell(), 2);
}

TEST_F(ObjectTableTest, NoDocumentNoSerialisation) {
  CPDObjectTable lone;
  CPDMemArchive out;
  EXPECT_FALSE(lone.SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_FALSE(lone.SerializeTableToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(out.GetArchiveSize(), 0);
}

// Items made on several threads (more than a chunk of slots each), freed
// on another, then made again by new threads once the first have ended:
// no two live items share memory and each keeps what was stored in it.
TEST(ObjectTableItemTest, ItemsOfManyThreadsNeverShareASlot) {
  constexpr int kThreads = 4, kEach = 700;
  auto makeAll = [&](uint32_t round) {
    std::vector<std::vector<tagPDObjectTableItem*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&made, t, round] {
        for (int i = 0; i < kEach; ++i) {
          const uint32_t id = round << 24 | static_cast<uint32_t>(t) << 16 | static_cast<uint32_t>(i);
          made[t].push_back(i % 2 == 0 ? new tagPDObjectTableItem{id, i, nullptr}
                                       : new (std::nothrow) tagPDObjectTableItem{id, i, nullptr});
        }
        // Some freed and made again on the same thread.
        for (int i = 0; i < kEach; i += 3) {
          delete made[t][i];
          made[t][i] = new tagPDObjectTableItem{round << 24 | static_cast<uint32_t>(t) << 16 | static_cast<uint32_t>(i), i,
                                                nullptr};
        }
      });
    }
    for (std::thread& th : threads) th.join();
    return made;
  };
  for (uint32_t round = 1; round <= 2; ++round) {
    const auto made = makeAll(round);
    std::set<const void*> seen;
    for (int t = 0; t < kThreads; ++t) {
      ASSERT_EQ(made[t].size(), static_cast<size_t>(kEach));
      for (int i = 0; i < kEach; ++i) {
        const tagPDObjectTableItem* item = made[t][i];
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(seen.insert(item).second) << "round " << round << " thread " << t << " item " << i;
        EXPECT_EQ(item->dwObjectID, round << 24 | static_cast<uint32_t>(t) << 16 | static_cast<uint32_t>(i));
        EXPECT_EQ(item->lOffset, i);
      }
    }
    for (const auto& list : made) {
      for (tagPDObjectTableItem* item : list) delete item;
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
// A deleted item's memory is not to be touched: the checker still says so.
uint32_t ReadADeletedItem() {
  auto* item = new tagPDObjectTableItem{7, -1, nullptr};
  delete item;
  volatile uint32_t id = item->dwObjectID;
  return id;
}

TEST(ObjectTableItemTest, UseOfADeletedItemIsReported) {
  EXPECT_DEATH(ReadADeletedItem(), "use-after-poison");
}
#endif

}  // namespace
