/*
 * Checks the fixed 46-byte user record that CDvUser's subclasses read from and write to a memory
 * archive. A hand-written record is read and written back, a second one pins the position and byte
 * order of the fields, and damaged ones must be refused without changing the object. The length
 * covers itself and the version: 4 + 2 + ten fields of 4 bytes = 46.
 */
#include <gtest/gtest.h>

#include <vector>

#include "documentshare/dvsrc/dv_user.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

namespace {

std::vector<unsigned char> Bytes(CPDMemArchive& ar) {
  return std::vector<unsigned char>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

// length 46, version 0x0100, presenter, node 0x11223344, user 0x55,
// OS 0, version 0, 800 x 600, 800 x 600, 16 colours.
const std::vector<unsigned char> kRecord = {
    0x2E, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x44, 0x33,
    0x22, 0x11, 0x55, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x20, 0x03, 0x00, 0x00, 0x58, 0x02, 0x00, 0x00, 0x20, 0x03,
    0x00, 0x00, 0x58, 0x02, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00};

TEST(DvUserTest, HandWrittenRecordReadsAndWritesBackIdentical) {
  std::vector<unsigned char> bytes = kRecord;
  CPDMemArchive in(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
  CDvWinUser user;
  ASSERT_EQ(user.SerializeFromArchive(in), 1);
  EXPECT_EQ(user.GetUserType(), CDvUser::kPresenter);
  EXPECT_EQ(user.GetNodeID(), 0x11223344u);
  EXPECT_EQ(user.GetUserID(), 0x55u);
  EXPECT_EQ(user.GetDesktopXResolution(), 800);
  EXPECT_EQ(user.GetDesktopYSize(), 600);
  EXPECT_EQ(user.GetColorNumber(), 16);
  CPDMemArchive out;
  EXPECT_EQ(user.SerializeToArchive(out), 1);
  EXPECT_EQ(Bytes(out), kRecord);
}

// The setters get values with distinct bytes, so an exchanged field or a wrong byte order shows
// up: 0x01020304 must come out as 4, 3, 2, 1. The OS field has no setter call here; the 3 comes
// from CDvMacUser itself, where the CDvWinUser record above holds 0.
TEST(DvUserTest, FieldOrderOnTheWire) {
  CDvMacUser user;
  user.SetUserType(0x01020304);
  user.SetNodeID(0x05060708);
  user.SetUserID(0x090A0B0C);
  user.SetOsVersion(0x0D0E0F10);
  user.SetDesktopResolution(0x11, 0x12);
  user.SetDesktopSize(0x13, 0x14);
  user.SetColorNumber(0x15);
  user.SetClientID(0x99);  // kept locally only
  CPDMemArchive out;
  user.SerializeToArchive(out);
  const std::vector<unsigned char> expected = {
      0x2E, 0, 0, 0, 0x00, 0x01, 4, 3, 2, 1, 8, 7, 6, 5, 0x0C, 0x0B, 0x0A, 9, 3, 0, 0, 0,
      0x10, 0x0F, 0x0E, 0x0D, 0x11, 0, 0, 0, 0x12, 0, 0, 0, 0x13, 0, 0, 0, 0x14, 0, 0, 0,
      0x15, 0, 0, 0};
  EXPECT_EQ(Bytes(out), expected);
}

// A bad header or a record cut short leaves every field at its default.
TEST(DvUserTest, RefusedRecordsLeaveTheDefaults) {
  // One byte is overwritten at offset, then the record is cut to keep bytes. The two cut cases
  // write back the 0x2E already there, so only their length differs.
  struct Case {
    const char* name;
    size_t offset;
    unsigned char value;
    size_t keep;
  };
  const Case cases[] = {{"length 47", 0, 0x2F, 46},
                        {"version 0x0101", 4, 0x01, 46},
                        {"cut inside the fields", 0, 0x2E, 30},
                        {"cut inside the header", 0, 0x2E, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = kRecord;
    bytes[c.offset] = c.value;
    bytes.resize(c.keep);
    CPDMemArchive in(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
    CDvWinUser user;
    // Type, node and user in kRecord differ from the defaults, so a reader that stored fields
    // before noticing the cut would be caught. With 30 bytes kept, the header and six whole fields
    // are present, and still none may be taken over.
    EXPECT_EQ(user.SerializeFromArchive(in), 0);
    EXPECT_EQ(user.GetUserType(), CDvUser::kAttendee);
    EXPECT_EQ(user.GetNodeID(), 0u);
    EXPECT_EQ(user.GetUserID(), 0u);
    EXPECT_EQ(user.GetDesktopXResolution(), 800);
    EXPECT_EQ(user.GetColorNumber(), 16);
  }
}

// The result is the number of exchanged pairs, size / 2 rounded down: 2 for four bytes, 1 for
// three, where the middle byte stays, and 0 for one.
TEST(DvUserTest, DvSwapReversesInPlace) {
  struct Case {
    std::vector<unsigned char> in, out;
    unsigned long result;
  };
  const Case cases[] = {{{1, 2, 3, 4}, {4, 3, 2, 1}, 2}, {{1, 2, 3}, {3, 2, 1}, 1}, {{7}, {7}, 0}};
  // Taken by value because DvSwap writes into the buffer and the table is const.
  for (Case c : cases) {
    EXPECT_EQ(CDvUser::DvSwap(c.in.data(), static_cast<unsigned long>(c.in.size())), c.result);
    EXPECT_EQ(c.in, c.out);
  }
}

}  // namespace
