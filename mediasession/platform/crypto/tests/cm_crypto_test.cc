/*
 * Runs the crypto module's AES, digest, file and error-sink functions, and instances made by
 * CreateCrypto, and checks result codes, output bytes and trace text. The base fixture collects
 * trace lines while a test runs, so a test can tell which message a refusal left. The file fixture
 * adds a temporary directory to that. Buffers that the calls allocate go into small owners, which
 * give them to ICmCrypto::Free at the end of the test, also when an ASSERT returns early.
 */
#include "mediasession/platform/crypto/cm_crypto.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/util_adapter_trace.h"

namespace {

using Bytes = std::vector<unsigned char>;

// SetUp must run before the code under test, or its trace lines are not collected.
class CryptoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_external_trace_mask(2);
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines_.emplace_back(line); });
  }
  // The capture holds this, so it has to be replaced before the fixture is destroyed; a later
  // trace would otherwise write to a dead lines_.
  void TearDown() override { util_set_trace_capture_for_testing({}); }
  // Looks for a substring in the lines since SetUp. Nothing clears them between calls, so a text
  // that an earlier call in the same test also traced proves nothing about the later one.
  bool HasLine(const std::string& part) const {
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines_;
};

Bytes Key16() { return Bytes(16, 0x42); }

// Its p is passed as the output pointer of a call and freed on scope exit, null included. Two
// owners must not hold the same buffer, or it is freed twice.
struct Owned {
  unsigned char* p = nullptr;
  ~Owned() { ICmCrypto::Free(p); }
};

TEST_F(CryptoTest, BlockModeFillsTheLastBlockWithZeros) {
  Bytes in(20);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<unsigned char>(i + 1);
  Bytes key = Key16();
  Owned enc, dec;
  int enc_len = 0, dec_len = 0;
  ASSERT_EQ(ICmCrypto::CryptoDataEx(in.data(), 20, key.data(), 16, 1, enc.p, enc_len, 0, nullptr, 0,
                                    ICmCrypto::DataCrypto_AES),
            CM_RESULT_OK);
  ASSERT_EQ(enc_len, 32);
  ASSERT_EQ(ICmCrypto::CryptoDataEx(enc.p, 32, key.data(), 16, 0, dec.p, dec_len, 0, nullptr, 0,
                                    ICmCrypto::DataCrypto_AES),
            CM_RESULT_OK);
  Bytes expected = in;
  // Bytes 1 to 20 followed by twelve zeros: the fill is plain zeros, with no count of added bytes
  // as PKCS#7 padding would have.
  expected.resize(32, 0);
  EXPECT_EQ(Bytes(dec.p, dec.p + dec_len), expected);

  // The same as bare AES-CBC of the zero-filled input under the default IV.
  Bytes bare(32);
  // The calls above passed a null IV of length 0; equal output here pins that to kCmAesDefaultIV
  // in CBC mode.
  ASSERT_TRUE(evpwrap::AesCrypt(evpwrap::AesMode::kCbc, true, key.data(), 16, kCmAesDefaultIV,
                                expected.data(), 32, bare.data()));
  EXPECT_EQ(Bytes(enc.p, enc.p + 32), bare);
}

// Stream mode keeps the length, 7 bytes in and 7 out, with no fill. An IV of 8 bytes gives the
// same output as no IV at all: it is neither refused nor stretched.
TEST_F(CryptoTest, StreamModeUndoesItselfAndShortIvActsAsNone) {
  Bytes in = {1, 2, 3, 4, 5, 6, 7};
  Bytes key = Key16();
  Bytes iv8(8, 0x11);
  Owned a, b, c;
  int la = 0, lb = 0, lc = 0;
  ASSERT_EQ(ICmCrypto::CryptoDataEx(in.data(), 7, key.data(), 16, 1, a.p, la, 1, nullptr, 0,
                                    ICmCrypto::DataCrypto_AES),
            CM_RESULT_OK);
  ASSERT_EQ(la, 7);
  // The encrypt flag stays 1 for the way back: applying the same key stream a second time restores
  // the input.
  ASSERT_EQ(ICmCrypto::CryptoDataEx(a.p, 7, key.data(), 16, 1, b.p, lb, 1, nullptr, 0,
                                    ICmCrypto::DataCrypto_AES),
            CM_RESULT_OK);
  EXPECT_EQ(Bytes(b.p, b.p + lb), in);
  ASSERT_EQ(ICmCrypto::CryptoDataEx(in.data(), 7, key.data(), 16, 1, c.p, lc, 1, iv8.data(), 8,
                                    ICmCrypto::DataCrypto_AES),
            CM_RESULT_OK);
  EXPECT_EQ(Bytes(c.p, c.p + lc), Bytes(a.p, a.p + la));
}

