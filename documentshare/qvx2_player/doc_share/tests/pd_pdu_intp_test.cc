/*
 * Checks how a PDU interpreter holds its bytes and fields and plays them into a document view. The
 * tests fill an interpreter through SetPduData or NewWithCopy, wrap a FakeDocView in a
 * CPDPduTarget, run the interpreter against it and read what the view recorded in its deliveries.
 * Buffer ownership runs through the whole file: SetPduData takes over the caller's buffer,
 * NewWithCopy makes its own, and GetPduData and the view only borrow.
 */
#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_doc_view.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

namespace {

using docsharetest::FakeDocView;

// The buffer comes from PDAllocMem because the interpreter that accepts it later frees it; memory
// from new or a vector must not be handed over in its place.
unsigned char* Alloc(std::initializer_list<unsigned char> b) {
  auto* p = static_cast<unsigned char*>(PDAllocMem(b.size()));
  std::memcpy(p, b.begin(), b.size());
  return p;
}

TEST(PduIntp, ANewInterpreterIsDirtyWithEveryIdUnset) {
  CPDDocumentNewPduIntp i;
  EXPECT_EQ(i.GetDirty(), 1);
  EXPECT_EQ(i.GetTime(), 0u);
  EXPECT_EQ(i.GetType(), 0);
  EXPECT_EQ(i.GetEventType(), 0);
  EXPECT_EQ(i.GetFlag(), 0);
  EXPECT_EQ(i.GetIndex(), 0xFFFFFFFFu);
  for (unsigned long v : {i.GetObjectID(), i.GetDocID(), i.GetPageID(), i.GetExParam0(), i.GetExParam1(),
                          i.GetExParam2()})
    EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_EQ(i.GetPduBytes(), nullptr);
  // The type is kept in one byte, so 0x1234 loses its high byte and reads back as 0x34.
  i.SetType(0x1234);
  EXPECT_EQ(i.GetType(), 0x34);
}

// A null pointer or a zero length returns false and leaves the held buffer and its length as they
// were.
TEST(PduIntp, SetPduDataRefusesNothingAndReplacesWhatItHeld) {
  CPDPageSwitchToPduIntp i;
  unsigned char* first = Alloc({1, 2});
  ASSERT_TRUE(i.SetPduData(first, 2));
  EXPECT_FALSE(i.SetPduData(nullptr, 10));
  unsigned char* zero = Alloc({3});
  EXPECT_FALSE(i.SetPduData(zero, 0));
  // A refused buffer still belongs to the caller, who has to free it.
  PDFreeMem(zero);
  EXPECT_EQ(i.GetPduBytes(), first);
  EXPECT_EQ(i.GetPduLength(), 2u);
  // The first buffer is freed here (ASan checks).
  ASSERT_TRUE(i.SetPduData(Alloc({4, 5, 6}), 3));
  EXPECT_EQ(i.GetPduLength(), 3u);
}

TEST(PduIntp, InterpretClearsTheDirtyFlagBeforeAskingTheTarget) {
  CPDAnnotationNewPduIntp i;
  // A null target returns before the flag is touched, while a target without a view clears it and
  // still returns false.
  EXPECT_FALSE(i.Interpret(nullptr));
  EXPECT_EQ(i.GetDirty(), 1);
  CPDPduTarget noView;
  EXPECT_FALSE(i(&noView));
  EXPECT_EQ(i.GetDirty(), 0);
  i.SetDirty(1);
  FakeDocView view;
  CPDPduTarget target(view);
  EXPECT_FALSE(i(&target));  // no bytes
  EXPECT_EQ(i.GetDirty(), 0);
  EXPECT_TRUE(view.deliveries.empty());
}

TEST(PduIntp, EveryClassHandsItsOwnBytesToTheViewAsRecorded) {
  const std::function<CPDPduIntp*()> makers[] = {
      [] { return new CPDApplicationPduIntp; },   [] { return new CPDDocumentDeletePduIntp; },
      [] { return new CPDPageRotationPduIntp; },  [] { return new CUFNodeCommandPduIntp; },
      [] { return new CHMFNodeShareInfoIntp; },   [] { return new CPDObjectTablePduIntp; },
      [] { return new CPDUnknownPduIntp; },       [] { return new CUFNodeCommandPduIntpEx; },
      [] { return new CUFNodeStopCommand(1, 2, 3); },
  };
  FakeDocView view;
  CPDPduTarget target(view);
  for (const auto& make : makers) {
    std::unique_ptr<CPDPduIntp> i(make());
    ASSERT_TRUE(i->SetPduData(Alloc({0x10, 0x20, 0x30}), 3));
    // The view is shared by the whole loop, so the count below holds only if earlier deliveries
    // are dropped first.
    view.deliveries.clear();
    EXPECT_TRUE((*i)(&target));
    ASSERT_EQ(view.deliveries.size(), 1u);
    EXPECT_EQ(view.deliveries[0].priority, 0);
    EXPECT_EQ(view.deliveries[0].sender, 0xFFFFFFFFu);
    // The view receives the interpreter's own buffer, not a copy, so the pointer is good only as
    // long as the interpreter keeps it.
    EXPECT_EQ(view.deliveries[0].address, i->GetPduBytes());
    EXPECT_EQ(view.deliveries[0].bytes, (std::vector<unsigned char>{0x10, 0x20, 0x30}));
    // Playing again hands the same bytes again.
    EXPECT_TRUE(i->Interpret(&target));
    EXPECT_EQ(view.deliveries.size(), 2u);
  }
}

TEST(PduIntp, GetPduDataLendsTheBytes) {
  CPDDocumentSwitchToPduIntp i;
  unsigned char* bytes = Alloc({9, 8});
  i.SetPduData(bytes, 2);
  {
    // The archive ends with this scope, so the checks after it show that its destructor left the
    // borrowed buffer alone.
    CPDMemArchive ar;
    EXPECT_TRUE(i.GetPduData(ar));
    unsigned short v = 0;
    ar >> v;
    // The low byte comes first: 9 + 8 * 256 = 0x0809.
    EXPECT_EQ(v, 0x0809);
  }
  EXPECT_EQ(i.GetPduBytes(), bytes);
  EXPECT_EQ(i.GetPduBytes()[0], 9);  // still there after the archive went (ASan)
}

TEST(PduIntp, NodeCommandExKeepsAMediaStatus) {
  CUFNodeCommandPduIntpEx ex;
  CVideoStatus status;
  ASSERT_TRUE(ex.GetStatus(status));
  EXPECT_EQ(status.m_nScene, 2u);
  EXPECT_EQ(status.m_nReserved, 0u);
  EXPECT_EQ(status.m_oPos.m_nPos, 0);
  status.m_nScene = 4;
  status.m_oPos = 1500;
  ASSERT_TRUE(ex.SetStatus(status));
  CVideoStatus back;
  ex.GetStatus(back);
  EXPECT_EQ(back.m_nScene, 4u);
  EXPECT_EQ(back.m_oPos.m_nPos, 1500);

  CUFNodePauseCommand pause(5, 6, 7);
  EXPECT_EQ(pause.GetDocID(), 5u);
  EXPECT_EQ(pause.GetPageID(), 6u);
  EXPECT_EQ(pause.GetObjectID(), 7u);
  // This constructor sets the object id but leaves the first extra parameter unset, unlike
  // NewWithCopy with fields, which puts the object id there too.
  EXPECT_EQ(pause.GetExParam0(), 0xFFFFFFFFu);
  pause.GetStatus(back);
  // The variable still held scene 4 from above, so reading 2 shows that GetStatus overwrote it.
  EXPECT_EQ(back.m_nScene, 2u);
}

// Every length about the widths the copy moves by: short, two to eight
// 16-byte moves (overlapping), and beyond.
TEST(PduIntp, NewWithCopyHoldsEveryByteOfAnyLength) {
  std::vector<unsigned long> lengths;
  for (unsigned long n = 1; n <= 200; ++n) lengths.push_back(n);
  lengths.push_back(1000);
  for (unsigned long n : lengths) {
    SCOPED_TRACE(n);
    std::vector<unsigned char> bytes(n);
    // Since 7 is odd, the pattern repeats only after 256 bytes; up to length 200 every byte
    // differs, and one copied to the wrong place shows up.
    for (unsigned long k = 0; k < n; ++k) bytes[k] = static_cast<unsigned char>(k * 7 + 3);
    std::unique_ptr<CPDPduIntp> i(CPDPduIntp::NewWithCopy<CPDPageSwitchToPduIntp>(bytes.data(), n));
    bytes.assign(n, 0);  // the copy is the interpreter's own
    ASSERT_EQ(i->GetPduLength(), n);
    for (unsigned long k = 0; k < n; ++k) ASSERT_EQ(i->GetPduBytes()[k], static_cast<unsigned char>(k * 7 + 3)) << k;
  }
}

TEST(PduIntp, NewWithCopyOfARecordsDataFillsEveryField) {
  // In order: time, type, event, flag, document, page, object, then the second and third extra
  // parameters.
  const CPDPduFields f{1000, 4, 8, 2, 0x10000, 3, 77, 11, 12};
  const unsigned char bytes[] = {5, 6, 7};
  std::unique_ptr<CPDPduIntp> i(CPDPduIntp::NewWithCopy<CPDAnnotationDeletePduIntp>(bytes, 3, f));
  EXPECT_EQ(i->GetTime(), 1000u);
  EXPECT_EQ(i->GetType(), 4);
  EXPECT_EQ(i->GetEventType(), 8);
  EXPECT_EQ(i->GetFlag(), 2);
  EXPECT_EQ(i->GetDocID(), 0x10000u);
  EXPECT_EQ(i->GetPageID(), 3u);
  EXPECT_EQ(i->GetObjectID(), 77u);
  EXPECT_EQ(i->GetExParam0(), 77u);  // the object id
  EXPECT_EQ(i->GetExParam1(), 11u);
  EXPECT_EQ(i->GetExParam2(), 12u);
  EXPECT_EQ(i->GetDirty(), 1);
  EXPECT_EQ(i->GetIndex(), 0xFFFFFFFFu);
  ASSERT_EQ(i->GetPduLength(), 3u);
  EXPECT_EQ(i->GetPduBytes()[2], 7);

  // A node command made so starts stopped at 0, as one made empty.
  std::unique_ptr<CUFNodeCommandPduIntpEx> ex(CPDPduIntp::NewWithCopy<CUFNodeCommandPduIntpEx>(nullptr, 0, f));
  CVideoStatus status;
  ex->GetStatus(status);
  EXPECT_EQ(status.m_nScene, 2u);
  EXPECT_EQ(status.m_oPos.m_nPos, 0);
  EXPECT_EQ(ex->GetPduBytes(), nullptr);
  EXPECT_EQ(ex->GetExParam2(), 12u);
}

}  // namespace
