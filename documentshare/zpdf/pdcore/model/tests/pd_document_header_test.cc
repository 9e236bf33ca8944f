/*
 * Tests the document header: a fixed part whose size depends on the version, followed by the
 * title, description and author. Most tests fill a CPDDocumentHeader, write it to a CPDMemArchive,
 * check or alter raw bytes at known offsets and parse the result into a second header. The
 * document passed along supplies the store for header bytes that are not understood and the
 * version that PDSER_BY_DOCUMENT follows. The cipher and its switch are static state in CPDCrypto,
 * which the fixture resets after each test.
 */
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the archive from its start to its full size, so the position left by a write does not
// matter.
Bytes Contents(CPDMemArchive& ar) {
  return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

uint32_t U32(const Bytes& b, size_t at) {
  // Low byte first. The top byte is cast before the shift because it would otherwise be promoted
  // to int, and a value of 0x80 or more would be shifted into the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Widens each character to one 16-bit unit. The cast keeps a char above 127 from being
// sign-extended.
std::vector<unsigned short> Units(const char* s) {
  std::vector<unsigned short> u;
  for (; *s; ++s) u.push_back(static_cast<unsigned char>(*s));
  return u;
}

// An absent string comes out like an empty one, so tests that care about the difference check for
// nullptr themselves.
std::vector<unsigned short> Text(const unsigned short* p, unsigned short n) {
  return p == nullptr ? std::vector<unsigned short>{} : std::vector<unsigned short>(p, p + n);
}

// Reversible: every byte XOR 0x5A, plus one trailing marker byte, so that
// the enciphered form differs in length as a real cipher's may.
class FakeCipher : public IPDCipher {
 public:
  // Makes both directions fail without handing out a buffer.
  bool refuse = false;
  // Buffers handed out and not yet freed. Zero after a call shows that the header gave each one
  // back through Free.
  int live = 0;
  bool Encrypt(const unsigned char* in, unsigned long n, unsigned char*& out,
               unsigned long& outLen) override {
    if (refuse) return false;
    // The output is two bytes longer than the input, so an enciphered string still divides into
    // 16-bit units: 10 bytes become 12.
    out = static_cast<unsigned char*>(std::malloc(n + 2));
    for (unsigned long i = 0; i < n; ++i) out[i] = in[i] ^ 0x5A;
    out[n] = 0xEE;
    out[n + 1] = 0xEE;
    outLen = n + 2;
    ++live;
    return true;
  }
  bool Decrypt(const unsigned char* in, unsigned long n, unsigned char*& out,
               unsigned long& outLen) override {
    // The test for n < 2 comes first, so that in[n - 1] is never read for empty input and n - 2
    // cannot wrap. Input without the marker at its end, such as plain text, is rejected.
    if (refuse || n < 2 || in[n - 1] != 0xEE) return false;
    out = static_cast<unsigned char*>(std::malloc(n));
    for (unsigned long i = 0; i + 2 < n; ++i) out[i] = in[i] ^ 0x5A;
    outLen = n - 2;
    ++live;
    return true;
  }
  void Free(unsigned char* p) override {
    std::free(p);
    --live;
  }
};

class PDDocumentHeaderTest : public ::testing::Test {
 protected:
  void TearDown() override { CPDCrypto::ResetForTesting(); }

  static void Fill(CPDDocumentHeader& h, uint8_t version) {
    h.SetVersion(version);
    h.SetDocumentSize(100000).SetPageCount(7).SetSharingObjectOffset(900);
    // 5000 lies inside the document size of 100000. This matters because an offset at the
    // document's end reads back as -1.
    h.SetAnnotationObjectOffset(-1).SetLargeObjectOffset(5000);
    h.SetTimeCreate({{12, 34, 56, 78, 12}, 3456}).SetTimeLastChange({{1, 2, 3, 4, 5}, -2});
    h.SetSourceOsInfo({1, 2, 0x0304});
    h.SetDocAppType(1).SetOriginalDocVersion(101).SetHMFObjectFlag(true);
    h.SetOriginalDocType(L"pptx");
    const auto t = Units("Title"), d = Units("About"), a = Units("Ann");
    h.SetTitle(t.data(), static_cast<short>(t.size()));
    h.SetDescription(d.data(), static_cast<unsigned short>(d.size()));
    h.SetAuthor(a.data(), static_cast<unsigned short>(a.size()));
  }

  // Uses a fresh archive for each write, so the header starts at 0 and the positions stored in it
  // equal indexes into the returned bytes.
  Bytes Write(CPDDocumentHeader& h, unsigned char mode = PDSER_CURRENT) {
    CPDMemArchive ar;
    EXPECT_TRUE(h.SerializeToArchive(ar, doc_, mode));
    return Contents(ar);
  }

  CPDDocument doc_;
};

TEST_F(PDDocumentHeaderTest, NewHeaderWithoutStrings) {
  CPDDocumentHeader h;
  const Bytes b = Write(h, PDSER_EARLY);
  // With no strings set, the fixed part stands alone: 83 bytes for version 14, which is what a new
  // header has.
  ASSERT_EQ(b.size(), 83u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{'Z', 'P', 'D', 'F'}));
  EXPECT_EQ(b[4], 14);
  EXPECT_EQ(U16(b, 5), 83);
  EXPECT_EQ(U32(b, 37), 83u);          // page table right after the header
  EXPECT_EQ(U32(b, 49), 0xFFFFFFFFu);  // no large objects
  EXPECT_EQ(U32(b, 79), 0u);           // original type: four zero bytes
  // After a write the header object holds the same size and page table offset as the bytes.
  EXPECT_EQ(h.GetHeaderSize(), 83);
  EXPECT_EQ(h.GetPageTableOffset(), 83);
}

TEST_F(PDDocumentHeaderTest, VersionsRoundTrip) {
  struct Case {
    uint8_t version;
    // Bytes ahead of the first string; later versions have more of them.
    unsigned long fixed;
  };
  for (const Case c : {Case{5, 75}, Case{7, 79}, Case{13, 83}, Case{14, 83}}) {
    SCOPED_TRACE(c.version);
    CPDDocumentHeader h;
    Fill(h, c.version);
    const Bytes b = Write(h);
    // Strings are stored without a terminator at two bytes a unit, here 26 bytes, so version 5
    // gives 75 + 26 = 101 and version 14 gives 109.
    ASSERT_EQ(b.size(), c.fixed + 2 * (5 + 5 + 3));
    EXPECT_EQ(U16(b, 5), b.size());
    // The title lands right after the fixed part and its position says so.
    EXPECT_EQ(h.GetDocHeader().titlePos, static_cast<int32_t>(c.fixed));
    EXPECT_EQ(b[c.fixed], 'T');

    CPDMemArchive in(const_cast<unsigned char*>(b.data()), b.size(), 0);
    CPDDocumentHeader r;
    ASSERT_TRUE(r.SerializeFromArchive(in, doc_));
    EXPECT_EQ(in.Tell(), static_cast<long>(b.size()));
    EXPECT_EQ(r.GetVersion(), c.version);
    EXPECT_EQ(r.GetDocumentSize(), 100000u);
    EXPECT_EQ(r.GetPageCount(), 7u);
    EXPECT_EQ(r.GetSharingObjectOffset(), 900);
    EXPECT_EQ(r.GetTimeCreate().value, 3456);
    EXPECT_EQ(r.GetDocAppType(), 1);
    EXPECT_EQ(r.GetOriginalDocVersion(), 101);
    EXPECT_TRUE(r.GetHMFObjectFlag());
    EXPECT_EQ(Text(r.GetTitle(), r.GetTitleLength()), Units("Title"));
    EXPECT_EQ(Text(r.GetDescription(), r.GetDescriptionLength()), Units("About"));
    EXPECT_EQ(Text(r.GetAuthor(), r.GetAuthorLength()), Units("Ann"));
    // Large objects only from version 14; the original type from 6.
    EXPECT_EQ(r.GetLargeObjectOffset(), c.version >= 14 ? 5000 : -1);
    EXPECT_EQ(r.GetOriginalDocType(), c.version >= 6 ? PDUTF16String(L"PPT") : PDUTF16String());
    // Writing the parsed header again must give identical bytes, which also covers stored fields
    // not compared above.
    EXPECT_EQ(Write(r), b);
  }
}

TEST_F(PDDocumentHeaderTest, Version13StoresNoLargeObjectOffset) {
  CPDDocumentHeader h;
  // 500 is inside the document size of 1000, so it is the version and not the range that drops the
  // offset.
  h.SetVersion(13).SetLargeObjectOffset(500).SetDocumentSize(1000);
  EXPECT_EQ(U32(Write(h), 49), 0xFFFFFFFFu);
  h.SetVersion(14);
  EXPECT_EQ(U32(Write(h), 49), 500u);
  // An offset at the document's end is no section.
  h.SetLargeObjectOffset(1000);
  const Bytes b = Write(h);
  CPDMemArchive in(const_cast<unsigned char*>(b.data()), b.size(), 0);
  CPDDocumentHeader r;
  ASSERT_TRUE(r.ReadDocHeaderFromArchive(in));
  EXPECT_EQ(r.GetLargeObjectOffset(), -1);
}

TEST_F(PDDocumentHeaderTest, Version14KeepsItsExtraBytes) {
  CPDDocumentHeader h;
  Fill(h, 14);
  Bytes b = Write(h);
  const Bytes extra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The header grows from 109 to 119 bytes, so the size at offset 5 and the page table offset at
  // 37 are patched to agree with it.
  b.insert(b.end(), extra.begin(), extra.end());
  const uint16_t size = static_cast<uint16_t>(b.size());
  b[5] = static_cast<unsigned char>(size);
  b[6] = static_cast<unsigned char>(size >> 8);
  b[37] = b[5];  // page table after the longer header
  b[38] = b[6];
  // With a byte beyond the header, the position check below proves that reading stops at the
  // stated size and not at the end of the archive.
  b.push_back(0xAA);  // the next section's first byte

  CPDMemArchive in(b.data(), b.size(), 0);
  CPDDocumentHeader r;
  ASSERT_TRUE(r.SerializeFromArchive(in, doc_));
  EXPECT_EQ(in.Tell(), size);
  // An index other than -1 means that extra bytes were kept. They are in the document's store, so
  // r has to be written with the document it was read with.
  EXPECT_NE(r.GetUnrecogDataIndex(), -1);
  const Bytes header(b.begin(), b.begin() + size);
  EXPECT_EQ(Write(r, PDSER_CURRENT), header);
  doc_.SetVersion(14);
  EXPECT_EQ(Write(r, PDSER_BY_DOCUMENT), header);
  // Forms that carry no kept bytes.
  doc_.SetVersion(13);
  // The document's version decides here: r is still version 14, but a version 13 document gets the
  // 109-byte form.
  EXPECT_EQ(Write(r, PDSER_BY_DOCUMENT).size(), size - extra.size());
  EXPECT_EQ(Write(r, PDSER_EARLY).size(), size - extra.size());

  // The read-only look skips them without keeping.
  CPDMemArchive in2(b.data(), b.size(), 0);
  CPDDocumentHeader look;
  // This reader is given no document, so it has no store to put the bytes in.
  ASSERT_TRUE(look.ReadDocHeaderFromArchive(in2));
  EXPECT_EQ(in2.Tell(), size);
  EXPECT_EQ(look.GetUnrecogDataIndex(), -1);
}

TEST_F(PDDocumentHeaderTest, PositionsAreAbsoluteInTheArchive) {
  CPDDocumentHeader h;
  Fill(h, 14);
  CPDMemArchive ar;
  // Sixteen bytes ahead of the header make offsets from the archive's start differ from offsets
  // within the header: the title is at 16 + 83 = 99 and the page table at 16 + 109 = 125.
  const Bytes pdu = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  ar.Write(pdu.data(), pdu.size());
  ASSERT_TRUE(h.SerializeToArchive(ar, doc_, PDSER_CURRENT));
  EXPECT_EQ(h.GetDocHeader().titlePos, 16 + 83);
  EXPECT_EQ(h.GetPageTableOffset(), ar.GetArchiveSize());
  ar.Seek(CPDArchive::PDSeekBegin, 16);
  CPDDocumentHeader r;
  ASSERT_TRUE(r.SerializeFromArchive(ar, doc_));
  EXPECT_EQ(Text(r.GetAuthor(), r.GetAuthorLength()), Units("Ann"));
}

TEST_F(PDDocumentHeaderTest, RefusesHeadersThatPointOutside) {
  CPDDocumentHeader h;
  Fill(h, 14);
  const Bytes good = Write(h);
  struct Mutation {
    const char* what;
    size_t at;
    Bytes bytes;
  };
  // The good header has 109 bytes, with strings from 83 on. Size 82 is one short of the fixed part
  // and 255 is beyond the archive; title position 10 falls in the fixed part and 255 past the
  // header. 0xFFFFFFFE is -2, which, unlike -1, does not mean an absent string. The author length
  // becomes 0x1000, or 4096 units.
  const Mutation cases[] = {
      {"header size below the fixed part", 5, {82, 0}},
      {"header size beyond the archive", 5, {0xFF, 0x00}},
      {"title before the strings", 59, {10, 0, 0, 0}},
      {"title past the header", 59, {0xFF, 0, 0, 0}},
      {"negative position", 65, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"author longer than the header", 69, {0x00, 0x10}},
  };
  for (const Mutation& m : cases) {
    SCOPED_TRACE(m.what);
    Bytes b = good;
    std::memcpy(&b[m.at], m.bytes.data(), m.bytes.size());
    CPDMemArchive in(b.data(), b.size(), 0);
    CPDDocumentHeader r;
    // A value set beforehand shows that a refused read leaves the fields alone; the archive also
    // goes back to where the read began.
    r.SetPageCount(42);
    EXPECT_FALSE(r.SerializeFromArchive(in, doc_));
    EXPECT_EQ(in.Tell(), 0);
    EXPECT_EQ(r.GetPageCount(), 42u);  // untouched
    EXPECT_EQ(r.GetTitle(), nullptr);
  }
  // Cut anywhere inside: refused too.
  for (size_t n = 0; n < good.size(); n += 7) {
    // The lengths run from 0 to 105 in steps of 7, so they cover an empty archive, cuts in the
    // fixed part and cuts among the strings, but never the full 109 bytes.
    CPDMemArchive in(const_cast<unsigned char*>(good.data()), n, 0);
    CPDDocumentHeader r;
    EXPECT_FALSE(r.ReadDocHeaderFromArchive(in)) << n;
  }
  // A string at position -1 is absent, not an error.
  Bytes b = good;
  // This overwrites the title position alone. The length at offset 57 still says 5, yet 0 is
  // reported, so the position decides.
  std::memset(&b[59], 0xFF, 4);
  CPDMemArchive in(b.data(), b.size(), 0);
  CPDDocumentHeader r;
  ASSERT_TRUE(r.SerializeFromArchive(in, doc_));
  EXPECT_EQ(r.GetTitle(), nullptr);
  EXPECT_EQ(r.GetTitleLength(), 0);
}

TEST_F(PDDocumentHeaderTest, RefusesToWriteAHeaderPastSixteenBits) {
  CPDDocumentHeader h;
  // Two strings of 32000 units take 128000 bytes, more than the 16-bit header size can hold. With
  // a description of 100 units the total is 83 + 64000 + 200 = 64283, which fits.
  std::vector<unsigned short> big(32000, 'x');
  h.SetTitle(big.data(), 32000);
  h.SetDescription(big.data(), 32000);
  CPDMemArchive ar;
  EXPECT_FALSE(h.SerializeToArchive(ar, doc_, PDSER_CURRENT));
  // The refusal comes before anything is written, so the same archive can be used for the second
  // attempt.
  EXPECT_EQ(ar.GetArchiveSize(), 0);
  h.SetDescription(big.data(), 100);
  EXPECT_TRUE(h.SerializeToArchive(ar, doc_, PDSER_CURRENT));
}

TEST_F(PDDocumentHeaderTest, StringSettersAndOriginalType) {
  CPDDocumentHeader h;
  const auto t = Units("abc");
  // A zero length, a negative length and null text each leave the title null, not an empty string.
  h.SetTitle(t.data(), 0);
  EXPECT_EQ(h.GetTitle(), nullptr);
  h.SetTitle(t.data(), -1);
  EXPECT_EQ(h.GetTitle(), nullptr);
  h.SetTitle(nullptr, 3);
  EXPECT_EQ(h.GetTitle(), nullptr);
  h.SetTitle(t.data(), 3);
  ASSERT_NE(h.GetTitle(), nullptr);
  // The setter adds a terminator that the reported length does not count.
  EXPECT_EQ(h.GetTitle()[3], 0);  // terminated

  h.SetOriginalDocType(L"pptx");
  // The type is upper-cased, cut to three characters and padded with zeros, so the fourth byte is
  // zero. Null selects HMF.
  EXPECT_EQ(std::memcmp(h.GetDocHeader().originalType, "PPT\0", 4), 0);
  h.SetOriginalDocType(L"ab");
  EXPECT_EQ(std::memcmp(h.GetDocHeader().originalType, "AB\0\0", 4), 0);
  h.SetOriginalDocType(nullptr);
  EXPECT_EQ(std::memcmp(h.GetDocHeader().originalType, "HMF\0", 4), 0);

  auto c = h.Clone();
  EXPECT_EQ(Text(c->GetTitle(), c->GetTitleLength()), t);
  // Different pointers show that the clone has its own copy of the text.
  EXPECT_NE(c->GetTitle(), h.GetTitle());
}

TEST_F(PDDocumentHeaderTest, CipherOffWritesThePlainForm) {
  CPDDocumentHeader h;
  Fill(h, 14);
  const Bytes plain = Write(h);
  CPDMemArchive ar;
  // The flags select all three strings, but they have no effect while ciphering is not enabled.
  ASSERT_TRUE(h.EncryptToArchive(ar, doc_, PDSER_CURRENT, 0x0E));
  EXPECT_EQ(Contents(ar), plain);
}

TEST_F(PDDocumentHeaderTest, FakeCipherRoundTrip) {
  FakeCipher cipher;
  CPDCrypto::SetCipher(&cipher);
  CPDCrypto::SetEnabled(true);
  CPDDocumentHeader h;
  Fill(h, 14);
  CPDMemArchive ar;
  // Title and author enciphered, description plain.
  const unsigned char flags = CPDDocumentHeader::kCryptTitle | CPDDocumentHeader::kCryptAuthor;
  ASSERT_TRUE(h.EncryptToArchive(ar, doc_, PDSER_CURRENT, flags));
  EXPECT_EQ(cipher.live, 0);
  const Bytes b = Contents(ar);
  EXPECT_EQ(U16(b, 57), 6);  // (10 + 2) / 2 units
  // Offset 83 is the low byte of the title's first unit, enciphered.
  EXPECT_EQ(b[83], 'T' ^ 0x5A);

  ar.Seek(CPDArchive::PDSeekBegin, 0);
  CPDDocumentHeader r;
  // The reader needs the flags used for writing. Deciphering the plain description would fail, as
  // it does not end in the marker.
  ASSERT_TRUE(r.DecryptFromArchive(ar, doc_, flags));
  EXPECT_EQ(cipher.live, 0);
  EXPECT_EQ(ar.Tell(), ar.GetArchiveSize());
  EXPECT_EQ(Text(r.GetTitle(), r.GetTitleLength()), Units("Title"));
  EXPECT_EQ(Text(r.GetDescription(), r.GetDescriptionLength()), Units("About"));
  EXPECT_EQ(Text(r.GetAuthor(), r.GetAuthorLength()), Units("Ann"));
}

TEST_F(PDDocumentHeaderTest, RefusingCipherWritesStringsAsAbsent) {
  // The player: PKI on, no engine bound, so the cipher refuses.
  CPDCrypto::SetEnabled(true);
  CPDDocumentHeader h;
  Fill(h, 14);
  CPDMemArchive ar;
  const unsigned char all = 0x0E;
  // The write still succeeds, but a refused string is stored with length 0. The total of 83 bytes
  // shows that no text reaches the archive in plain form.
  ASSERT_TRUE(h.EncryptToArchive(ar, doc_, PDSER_CURRENT, all));
  const Bytes b = Contents(ar);
  EXPECT_EQ(b.size(), 83u);
  EXPECT_EQ(U16(b, 57), 0);
  EXPECT_EQ(U16(b, 63), 0);
  EXPECT_EQ(U16(b, 69), 0);
  ar.Seek(CPDArchive::PDSeekBegin, 0);
  CPDDocumentHeader r;
  // This succeeds although the cipher still refuses, because absent strings leave nothing to
  // decipher.
  ASSERT_TRUE(r.DecryptFromArchive(ar, doc_, all));
  EXPECT_EQ(r.GetTitle(), nullptr);
  EXPECT_EQ(r.GetDescription(), nullptr);
  EXPECT_EQ(r.GetAuthor(), nullptr);
  EXPECT_EQ(r.GetPageCount(), 7u);
}

TEST_F(PDDocumentHeaderTest, DecipherFailureIsAFailure) {
  FakeCipher cipher;
  CPDCrypto::SetCipher(&cipher);
  CPDCrypto::SetEnabled(true);
  CPDDocumentHeader h;
  Fill(h, 14);
  CPDMemArchive ar;
  ASSERT_TRUE(h.EncryptToArchive(ar, doc_, PDSER_CURRENT, 0x0E));
  // Refusal starts after the write, so the archive holds properly enciphered strings and just the
  // reading fails.
  cipher.refuse = true;
  ar.Seek(CPDArchive::PDSeekBegin, 0);
  CPDDocumentHeader r;
  // Unlike a header with bad positions, this one has its fixed fields parsed before the failure:
  // the page count is 7 and the position stays at the end, while the strings are left null.
  EXPECT_FALSE(r.DecryptFromArchive(ar, doc_, 0x0E));
  EXPECT_EQ(ar.Tell(), ar.GetArchiveSize());  // still at the header's end
  EXPECT_EQ(r.GetTitle(), nullptr);
  EXPECT_EQ(r.GetAuthor(), nullptr);
  EXPECT_EQ(r.GetPageCount(), 7u);
  EXPECT_EQ(cipher.live, 0);
}

}  // namespace