// Each refusal must leave both outputs as they were, so out starts as null and out_len as -1, a
// value no successful call would give.
TEST_F(CryptoTest, RefusalsHandNothingOut) {
  Bytes in(32, 9);
  struct Case {
    const char* name;
    int in_len;
    int key_len;
    signed char encrypt;
    signed char stream;
    // An int, so that the table can hold values that are not enumerators; the cast happens at the
    // call.
    int type;
    CmResult expected;
  } const cases[] = {
      {"unknown type", 32, 16, 1, 0, 513, CM_RESULT_INVALID_ARGUMENT},
      {"key of 15 bytes", 32, 15, 1, 0, 512, CM_RESULT_INVALID_ARGUMENT},
      {"key of 17 bytes, stream", 32, 17, 1, 1, 512, CM_RESULT_INVALID_ARGUMENT},
      {"partial block deciphered", 20, 16, 0, 0, 512, CM_RESULT_INVALID_ARGUMENT},
  };
  // Longer than any key_len in the table, so the 17-byte case still points at real memory. The
  // 20-byte input is refused here for deciphering, though enciphering accepts that length.
  Bytes key(32, 3);
  for (const auto& c : cases) {
    unsigned char* out = nullptr;
    int out_len = -1;
    EXPECT_EQ(ICmCrypto::CryptoDataEx(in.data(), c.in_len, key.data(), c.key_len, c.encrypt, out,
                                      out_len, c.stream, nullptr, 0,
                                      static_cast<ICmCrypto::CryptoType>(c.type)),
              c.expected)
        << c.name;
    EXPECT_EQ(out, nullptr) << c.name;
    EXPECT_EQ(out_len, -1) << c.name;
  }
  EXPECT_TRUE(HasLine("CCmDataCryptoHandler::CryptoData, unknown type, nType=513"));
  unsigned char* out = nullptr;
  int out_len = 0;
  // A null input has its own result code and an assert line naming the parameter, unlike the bad
  // lengths above.
  EXPECT_EQ(ICmCrypto::CryptoDataEx(nullptr, 1, key.data(), 16, 1, out, out_len, 0, nullptr, 0,
                                    ICmCrypto::DataCrypto_AES),
            CM_RESULT_NULL_POINTER);
  EXPECT_TRUE(HasLine(" Assert failed: lpInData["));
}

// With a buffer supplied by the caller, block mode does not fill up a partial block: 20 % 16 is 4,
// so the call fails, where ICmCrypto::CryptoDataEx would produce 32 bytes.
TEST_F(CryptoTest, CallerBufferBlockModeTakesWholeBlocksOnly) {
  Bytes in(20, 5), key = Key16();
  // The 0xee fill shows whether a refused call wrote anything.
  Bytes out(32, 0xee);
  unsigned char* p = out.data();
  int len = 0;
  EXPECT_EQ(IExtAesCrypto::CryptoDataEx(in.data(), 20, key.data(), 16, 1, p, len, 0, nullptr, 0),
            CM_RESULT_FAILURE);
  EXPECT_EQ(out, Bytes(32, 0xee));
  EXPECT_TRUE(HasLine("Assert failed: (iInDataLength % AES_BLOCK_SIZE) == 0"));

  Bytes in32(32, 5);
  ASSERT_EQ(IExtAesCrypto::CryptoDataEx(in32.data(), 32, key.data(), 16, 1, p, len, 0, nullptr, 0),
            CM_RESULT_OK);
  EXPECT_EQ(len, 32);
  Bytes back(32);
  unsigned char* q = back.data();
  ASSERT_EQ(IExtAesCrypto::CryptoDataEx(out.data(), 32, key.data(), 16, 0, q, len, 0, nullptr, 0),
            CM_RESULT_OK);
  EXPECT_EQ(back, in32);
  // A null output buffer is a failure here; this interface does not allocate one, even in stream
  // mode.
  unsigned char* none = nullptr;
  EXPECT_EQ(IExtAesCrypto::CryptoDataEx(in32.data(), 32, key.data(), 16, 1, none, len, 1, nullptr, 0),
            CM_RESULT_FAILURE);
}

