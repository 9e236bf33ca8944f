#include "documentshare/zpdf/pdcore/pdobj/pd_encrypted_object.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_cipher.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_record.h"

namespace {

using namespace pdobjtest;

class EncryptedTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    CPDCrypto::SetCipher(&cipher);
  }
  void TearDown() override {
    CPDCrypto::ResetForTesting();
    ObjectTest::TearDown();
  }

  Bytes Encipher(const Bytes& plain) {
    Bytes out = plain;
    for (unsigned char& b : out) b ^= cipher.key;
    return out;
  }
  // A wrapper record (current form) around the enciphered bytes.
  Bytes Wrap(const Bytes& plain, unsigned long id = 7) {
    CPDEncryptedObject wrapper(&doc);
    wrapper.SetObjectID(id);
    const Bytes enciphered = Encipher(plain);
    wrapper.SetEncryptedData(enciphered.size(), enciphered.data());
    return Write(wrapper, PDSER_CURRENT);
  }

  PDTestCipher cipher;
};

TEST_F(EncryptedTest, HandWrittenWrapperReadsAndWritesBack) {
  const struct {
    const char* current;
    const char* early;
    unsigned short length;
  } cases[] = {
      {"05 00 FD 0A 07  03 00 AA BB CC", "FD 00 09 07  03 00 AA BB CC", 3},
      {"05 00 FD 07 07  00 00", "FD 00 06 07  00 00", 0},
  };
  for (const auto& c : cases) {
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      SCOPED_TRACE(std::string(c.current) + (mode == PDSER_EARLY ? " early" : " current"));
      const Bytes record = Hex(mode == PDSER_EARLY ? c.early : c.current);
      CPDEncryptedObject wrapper(&doc);
      ASSERT_TRUE(Read(wrapper, record, mode));
      EXPECT_EQ(wrapper.GetObjectID(), 7u);
      EXPECT_EQ(wrapper.GetEncryptedLength(), c.length);
      EXPECT_EQ(wrapper.GetEncryptedData() == nullptr, c.length == 0);
      EXPECT_EQ(wrapper.GetSerializeSize(), c.length + 14u);
      EXPECT_EQ(Write(wrapper, mode), record);
    }
  }
}

