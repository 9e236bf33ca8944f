#include "documentshare/HMF-SDK/HMFBase/hmf_property_bag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

namespace {

using hmftest::Hex;
using Bytes = std::vector<unsigned char>;

// A main record in memory-stream form: version 1, "TandorAud", own id 1,
// information 0 = 1234, no information 1, property 5 = "abc", no files,
// no events, no parent.
const char kMainRecord[] =
    "01000000 | 09000000 \"TandorAud\" | 01000000 | D2040000 | 00000000 |"
    " 01000000 05000000 0A000000 03000000 \"abc\" | 00000000 | 00000000 | 00000000 | FFFFFFFF";

// The same bag in archive form: rectangle, has-source flag and UTF-8 source
// come after the own id; one event source (7, u32 9).
const char kArchiveRecord[] =
    "01000000 | 09000000 \"TandorAud\" | 01000000 |"
    " 0A000000 14000000 1E000000 28000000 | 01 | 05000000 \"a.mp3\" |"
    " D2040000 | 02000000 \"ab\" |"
    " 01000000 05000000 0A000000 03000000 \"abc\" | 00000000 |"
    " 01000000 07000000 07000000 09000000 | 00000000 | 03000000";

tagHMFVariant Text(const char* ascii) {
  tagHMFVariant v;
  HMFVariantInit(&v);
  v.vt = HMF_VT_WSTR;
  const size_t n = std::strlen(ascii);
  v.pwszVal = new uint16_t[n + 1];
  for (size_t i = 0; i <= n; ++i) v.pwszVal[i] = static_cast<unsigned char>(ascii[i]);
  return v;
}

tagHMFVariant U32(uint32_t x) {
  tagHMFVariant v;
  HMFVariantInit(&v);
  v.vt = HMF_VT_UI4;
  v.ulVal = x;
  return v;
}

std::u16string TextOf(const tagHMFVariant& v) {
  std::u16string s;
  for (size_t i = 0; v.pwszVal != nullptr && v.pwszVal[i] != 0; ++i) s.push_back(v.pwszVal[i]);
  return s;
}

Bytes WriteMem(const CHMFPropertyBag& bag) {
  Bytes buf(4096);
  CHMFMemStream s(buf.data(), static_cast<unsigned long>(buf.size()));
  EXPECT_TRUE(bag.WriteToStream(&s));
  buf.resize(static_cast<size_t>(s.Seek(HMF_SEEK_CURRENT, 0)));
  return buf;
}

void ExpectCleared(const CHMFPropertyBag& bag) {
  EXPECT_STREQ(bag.GetName(), "");
  EXPECT_EQ(bag.GetOwnID(), 0u);
  EXPECT_EQ(bag.GetInfo0(), 0xFFFFFFFFu);
  EXPECT_EQ(bag.GetParentID(), 0xFFFFFFFFu);
  EXPECT_EQ(bag.GetUTF8Source(), nullptr);
  EXPECT_EQ(bag.GetInfo1Ascii(), nullptr);
  EXPECT_EQ(bag.GetPersistProps()->GetCount(), 0u);
  EXPECT_EQ(bag.GetEventSources()->GetEventCount(), 0u);
  EXPECT_EQ(bag.GetEventSinks()->GetEventCount(), 0u);
}

TEST(HMFPropertyBagTest, HandWrittenMainRecordReadsAndWritesBackByteIdentical) {
  Bytes in = Hex(kMainRecord);
  ASSERT_EQ(in.size(), 64u);
  CHMFMemStream s(in.data(), static_cast<unsigned long>(in.size()));
  CHMFPropertyBag bag;
  ASSERT_TRUE(bag.ReadFromStream(&s));
  EXPECT_STREQ(bag.GetName(), "TandorAud");
  EXPECT_EQ(bag.GetWideName(), L"TandorAud");
  EXPECT_EQ(bag.GetOwnID(), 1u);
  EXPECT_EQ(bag.GetInfo0(), 1234u);
  EXPECT_EQ(bag.GetParentID(), 0xFFFFFFFFu);
  // A memory stream carries no rectangle, flag or source.
  EXPECT_EQ(bag.GetRect().left, -1);
  EXPECT_FALSE(bag.HasSource());
  EXPECT_EQ(bag.GetUTF8Source(), nullptr);
  tagHMFVariant v;
  HMFVariantInit(&v);
  ASSERT_EQ(bag.GetPersistProps()->GetProperty(5, &v), 0);
  EXPECT_EQ(v.vt, static_cast<uint32_t>(HMF_VT_WSTR));
  EXPECT_EQ(TextOf(v), u"abc");
  HMFVariantClear(&v);

  EXPECT_EQ(WriteMem(bag), in);
}

TEST(HMFPropertyBagTest, ArchiveFormCarriesRectangleSourceAndEvents) {
  Bytes in = Hex(kArchiveRecord);
  CPDMemArchive ar(in.data(), static_cast<unsigned long>(in.size()), 0);
  CHMFPropertyBag bag;
  ASSERT_TRUE(bag.ReadFromPd(ar, 16, 0));
  EXPECT_EQ(bag.GetRect().left, 10);
  EXPECT_EQ(bag.GetRect().top, 20);
  EXPECT_EQ(bag.GetRect().right, 30);
  EXPECT_EQ(bag.GetRect().bottom, 40);
  EXPECT_TRUE(bag.HasSource());
  EXPECT_STREQ(bag.GetUTF8Source(), "a.mp3");
  EXPECT_EQ(bag.GetSource(), L"a.mp3");
  EXPECT_STREQ(bag.GetInfo1Ascii(), "ab");
  EXPECT_EQ(bag.GetInfo1(), L"ab");
  EXPECT_EQ(bag.GetParentID(), 3u);
  unsigned long id = 0;
  tagHMFVariant v;
  HMFVariantInit(&v);
  ASSERT_EQ(bag.GetEventSources()->GetEvent(0, &id, &v, nullptr), 0);
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(v.ulVal, 9u);

  CPDMemArchive out;
  ASSERT_TRUE(bag.WriteToPd(out));
  EXPECT_EQ(Bytes(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize()), in);

  // Only format version 16 is read.
  for (unsigned long version : {0x1000000ul, 0x2020719ul, 0x3030630ul, 15ul}) {
    CPDMemArchive again(in.data(), static_cast<unsigned long>(in.size()), 0);
    EXPECT_FALSE(bag.ReadFromPd(again, version, 0)) << version;
  }
}

TEST(HMFPropertyBagTest, TruncatedCopiesFailAndLeaveTheBagCleared) {
  for (const char* record : {kMainRecord, kArchiveRecord}) {
    const Bytes whole = Hex(record);
    for (size_t len = 0; len < whole.size(); ++len) {
      Bytes part(whole.begin(), whole.begin() + len);
      CHMFPropertyBag bag;
      ASSERT_EQ(bag.InitOnFile(L"TandorVdo", L"x", 5), 1);  // something to clear
      bool ok;
      if (record == kMainRecord) {
        CHMFMemStream s(part.data(), static_cast<unsigned long>(part.size()));
        ok = bag.ReadFromStream(&s);
      } else {
        CPDMemArchive ar(part.data(), static_cast<unsigned long>(part.size()), 0);
        ok = bag.ReadFromPd(ar, 16, 0);
      }
      EXPECT_FALSE(ok) << len;
      ExpectCleared(bag);
    }
  }
}

TEST(HMFPropertyBagTest, RefusedRecords) {
  std::string longName = "00010000 ";  // a 256-byte name
  longName.push_back('"');
  longName.append(256, 'n');
  longName += "\" 01000000";
  const char* cases[] = {
      "02000000 | 00000000",  // version 2
      longName.c_str(),
      // a stored file count of 1
      "01000000 | 00000000 | 01000000 | FFFFFFFF | 00000000 | 00000000 | 01000000 07000000",
      // a property count that the bytes left cannot hold
      "01000000 | 00000000 | 01000000 | FFFFFFFF | 00000000 | FFFFFFFF 05000000 00000000",
  };
  for (const char* c : cases) {
    Bytes in = Hex(c);
    CHMFMemStream s(in.data(), static_cast<unsigned long>(in.size()));
    CHMFPropertyBag bag;
    EXPECT_FALSE(bag.ReadFromStream(&s)) << c;
    ExpectCleared(bag);
  }

  // Writing a bag whose file set holds an id fails.
  CHMFPropertyBag bag;
  ASSERT_EQ(bag.GetPersistFiles()->SetFile(3, nullptr), 0);
  Bytes buf(256);
  CHMFMemStream s(buf.data(), static_cast<unsigned long>(buf.size()));
  EXPECT_FALSE(bag.WriteToStream(&s));
}

TEST(HMFPropertyBagTest, PropertySetSlotOrder) {
  CHMFPropSet set;
  struct Step {
    unsigned long id;
    unsigned long capacity;
    unsigned long slot;
  };
  const Step steps[] = {{1, 4, 0}, {2, 8, 4}, {3, 8, 3}, {4, 8, 2}, {5, 8, 1}, {6, 12, 8}};
  for (const Step& st : steps) {
    tagHMFVariant v = U32(static_cast<uint32_t>(st.id * 10));
    EXPECT_EQ(set.SetProperty(st.id, &v), 1);
    EXPECT_EQ(set.GetCapacity(), st.capacity) << st.id;
    ASSERT_NE(set.GetSlot(st.slot), nullptr) << st.id;
    EXPECT_EQ(set.GetSlot(st.slot)->m_dwID, st.id);
  }
  // 1, 5, 4, 3, 2 moved to slots 0-4 when the array grew the second time.
  for (unsigned long i = 0; i < 5; ++i) {
    const unsigned long order[] = {1, 5, 4, 3, 2};
    EXPECT_EQ(set.GetSlot(i)->m_dwID, order[i]);
  }
  Bytes buf(256);
  CHMFMemStream s(buf.data(), static_cast<unsigned long>(buf.size()));
  ASSERT_TRUE(set.WriteToStream(&s));
  std::vector<uint32_t> stored;
  for (size_t off = 4; off < 4 + 6 * 12; off += 12) {
    uint32_t id;
    std::memcpy(&id, &buf[off], 4);
    stored.push_back(id);
  }
  EXPECT_EQ(stored, (std::vector<uint32_t>{1, 5, 4, 3, 2, 6}));

  // An existing id is replaced in place.
  tagHMFVariant seven = U32(7);
  EXPECT_EQ(set.SetProperty(4, &seven), 1);
  EXPECT_EQ(set.GetCount(), 6u);
  tagHMFVariant got;
  HMFVariantInit(&got);
  ASSERT_EQ(set.GetProperty(4, &got), 0);
  EXPECT_EQ(got.ulVal, 7u);

  // All removed: the next set grows by 4 and lands at the old capacity.
  for (unsigned long id = 1; id <= 6; ++id) EXPECT_EQ(set.RemoveProperty(id), 0);
  EXPECT_EQ(set.RemoveProperty(1), HMF_E_NOTFOUND);
  EXPECT_EQ(set.GetProperty(1, &got), HMF_E_NOTFOUND);
  EXPECT_EQ(set.SetProperty(9, &seven), 1);
  EXPECT_EQ(set.GetCapacity(), 16u);
  ASSERT_NE(set.GetSlot(12), nullptr);
  EXPECT_EQ(set.GetSlot(12)->m_dwID, 9u);
}

TEST(HMFPropertyBagTest, EventOrderIsReversedOnReadAndAgainOnWrite) {
  Bytes in = Hex("03000000 | 01000000 00000000 | 02000000 00000000 | 03000000 00000000");
  CHMFMemStream s(in.data(), static_cast<unsigned long>(in.size()));
  CHMFEventSet set;
  ASSERT_TRUE(set.ReadFromStream(&s));
  unsigned long id = 0;
  ASSERT_EQ(set.GetEvent(0, &id, nullptr, nullptr), 0);
  EXPECT_EQ(id, 3u);
  EXPECT_EQ(set.GetEvent(3, &id, nullptr, nullptr), HMF_E_NOTFOUND);
  Bytes out(in.size());
  CHMFMemStream w(out.data(), static_cast<unsigned long>(out.size()));
  ASSERT_TRUE(set.WriteToStream(&w));
  EXPECT_EQ(out, Hex("03000000 | 03000000 00000000 | 02000000 00000000 | 01000000 00000000"));

  // Data of a known id is replaced; an unknown id adds nothing.
  tagHMFVariant v = U32(4);
  EXPECT_EQ(set.SetEventData(2, &v), 1);
  EXPECT_EQ(set.SetEventData(8, &v), 0);
  EXPECT_EQ(set.GetEventCount(), 3u);
  tagHMFVariant got;
  HMFVariantInit(&got);
  ASSERT_EQ(set.LookupEvent(2, &got), 0);
  EXPECT_EQ(got.ulVal, 4u);
  EXPECT_EQ(set.LookupEvent(8, &got), HMF_E_NOTFOUND);

  // A failed entry ends the read with what was read so far.
  Bytes cut = Hex("03000000 | 01000000 00000000 | 02000000 0D000000 | 00000000 00000000");
  CHMFMemStream c(cut.data(), static_cast<unsigned long>(cut.size()));
  EXPECT_FALSE(set.ReadFromStream(&c));
  EXPECT_EQ(set.GetEventCount(), 1u);
}

TEST(HMFPropertyBagTest, ExtraDataCarriesFullTextsAndTheMainRecordOnlyAscii) {
  CHMFPropertyBag bag;
  ASSERT_EQ(bag.InitOnFile(L"TandorWeb", L"http://e/\u00e9", 0), 1);
  tagHMFVariant url = Text("ab");
  url.pwszVal[1] = 0xE9;  // "a\u00e9"
  ASSERT_EQ(bag.GetPersistProps()->SetProperty(5, &url), 1);
  tagHMFVariant empty = Text("");
  ASSERT_EQ(bag.GetPersistProps()->SetProperty(6, &empty), 1);

  CPDMemArchive ar;
  ASSERT_TRUE(bag.WriteToPd(ar));
  const long extraAt = ar.Tell();
  ASSERT_TRUE(bag.WriteExtraDataToPD(ar));
  const Bytes extra(ar.GetBuffer() + extraAt, ar.GetBuffer() + ar.GetArchiveSize());
  EXPECT_EQ(extra,
            Hex("09000000 5400 6100 6E00 6400 6F00 7200 5700 6500 6200 |"
                " 0A000000 6800 7400 7400 7000 3A00 2F00 2F00 6500 2F00 E900 |"
                " 00000000 |"
                " 02000000 05000000 0C000000 02000000 6100 E900 | 06000000 0C000000 00000000"));

  ar.Seek(CPDArchive::PDSeekBegin, 0);
  CHMFPropertyBag back;
  ASSERT_TRUE(back.ReadFromPd(ar, 16, 0));
  tagHMFVariant v;
  HMFVariantInit(&v);
  ASSERT_EQ(back.GetPersistProps()->GetProperty(5, &v), 0);
  EXPECT_EQ(TextOf(v), u"a");  // the main record keeps the part before the accent
  HMFVariantClear(&v);
  ASSERT_EQ(back.GetPersistProps()->GetProperty(6, &v), 0);
  EXPECT_EQ(v.pwszVal, nullptr);  // empty text comes back null
  ASSERT_TRUE(back.ReadExtraDataFromPD(ar));
  ASSERT_EQ(back.GetPersistProps()->GetProperty(5, &v), 0);
  EXPECT_EQ(TextOf(v), u"a\u00e9");
  EXPECT_EQ(back.GetSource(), L"http://e/\u00e9");
  EXPECT_STREQ(back.GetUTF8Source(), "http://e/\xc3\xa9");
  HMFVariantClear(&v);
  HMFVariantClear(&url);
  HMFVariantClear(&empty);

  // A name of 256 units fails the extra-data read.
  Bytes longName = Hex("00010000");
  longName.resize(4 + 512, 'n');
  CHMFMemStream s(longName.data(), static_cast<unsigned long>(longName.size()));
  EXPECT_FALSE(back.ReadExtraDataFromStream(s));
}

TEST(HMFPropertyBagTest, InitOnFileRefusesLongNamesAndKeepsTheSize) {
  CHMFPropertyBag bag;
  const std::wstring longName(256, L'n');
  EXPECT_EQ(bag.InitOnFile(longName.c_str(), L"x", 1), 0);
  EXPECT_EQ(bag.GetOwnID(), 0u);
  ASSERT_EQ(bag.InitOnFile(L"TandorAud", L"/m/a.wav", 1234), 1);
  EXPECT_STREQ(bag.GetName(), "TandorAud");
  EXPECT_EQ(bag.GetOwnID(), 1u);
  EXPECT_EQ(bag.GetInfo0(), 1234u);
  EXPECT_STREQ(bag.GetUTF8Source(), "/m/a.wav");
}

}  // namespace