TEST_F(CryptoTest, DigestsAllocateAndCheckInput) {
  // An empty message still needs a non-null pointer, so the address of one byte is passed with
  // length 0.
  unsigned char empty = 0;
  Owned md5, sha, mac;
  ASSERT_EQ(ICmCrypto::MD5(&empty, 0, md5.p), CM_RESULT_OK);
  const unsigned char md5_empty[16] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                       0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
  EXPECT_EQ(Bytes(md5.p, md5.p + 16), Bytes(md5_empty, md5_empty + 16));
  unsigned char abc[] = {'a', 'b', 'c'};
  ASSERT_EQ(ICmCrypto::SHA256(abc, 3, sha.p), CM_RESULT_OK);
  // Checking the first and last byte of the known digest catches a result that is cut short or
  // shifted.
  EXPECT_EQ(sha.p[0], 0xba);
  EXPECT_EQ(sha.p[31], 0xad);
  int mac_len = 0;
  unsigned char key[] = {'J', 'e', 'f', 'e'};
  std::string data = "what do ya want for nothing?";
  ASSERT_EQ(ICmCrypto::HMacSha256(reinterpret_cast<unsigned char*>(data.data()),
                                  static_cast<unsigned>(data.size()), key, 4, mac.p, mac_len),
            CM_RESULT_OK);
  EXPECT_EQ(mac_len, 32);
  EXPECT_EQ(mac.p[0], 0x5b);
  EXPECT_EQ(mac.p[31], 0x43);

  unsigned char* none = nullptr;
  EXPECT_EQ(ICmCrypto::MD5(nullptr, 3, none), CM_RESULT_NULL_POINTER);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(HasLine("Assert failed: lpInData"));

  // The 7 is a marker: SHA1 with length 0 returns null and must leave it in place. On success the
  // function returns the caller's own buffer.
  unsigned char out[20] = {7};
  EXPECT_EQ(IExtCommUtils::SHA1(abc, 0, out), nullptr);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(IExtCommUtils::SHA1(abc, 3, out), out);
  EXPECT_EQ(out[0], 0xa9);
  EXPECT_EQ(out[19], 0x9d);
}