TEST_F(EncryptedTest, SizeFieldWidthFollowsTheLength) {
  const struct {
    unsigned long length;
    int width;
  } cases[] = {{3, 1}, {199, 1}, {200, 2}, {0xEFFF, 2}, {0xF000, 4}, {0xFFFF, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes data(c.length, 0x42);
    CPDEncryptedObject wrapper(&doc);
    ASSERT_TRUE(wrapper.SetEncryptedData(c.length, data.data()));
    const Bytes record = Write(wrapper, PDSER_CURRENT);
    EXPECT_EQ(SizeWidthOf(record), c.width);
    CPDEncryptedObject back(&doc);
    ASSERT_TRUE(Read(back, record, PDSER_CURRENT));
    EXPECT_EQ(back.GetEncryptedLength(), c.length);
  }
  CPDEncryptedObject wrapper(&doc);
  const Bytes tooLong(0x10000, 1);
  EXPECT_FALSE(wrapper.SetEncryptedData(tooLong.size(), tooLong.data()));
  EXPECT_EQ(wrapper.GetEncryptedLength(), 0);
}

TEST_F(EncryptedTest, UnwrapsOnlyAnnotationsAndPointers) {
  for (unsigned type : {48u, 63u, 64u, 68u, 71u, 72u, 73u, 253u}) {
    SCOPED_TRACE(type);
    cipher.handedOut = cipher.freed = 0;
    // An inner record of that type: id 9, three body bytes.
    const Bytes inner = {5, 0, static_cast<unsigned char>(type), 8, 9, 1, 2, 3};
    const Bytes record = Concat(Wrap(inner), Hex("05 00 06 0A 00  05 23 00 00 00"));
    Bytes copy = record;
    CPDMemArchive ar(copy.data(), copy.size(), 0);
    auto obj = CPDEncryptedObject::DecryptFromArchive(ar, &doc, PDSER_CURRENT);
    const bool wrapped = type >= 64 && type <= 72;
    ASSERT_EQ(obj != nullptr, wrapped);
    if (wrapped) {
      EXPECT_EQ(obj->GetObjectType(), type);
      EXPECT_EQ(obj->GetObjectID(), 9u);
    }
    // The wrapper is consumed and the deciphered bytes went back.
    EXPECT_EQ(ar.Tell(), static_cast<long>(record.size() - 10));
    EXPECT_EQ(cipher.handedOut, 1);
    EXPECT_EQ(cipher.freed, 1);
  }
}

TEST_F(EncryptedTest, UnwrapFailures) {
  const Bytes inner = {5, 0, 64, 8, 9, 1, 2, 3};
  const struct {
    const char* name;
    Bytes record;
    bool withDocument;
    bool withCipher;
    long end;  // archive position afterwards
  } cases[] = {
      {"no document", Wrap(inner), false, true, 0},
      {"no cipher", Wrap(inner), true, false, 15},
      // The inner record claims 9 bytes of the 8 deciphered.
      {"inner record too long", Wrap(Bytes{5, 0, 64, 9, 9, 1, 2, 3}), true, true, 15},
      {"empty wrapper", Hex("05 00 FD 07 07  00 00"), true, true, 7},
      {"wrapper cut short", Hex("05 00 FD 0A 07  03 00 AA"), true, true, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cipher.handedOut = cipher.freed = 0;
    CPDCrypto::SetCipher(c.withCipher ? &cipher : nullptr);
    Bytes copy = c.record;
    CPDMemArchive ar(copy.data(), copy.size(), 0);
    EXPECT_EQ(CPDEncryptedObject::DecryptFromArchive(ar, c.withDocument ? &doc : nullptr,
                                                     PDSER_CURRENT),
              nullptr);
    EXPECT_EQ(ar.Tell(), c.end);
    EXPECT_EQ(cipher.freed, cipher.handedOut);
  }
}

TEST_F(EncryptedTest, EncryptThenDecryptGivesTheObjectBack) {
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(mode);
    PDTestRecord note(&doc);
    note.SetObjectType(69);
    note.SetObjectID(0x1234);
    note.body = {1, 2, 3, 4};
    CPDMemArchive ar;
    CPDEncryptedObject::EncryptToArchive(note, ar, mode);
    EXPECT_EQ(cipher.freed, cipher.handedOut);
    // The wrapper carries the object's id and not its bytes in the clear.
    CPDEncryptedObject wrapper(&doc);
    ar.Seek(CPDArchive::PDSeekBegin, 0);
    ASSERT_TRUE(wrapper.SerializeFromArchive(ar, mode, nullptr));
    EXPECT_EQ(wrapper.GetObjectID(), 0x1234u);
    EXPECT_EQ(wrapper.GetObjectType(), 253);
    const Bytes plain = Write(note, mode);
    ASSERT_EQ(wrapper.GetEncryptedLength(), plain.size());
    EXPECT_EQ(Bytes(wrapper.GetEncryptedData(), wrapper.GetEncryptedData() + plain.size()),
              Encipher(plain));

    ar.Seek(CPDArchive::PDSeekBegin, 0);
    auto back = CPDEncryptedObject::DecryptFromArchive(ar, &doc, mode);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetObjectType(), 69);
    EXPECT_EQ(back->GetObjectID(), 0x1234u);
    EXPECT_EQ(Write(*back, mode), plain);
    EXPECT_EQ(cipher.freed, cipher.handedOut);
  }
}

TEST_F(EncryptedTest, EncryptFailuresThrowTheirCodes) {
  const struct {
    const char* name;
    bool document;
    bool bound;
    bool refuse;
    bool empty;
    unsigned long size;
    int code;
  } cases[] = {
      {"object cannot be written", false, true, false, false, 0, -1},
      {"no cipher", true, false, false, false, 0, -3},
      {"cipher refuses", true, true, true, false, 0, -3},
      {"cipher gives no bytes", true, true, false, true, 0, -4},
      {"result beyond 16 bits", true, true, false, false, 0x10000, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PDTestCipher test;
    test.refuse = c.refuse;
    test.empty = c.empty;
    test.encryptedSize = c.size;
    CPDCrypto::SetCipher(c.bound ? &test : nullptr);
    PDTestRecord note(c.document ? &doc : nullptr);
    note.SetObjectType(64);
    note.body = {1};
    CPDMemArchive ar;
    int code = 0;
    try {
      CPDEncryptedObject::EncryptToArchive(note, ar, PDSER_CURRENT);
    } catch (const CPDException& e) {
      code = e.GetCode();
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(ar.GetArchiveSize(), 0);
    EXPECT_EQ(test.freed, test.handedOut);
  }
}

}  // namespace
