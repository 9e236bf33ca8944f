/*
 * Pins down the header handling that PDUs share, using small viewing, document and advance-page
 * PDUs as carriers. Fixed byte strings are compared with the writer's output and read back in
 * early, version 5, 6 and 7 header forms. Reads that fail must still leave the archive at a
 * defined position, and failed writes must leave it as it was. The cipher tests swap in a fake
 * cipher whose mode decides whether enciphering and deciphering succeed.
 */
#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/tests/pd_pdu_test_util.h"

namespace {

using pdtest::Bytes;
using pdtest::Cat;
using pdtest::Hex;

// Viewing payload: action 1, page 2, document 3, param 4 (13 bytes).
const Bytes kViewing = Hex("01 02000000 03000000 04000000");

// Holds the same values as kViewing and ExpectViewing, so the three must be changed together. The
// four values differ from one another, which makes swapped fields show up.
CPDViewingPDU FilledViewing() {
  CPDViewingPDU v;
  v.SetAction(1);
  v.SetPageID(2);
  v.SetDocumentID(3);
  v.SetParam(4);
  return v;
}

void ExpectViewing(const CPDViewingPDU& v) {
  EXPECT_EQ(v.GetAction(), 1);
  EXPECT_EQ(v.GetPageID(), 2u);
  EXPECT_EQ(v.GetDocumentID(), 3u);
  EXPECT_EQ(v.GetParam(), 4u);
}

TEST(PDNetworkPDUTest, DocumentPduFixtureReadsAndMatchesTheWriter) {
  // The size 0x28 is 40: 16 header bytes and 24 of payload, made up of action 1, document 4, zeros
  // 7 and the closing FF run 12.
  const Bytes fixture = Cat({Hex("07 10 00 02 28 00 00 00"), Bytes(8, 0), Hex("03 05 00 00 00"),
                             Bytes(7, 0), Bytes(12, 0xFF)});
  CPDDocumentPDU written;
  written.SetAction(3);
  written.SetDocumentID(5);
  EXPECT_EQ(pdtest::Written(written), fixture);

  pdtest::Input in(fixture);
  CPDDocumentPDU read;
  // Overwrites the value a new object writes by default, so that the 0xFFFFFFFF expected below can
  // come just from the bytes read.
  read.SetQVXCurPageID(0);
  ASSERT_TRUE(read.SerializeFromArchive(in.ar()));
  EXPECT_EQ(read.GetProtocolVersion(), 7);
  EXPECT_EQ(read.GetHeaderSize(), 16);
  EXPECT_EQ(read.GetPDUType(), PD_PDU_TYPE_DOCUMENT);
  EXPECT_EQ(read.GetPDUSize(), 40u);
  EXPECT_EQ(read.GetAction(), 3);
  EXPECT_EQ(read.GetDocumentID(), 5u);
  EXPECT_EQ(read.GetQVXCurPageID(), 0xFFFFFFFFu);
  EXPECT_EQ(read.GetQVXParam1(), 0xFFFFFFFFu);
  EXPECT_EQ(in.ar().Tell(), 40);
}

TEST(PDNetworkPDUTest, VersionSixAndEarlyHeaderFixturesMatchTheWriter) {
  // Version 6: the 16-byte layout, whose last word a version-6 reader
  // takes for unknown header bytes.
  const Bytes v6 = Cat({Hex("06 10 00 05 1D000000 00000000 00000000"), kViewing});
  CPDViewingPDU six = FilledViewing();
  six.SetProtocolVersion(6);
  EXPECT_EQ(pdtest::Written(six), v6);
  // Early: version 3, application, type, size; no header size, time or flags.
  const Bytes early = Cat({Hex("03 00 05 14000000"), kViewing});
  CPDViewingPDU e = FilledViewing();
  EXPECT_EQ(pdtest::Written(e, PDSER_EARLY), early);

  for (const Bytes* fixture : {&v6, &early}) {
    pdtest::Input in(*fixture);
    CPDViewingPDU read;
    ASSERT_TRUE(read.SerializeFromArchive(in.ar()));
    ExpectViewing(read);
    EXPECT_EQ(in.ar().Tell(), static_cast<long>(fixture->size()));
  }
}

// The version and flags are the values expected after reading, not input; the bytes alone drive
// the read.
struct HeaderCase {
  const char* name;
  Bytes bytes;
  unsigned char version;
  unsigned long flags;
};

TEST(PDNetworkPDUTest, ReadsEveryHeaderForm) {
  // The payload is the same in each case, so what varies is where it starts: after 7 bytes in the
  // early form, 12 in version 5, and 16 or 20 in later ones. With header size 20 the four bytes
  // AABBCCDD are skipped. With header size 9 the fixed fields still take 12 bytes, and 12 + 13
  // gives the size 25, or 0x19.
  const HeaderCase cases[] = {
      {"early version 4", Cat({Hex("04 09 05 14000000"), kViewing}), 4, 0},
      // Early writers of other versions left the size 0.
      {"early size 0", Cat({Hex("04 00 05 00000000"), kViewing}), 4, 0},
      {"version 5, 12 bytes", Cat({Hex("05 0C 00 05 19000000 00000000"), kViewing}), 5, 0},
      // The flags word is not one for version 6: the payload stays plain.
      {"version 6 with a flag in the extra bytes", Cat({Hex("06 10 00 05 1D000000 00000000 01000000"), kViewing}), 6, 0},
      {"version 7, 20 bytes", Cat({Hex("07 14 00 05 21000000 00000000 00000000 AABBCCDD"), kViewing}), 7, 0},
      // A header size below the fixed fields: the payload starts after them.
      {"version 7, header size 9", Cat({Hex("07 09 00 05 19000000 00000000"), kViewing}), 7, 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = Cat({c.bytes, Hex("EE EE")});  // trailing data
    pdtest::Input in(bytes);
    CPDViewingPDU read;
    ASSERT_TRUE(read.SerializeFromArchive(in.ar()));
    ExpectViewing(read);
    EXPECT_EQ(read.GetProtocolVersion(), c.version);
    EXPECT_EQ(read.GetEncryptionFlag(), c.flags);
    // Also holds for the early message with size 0, where the end is known just from the payload
    // fields that were read, and the trailing bytes must stay unread.
    EXPECT_EQ(in.ar().Tell(), static_cast<long>(c.bytes.size()));
  }
}

struct RefusedCase {
  const char* name;
  Bytes bytes;
  long position;  // where the archive is left
};

TEST(PDNetworkPDUTest, RefusesSizesThatDoNotFitAndPayloadsCutShort) {
  // After a refusal the archive stands at the claimed end of the PDU, but not before the bytes
  // already read and not beyond the end of the data. A size of 4 gives 8, since eight bytes were
  // read by then; 10 gives 10; 64 gives 29, where the data stops. The cut payload stops at 21
  // although eight more bytes follow, because these lie outside the PDU.
  const RefusedCase cases[] = {
      {"cut inside the header", Hex("07 10 00"), 3},
      {"size below the header bytes read", Cat({Hex("07 10 00 05 04000000"), Bytes(8, 0), kViewing}), 8},
      {"size below the time", Cat({Hex("07 10 00 05 0A000000"), Bytes(8, 0), kViewing}), 10},
      {"size past the bytes", Cat({Hex("07 10 00 05 40000000"), Bytes(8, 0), kViewing}), 29},
      {"header size past the PDU size", Cat({Hex("07 28 00 05 1D000000"), Bytes(8, 0), kViewing}), 29},
      // Claims 21 bytes: the payload ends after action and page.
      {"payload cut short", Cat({Hex("07 10 00 05 15000000"), Bytes(8, 0), Hex("01 02000000"),
                                 Hex("03000000 04000000")}), 21},
      {"early size below its header", Cat({Hex("03 00 05 03000000"), kViewing}), 7},
      {"early size past the bytes", Cat({Hex("03 00 05 FF000000"), kViewing}), 20},
      {"early payload cut short", Hex("03 00 05 00000000 01 02000000"), 12},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    pdtest::Input in(c.bytes);
    CPDViewingPDU read;
    // The same 13 payload bytes read well elsewhere, so in the cases that contain them whole it is
    // the header that causes the refusal.
    EXPECT_FALSE(read.SerializeFromArchive(in.ar()));
    EXPECT_EQ(in.ar().Tell(), c.position);
    EXPECT_FALSE(in.ar().HasReadError()) << "the caller's error flag is left as it was";
  }
}

TEST(PDNetworkPDUTest, LongerPayloadIsSkippedAndTheNextPduReads) {
  // The size 0x27 is 39: 16 header bytes, the 13 known payload bytes and 10 that this reader does
  // not know. Such a tail must be skipped by size, otherwise the next read would take 77 for a
  // version byte.
  const Bytes first = Cat({Hex("07 10 00 05 27000000 00000000 00000000"), kViewing, Bytes(10, 0x77)});
  CPDViewingPDU second = FilledViewing();
  // Differs from the first PDU, so that reading the first one twice could not pass.
  second.SetParam(99);
  const Bytes stream = Cat({first, pdtest::Written(second)});
  pdtest::Input in(stream);
  CPDViewingPDU a, b;
  ASSERT_TRUE(a.SerializeFromArchive(in.ar()));
  ExpectViewing(a);
  EXPECT_EQ(in.ar().Tell(), static_cast<long>(first.size()));
  ASSERT_TRUE(b.SerializeFromArchive(in.ar()));
  EXPECT_EQ(b.GetParam(), 99u);
}

TEST(PDNetworkPDUTest, ModeAndDocumentChooseTheForm) {
  CPDDocument old;
  old.SetVersion(13);
  CPDDocument current;
  // Mode 3 gives the current form and mode 2 the early one. Mode 1 lets the document decide:
  // version 13 selects the early form, while version 14 or no document selects the current one.
  // The first byte is the version written, so a PDU set to version 3 goes out as 5 in the current
  // form but stays 3 in the early form.
  struct {
    const char* name;
    unsigned char mode;
    CPDDoc* doc;
    unsigned char version;  // set on the PDU
    unsigned char first;    // first byte written
  } cases[] = {
      {"mode 3", 3, nullptr, 7, 7},
      {"mode 2", 2, nullptr, 7, 3},
      {"mode 1, version-13 document", 1, &old, 7, 3},
      {"mode 1, version-14 document", 1, &current, 7, 7},
      {"mode 1, no document", 1, nullptr, 7, 7},
      {"version 3, current form", 3, nullptr, 3, 5},
      {"version 3, early form", 2, nullptr, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDViewingPDU v = FilledViewing();
    v.SetProtocolVersion(c.version);
    CPDMemArchive ar;
    ASSERT_TRUE(v.SerializeToArchive(ar, c.doc, c.mode));
    EXPECT_EQ(ar.GetBuffer()[0], c.first);
    // Writing also updates the object's own size, which must match the bytes really produced in
    // either form.
    EXPECT_EQ(v.GetPDUSize(), static_cast<unsigned long>(ar.GetArchiveSize()));
  }
}

class PDNetworkPDUCipherTest : public pdtest::CipherTest {};

// The encryption flag set last makes the writer encipher the payload and put 1 in the header's
// flags word, so these PDUs need a cipher to be written.
CPDAdvancePagePDU Advance() {
  CPDAdvancePagePDU a;
  a.SetAction(1);
  a.SetSpareTime(30).SetParam(2).SetDocID(0x10001).SetQVXFlag(0x0202);
  a.SetEncryption(1);
  return a;
}

TEST_F(PDNetworkPDUCipherTest, EncipheredPayloadRoundTrips) {
  CPDAdvancePagePDU a = Advance();
  const Bytes bytes = pdtest::Written(a);
  // Header in the clear with flag 1; 13 payload bytes enciphered, plus the
  // cipher's marker.
  ASSERT_EQ(bytes.size(), 30u);
  // The size 0x1E is 30: 16 header bytes, 13 enciphered and 1 marker. It thus counts the
  // enciphered length, which is known just after the cipher has run.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), Hex("07 10 00 15 1E000000 00000000 01000000"));
  // The first payload byte is the action, 1, which the fake cipher turns into 0x5B.
  EXPECT_EQ(bytes[16], 0x01 ^ 0x5A);
  EXPECT_EQ(bytes.back(), 0xEE);

  pdtest::Input in(bytes);
  CPDAdvancePagePDU b;
  ASSERT_TRUE(b.SerializeFromArchive(in.ar()));
  EXPECT_EQ(b.GetAction(), 1);
  EXPECT_EQ(b.GetSpareTime(), 30);
  EXPECT_EQ(b.GetDocID(), 0x10001u);
  EXPECT_EQ(b.GetQVXFlag(), 0x0202);
  EXPECT_TRUE(b.IsEncrypted());
}

TEST_F(PDNetworkPDUCipherTest, FailedEncipherLeavesNothingAndGivesItsCode) {
  const struct {
    pdtest::FakeCipher::Mode mode;
    int code;
  } cases[] = {{pdtest::FakeCipher::kRefuses, -1}, {pdtest::FakeCipher::kEmpty, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    cipher.mode = c.mode;
    CPDMemArchive ar;
    // Three bytes are already in the archive, so undoing the failed write must go back to position
    // 3 and not simply empty the archive.
    const unsigned char before[] = {9, 9, 9};
    ar.Write(before, 3);
    CPDAdvancePagePDU a = Advance();
    // Starts at 0, which is neither expected code, so the value checked below must have been set
    // by the call.
    int error = 0;
    EXPECT_FALSE(a.SerializeToArchive(ar, nullptr, 3, &error));
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(ar.Tell(), 3);
    EXPECT_EQ(ar.GetArchiveSize(), 3) << "no provisional header is left";
    EXPECT_EQ(a.GetPDUSize(), 0u);
    try {
      // The same failure is reported in two ways: SerializeToArchive returns false and fills in
      // the code, while this call throws an exception with that code. Both have to leave the
      // archive at 3 bytes.
      a.EncryptPduDataToArchive(ar);
      ADD_FAILURE() << "no exception";
    } catch (const CPDException& e) {
      EXPECT_EQ(e.GetCode(), c.code);
    }
    EXPECT_EQ(ar.GetArchiveSize(), 3);
  }
}

TEST_F(PDNetworkPDUCipherTest, DecipherFailureFailsTheReadAndKeepsTheStreamInStep) {
  CPDAdvancePagePDU a = Advance();
  // Written while the cipher still works; the mode is changed afterwards, so that just the reading
  // side fails.
  const Bytes stream = Cat({pdtest::Written(a), Hex("AB CD")});
  for (auto mode : {pdtest::FakeCipher::kRefuses, pdtest::FakeCipher::kEmpty}) {
    cipher.mode = mode;
    pdtest::Input in(stream);
    CPDAdvancePagePDU b;
    EXPECT_FALSE(b.SerializeFromArchive(in.ar()));
    EXPECT_EQ(b.GetDocID(), 0u) << "constructor values";
    // The whole PDU of 30 bytes is consumed despite the failure, leaving the archive at AB CD,
    // where the next PDU would begin.
    EXPECT_EQ(in.ar().Tell(), 30);
  }
  // With no cipher installed at all, an enciphered PDU must fail in the same way and still be
  // passed over whole.
  CPDCrypto::SetCipher(nullptr);
  pdtest::Input in(stream);
  CPDAdvancePagePDU c;
  EXPECT_FALSE(c.SerializeFromArchive(in.ar()));
  EXPECT_EQ(in.ar().Tell(), 30);
}

TEST_F(PDNetworkPDUCipherTest, DecipherRefusesLengthsTheBytesCannotHold) {
  const Bytes bytes = Hex("01 02 03 EE");
  // Four bytes are available, so 5 is one too many; 0 and -1 leave nothing to decipher. Unlike a
  // read of a whole PDU, this call does not move the archive when it refuses, so the caller keeps
  // its position.
  for (long length : {0L, -1L, 5L}) {
    SCOPED_TRACE(length);
    pdtest::Input in(bytes);
    CPDAdvancePagePDU b;
    EXPECT_FALSE(b.DecryptPduDataFromArchive(in.ar(), length));
    EXPECT_EQ(in.ar().Tell(), 0) << "nothing read";
  }
}

}  // namespace