TEST_F(CryptoTest, SessionKeysAreFreshAndOfTheTwoLengths) {
  ICmCrypto* c = CreateCrypto();
  ASSERT_NE(c, nullptr);
  // A new instance does not count its creator, so one AddReference is matched by one
  // ReleaseReference, which returns 0 at the end.
  c->AddReference();
  Owned a, b;
  ASSERT_EQ(c->CreateSessionKey(32, a.p), CM_RESULT_OK);
  ASSERT_EQ(c->CreateSessionKey(32, b.p), CM_RESULT_OK);
  EXPECT_NE(Bytes(a.p, a.p + 32), Bytes(b.p, b.p + 32));
  // Unequal halves rule out a 32-byte key made by repeating one 16-byte block.
  EXPECT_NE(Bytes(a.p, a.p + 16), Bytes(a.p + 16, a.p + 32));
  EXPECT_TRUE(HasLine("INFO: CCmCrypto::CreateSessionKey, iKeyLen=32"));
  unsigned char* none = nullptr;
  // 24 bytes is a valid AES key length, yet it is refused here.
  EXPECT_EQ(c->CreateSessionKey(24, none), CM_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(c->ReleaseReference(), 0);
}

TEST_F(CryptoTest, ModesAndDestroyOfAFreshInstance) {
  auto* c = static_cast<CCmCrypto*>(CreateCrypto());
  c->AddReference();
  // A refused type changes nothing: the key exchange type read next is still the initial one.
  EXPECT_EQ(c->SetMode(static_cast<ICmCrypto::CryptoType>(255)), CM_RESULT_INVALID_ARGUMENT);
  EXPECT_TRUE(HasLine("CCmCrypto::SetMode, unknown type, nType=255"));
  EXPECT_EQ(c->GetKeyExchangeType(), ICmCrypto::KeyExchange_PKCS7);
  // SetMode sorts a value by its number: 300 lands in the key exchange type and 600 in the data
  // type. It does not check that a handler knows the value; that refusal comes on use.
  EXPECT_EQ(c->SetMode(static_cast<ICmCrypto::CryptoType>(300)), CM_RESULT_OK);
  EXPECT_EQ(c->GetKeyExchangeType(), 300);
  EXPECT_EQ(c->SetMode(static_cast<ICmCrypto::CryptoType>(600)), CM_RESULT_OK);
  EXPECT_EQ(c->GetDataCryptoType(), 600);
  // Destroy before a successful Init just leaves a trace line, and the instance can still be
  // called afterwards.
  c->Destroy();
  EXPECT_TRUE(HasLine("CCmCrypto::Destroy, crypto has not initialized yet"));
  EXPECT_EQ(c->Init("a", "b", "c"), CM_RESULT_FAILURE);
  unsigned char k[16] = {};
  unsigned char* e = nullptr;
  int el = 0;
  // The key-exchange type 300 is refused by the exchange handler.
  EXPECT_EQ(c->EncryptSessionKey(k, 16, "cert", e, el), CM_RESULT_INVALID_ARGUMENT);
  // The type is still 300, so this result shows that the null certificate is checked before the
  // exchange type.
  EXPECT_EQ(c->EncryptSessionKey(k, 16, nullptr, e, el), CM_RESULT_NULL_POINTER);
  EXPECT_EQ(e, nullptr);
  ICmCrypto::Free(nullptr);
  c->ReleaseReference();
}

TEST_F(CryptoTest, ErrorSinkTracesOpenSslText) {
  bio_st* sink = CCmBioErrorTrace::Create();
  ASSERT_NE(sink, nullptr);
  // The sink reports the full length as written, so OpenSSL does not take it for a short write and
  // try again.
  EXPECT_EQ(BIO_write(sink, "bad thing", 9), 9);
  EXPECT_TRUE(HasLine("ERROR: CCmBioErrorTrace::BIO_write, str=bad thing["));
  EXPECT_EQ(BIO_puts(sink, "again"), 5);
  EXPECT_TRUE(HasLine("str=again"));
  char buf[4];
  // The sink is for writing: a read returns -1, while a flush succeeds with nothing to do.
  EXPECT_EQ(BIO_read(sink, buf, 4), -1);
  EXPECT_EQ(BIO_flush(sink), 1);
  CCmBioErrorTrace::Destory(sink);
}

class FileTest : public CryptoTest {
 protected:
  void SetUp() override {
    CryptoTest::SetUp();
    // A writable array, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/mscrypto.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd_dir = dir_;
    // rmdir removes empty directories only, so a test that creates another file name must add it
    // to this list.
    for (const char* f : {"/a", "/big"}) unlink((cmd_dir + f).c_str());
    rmdir(dir_.c_str());
    CryptoTest::TearDown();
  }
  std::string dir_;
};

TEST_F(FileTest, SavedFilesReadBackWholeAndPrivate) {
  const std::string path = dir_ + "/a";
  // The second round writes over the file left by the first, so mode and content are checked for a
  // new and for an existing file.
  for (size_t size : {size_t{0}, size_t{10000}}) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i * 7);
    // data() of an empty vector may be null, so the empty save passes a real address instead.
    unsigned char dummy = 0;
    ASSERT_EQ(ICmCrypto::SaveToFile(size ? data.data() : &dummy, static_cast<int>(size), path.c_str()),
              CM_RESULT_OK);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Owned back;
    int len = -1;
    ASSERT_EQ(ICmCrypto::ReadFromFile(path.c_str(), back.p, len), CM_RESULT_OK);
    ASSERT_EQ(len, static_cast<int>(size));
    EXPECT_EQ(Bytes(back.p, back.p + len), data);
  }
  unsigned char* none = nullptr;
  int len = 0;
  EXPECT_EQ(ICmCrypto::ReadFromFile((dir_ + "/missing").c_str(), none, len), CM_RESULT_FAILURE);
  EXPECT_TRUE(HasLine("CCmCrypto::ReadFromFile, create BIO fail"));
  unsigned char b = 1;
  EXPECT_EQ(ICmCrypto::SaveToFile(&b, 1, (dir_ + "/no/such/dir").c_str()), CM_RESULT_FAILURE);
}

TEST_F(FileTest, FilesAboveTheCapAreRefused) {
  const std::string path = dir_ + "/big";
  ASSERT_EQ(truncate(path.c_str(), 0), -1);  // does not exist yet
  { std::ofstream(path, std::ios::binary).put('x'); }
  // Extending by truncate gives the file a size one byte above the cap without writing that much
  // data.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kCmCryptoMaxFileSize + 1)), 0);
  unsigned char* none = nullptr;
  int len = 0;
  EXPECT_EQ(ICmCrypto::ReadFromFile(path.c_str(), none, len), CM_RESULT_FAILURE);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
