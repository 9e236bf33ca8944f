// Certificates, private keys and the session-key exchange. Every key and
// certificate is made here, at run time, in a private temporary folder.
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mediasession/platform/crypto/cm_crypto.h"
#include "mediasession/platform/crypto/cm_key_exchange.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Name = std::vector<std::pair<std::string, std::string>>;

struct Text {
  char* p = nullptr;
  ~Text() { ICmCrypto::Free(p); }
};
struct Buf {
  unsigned char* p = nullptr;
  int len = 0;
  ~Buf() { ICmCrypto::Free(p); }
  Bytes bytes() const { return Bytes(p, p + len); }
};

struct Instance {
  CCmCrypto* c;
  Instance() : c(static_cast<CCmCrypto*>(CreateCrypto())) { c->AddReference(); }
  ~Instance() {
    c->Destroy();
    c->ReleaseReference();
  }
  CCmCrypto* operator->() const { return c; }
};

std::string PemOf(BIO* b) {
  char* p = nullptr;
  long n = BIO_get_mem_data(b, &p);
  return std::string(p, static_cast<size_t>(n));
}

template <typename F>
std::string WritePem(F write) {
  BIO* b = BIO_new(BIO_s_mem());
  write(b);
  std::string s = PemOf(b);
  BIO_free(b);
  return s;
}

X509* CertOf(const std::string& pem) {
  BIO* b = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* x = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
  BIO_free(b);
  return x;
}

std::string Oneline(const X509_NAME* n) {
  char buf[512];
  X509_NAME_oneline(n, buf, sizeof buf);
  return buf;
}

// A self-signed CA, made directly with OpenSSL.
struct Ca {
  std::string cert_pem, key_pem;
  static Ca Make(int bits, const Name& name, const char* pass) {
    EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(bits));
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 30);
    X509_NAME* n = X509_get_subject_name(x);
    for (const auto& [field, value] : name)
      X509_NAME_add_entry_by_txt(n, field.c_str(), MBSTRING_ASC, reinterpret_cast<const unsigned char*>(value.c_str()),
                                 -1, -1, 0);
    X509_set_issuer_name(x, n);
    X509_set_pubkey(x, key);
    for (auto [nid, value] :
         {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
          std::pair{NID_key_usage, "critical,keyCertSign,cRLSign"}, std::pair{NID_subject_key_identifier, "hash"}})
      CCmCrypto::add_ext(x, nid, const_cast<char*>(value));
    X509_sign(x, key, EVP_sha256());
    Ca ca;
    ca.cert_pem = WritePem([&](BIO* b) { PEM_write_bio_X509(b, x); });
    ca.key_pem = WritePem([&](BIO* b) {
      PEM_write_bio_PrivateKey(b, key, EVP_aes_256_cbc(), reinterpret_cast<const unsigned char*>(pass),
                               static_cast<int>(strlen(pass)), nullptr, nullptr);
    });
    X509_free(x);
    EVP_PKEY_free(key);
    return ca;
  }
};

struct Identity {
  std::string cert, key, pass;
};

class CertTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mscerts.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);  // 0700: private to us
    dir_ = new std::string(pattern);
    ca_ = new Ca(Ca::Make(2048, {{"C", "UN"}, {"O", "Test"}, {"CN", "Test CA"}}, "ca-pass"));
    other_ca_ = new Ca(Ca::Make(2048, {{"C", "UN"}, {"CN", "Other CA"}}, "ca-pass"));
    Write("ca.pem", ca_->cert_pem);
    Write("cakey.pem", ca_->key_pem);
    Write("other.pem", other_ca_->cert_pem);
    Write("otherkey.pem", other_ca_->key_pem);
    Write("garbage.pem", "-----BEGIN ENCRYPTED PRIVATE KEY-----\nAAAA\n-----END ENCRYPTED PRIVATE KEY-----\n");
    alice_ = new Identity(Issue("ca", "alice", "pw-alice", 21));
    bob_ = new Identity(Issue("ca", "bob", "pw-bob", 22));
    mallory_ = new Identity(Issue("other", "mallory", "pw-m", 23));
  }
  static void TearDownTestSuite() {
    for (const char* f : {"ca.pem", "cakey.pem", "other.pem", "otherkey.pem", "garbage.pem"}) unlink(Path(f).c_str());
    rmdir(dir_->c_str());
    delete dir_;
    delete ca_;
    delete other_ca_;
    delete alice_;
    delete bob_;
    delete mallory_;
  }
  void SetUp() override {
    set_external_trace_mask(2);
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines_.emplace_back(line); });
  }
  void TearDown() override { util_set_trace_capture_for_testing({}); }

  static std::string Path(const char* f) { return *dir_ + "/" + f; }
  static void Write(const char* f, const std::string& text) { std::ofstream(Path(f)) << text; }

  // A key pair and request from CreateReqPrivatePair, issued by the CA
  // whose files are prefix.pem and prefixkey.pem.
  static Identity Issue(const std::string& prefix, const char* user, const char* pass, unsigned serial) {
    Instance ca;
    EXPECT_EQ(ca->Init(Path((prefix + ".pem").c_str()).c_str(), Path((prefix + "key.pem").c_str()).c_str(), "ca-pass"),
              CM_RESULT_OK);
    Text req, key, cert;
    EXPECT_EQ(ca->CreateReqPrivatePair(user, pass, req.p, key.p), CM_RESULT_OK);
    EXPECT_EQ(ca->CreateCert(req.p, serial, cert.p), CM_RESULT_OK);
    return {cert.p ? cert.p : "", key.p ? key.p : "", pass};
  }

  static void InitClient(Instance& i, const Identity& id, const std::string* ca) {
    ASSERT_EQ(i->Init(ca ? ca->c_str() : nullptr, id.cert.c_str(), id.key.c_str(), id.pass.c_str()), CM_RESULT_OK);
  }

  bool HasLine(const std::string& part) const {
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  static std::string* dir_;
  static Ca* ca_;
  static Ca* other_ca_;
  static Identity* alice_;
  static Identity* bob_;
  static Identity* mallory_;
  std::vector<std::string> lines_;
};

std::string* CertTest::dir_;
Ca* CertTest::ca_;
Ca* CertTest::other_ca_;
Identity* CertTest::alice_;
Identity* CertTest::bob_;
Identity* CertTest::mallory_;

Bytes Key16() {
  Bytes k(16);
  for (int i = 0; i < 16; ++i) k[i] = static_cast<unsigned char>(0xa0 + i);
  return k;
}

TEST_F(CertTest, RequestNamesTheUserAndTheKeyOpensWithItsPasswordOnly) {
  Instance c;
  Text req, key;
  ASSERT_EQ(c->CreateReqPrivatePair("carol", "s3cret", req.p, key.p), CM_RESULT_OK);

  BIO* b = BIO_new_mem_buf(req.p, -1);
  X509_REQ* r = PEM_read_bio_X509_REQ(b, nullptr, nullptr, nullptr);
  BIO_free(b);
  ASSERT_NE(r, nullptr);
  // SEQUENCE { SET { countryName PrintableString "UN" } SET { commonName UTF8String "carol" } }
  unsigned char* der = nullptr;
  const int n = i2d_X509_NAME(X509_REQ_get_subject_name(r), &der);
  EXPECT_EQ(Bytes(der, der + n), qvx_testing::Hex("30 1d | 31 0b 30 09 06 03 55 04 06 13 02 \"UN\""
                                                  " | 31 0e 30 0c 06 03 55 04 03 0c 05 \"carol\""));
  OPENSSL_free(der);
  EVP_PKEY* pub = X509_REQ_get0_pubkey(r);
  EXPECT_EQ(EVP_PKEY_get_bits(pub), 1536);
  BIGNUM* e = nullptr;
  ASSERT_EQ(EVP_PKEY_get_bn_param(pub, "e", &e), 1);
  EXPECT_EQ(BN_get_word(e), 65537u);
  BN_free(e);
  EXPECT_EQ(X509_REQ_get_signature_nid(r), NID_sha256WithRSAEncryption);
  EXPECT_EQ(X509_REQ_verify(r, pub), 1);
  X509_REQ_free(r);

  EXPECT_EQ(std::string(key.p).rfind("-----BEGIN ENCRYPTED PRIVATE KEY-----", 0), 0u);
  EXPECT_EQ(c->VefityPrivateKey(key.p, "s3cret"), 1);
  for (const char* wrong : {"s3creT", "", "s3cret "}) EXPECT_EQ(c->VefityPrivateKey(key.p, wrong), 0) << wrong;
  EXPECT_EQ(c->VefityPrivateKey(nullptr, "s3cret"), 0);
  EXPECT_TRUE(HasLine("Assert failed: strPriKey"));
  EXPECT_EQ(c->CreateReqPrivatePair(nullptr, "p", req.p, key.p), CM_RESULT_NULL_POINTER);
  for (const auto& l : lines_) EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;
}

TEST_F(CertTest, IssuedCertificateIsASha256LeafOfTheCa) {
  Instance ca;
  ASSERT_EQ(ca->Init(Path("ca.pem").c_str(), Path("cakey.pem").c_str(), "ca-pass"), CM_RESULT_OK);
  Text req, key, cert;
  ASSERT_EQ(ca->CreateReqPrivatePair("dave", "pw", req.p, key.p), CM_RESULT_OK);
  const time_t before = time(nullptr);
  ASSERT_EQ(ca->CreateCert(req.p, 7, cert.p), CM_RESULT_OK);
  X509* x = CertOf(cert.p);
  X509* cax = CertOf(ca_->cert_pem);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(ASN1_INTEGER_get(X509_get0_serialNumber(x)), 7);
  EXPECT_EQ(X509_get_version(x), 2);
  int days = 0, secs = 0;
  ASSERT_EQ(ASN1_TIME_diff(&days, &secs, X509_get0_notBefore(x), X509_get0_notAfter(x)), 1);
  EXPECT_EQ(days, 365);
  EXPECT_EQ(secs, 0);
  time_t earliest = before - 2, latest = time(nullptr) + 2;
  EXPECT_EQ(X509_cmp_time(X509_get0_notBefore(x), &earliest), 1);
  EXPECT_EQ(X509_cmp_time(X509_get0_notBefore(x), &latest), -1);
  EXPECT_EQ(Oneline(X509_get_issuer_name(x)), "/C=UN/O=Test/CN=Test CA");
  EXPECT_EQ(Oneline(X509_get_subject_name(x)), "/C=UN/CN=dave");
  EXPECT_EQ(X509_get_signature_nid(x), NID_sha256WithRSAEncryption);
  EXPECT_EQ(X509_verify(x, X509_get0_pubkey(cax)), 1);

  int crit = -1;
  auto* bc = static_cast<BASIC_CONSTRAINTS*>(X509_get_ext_d2i(x, NID_basic_constraints, &crit, nullptr));
  ASSERT_NE(bc, nullptr);
  EXPECT_EQ(bc->ca, 0);
  EXPECT_EQ(crit, 1);
  BASIC_CONSTRAINTS_free(bc);
  EXPECT_EQ(X509_check_ca(x), 0);
  EXPECT_EQ(X509_get_key_usage(x),
            static_cast<uint32_t>(KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION | KU_KEY_ENCIPHERMENT |
                                  KU_DATA_ENCIPHERMENT | KU_KEY_AGREEMENT));
  EXPECT_GE(X509_get_ext_by_NID(x, NID_subject_key_identifier, -1), 0);
  EXPECT_EQ(X509_get_extension_flags(x) & EXFLAG_INVALID, 0u);
  X509_free(x);
  X509_free(cax);
}

TEST_F(CertTest, CreateCertRefusals) {
  Instance text_ca;
  InitClient(text_ca, *alice_, &ca_->cert_pem);
  Instance ca;
  ASSERT_EQ(ca->Init(Path("ca.pem").c_str(), Path("cakey.pem").c_str(), "ca-pass"), CM_RESULT_OK);
  Text req, key;
  ASSERT_EQ(ca->CreateReqPrivatePair("erin", "pw", req.p, key.p), CM_RESULT_OK);

  // The request with the last byte of its signature flipped.
  BIO* b = BIO_new_mem_buf(req.p, -1);
  X509_REQ* r = PEM_read_bio_X509_REQ(b, nullptr, nullptr, nullptr);
  BIO_free(b);
  unsigned char* der = nullptr;
  const int n = i2d_X509_REQ(r, &der);
  X509_REQ_free(r);
  der[n - 1] ^= 0x01;
  const unsigned char* q = der;
  r = d2i_X509_REQ(nullptr, &q, n);
  OPENSSL_free(der);
  const std::string damaged = WritePem([&](BIO* out) { PEM_write_bio_X509_REQ(out, r); });
  X509_REQ_free(r);

  struct Case {
    const char* name;
    CCmCrypto* crypto;
    std::string request;
    const char* line;
  } const cases[] = {
      {"no CA key", text_ca.c, req.p, "str=The CA key has not been loaded\n"},
      {"damaged signature", ca.c, damaged, "str=Signature did not match the certificate request\n"},
      {"not a request", ca.c, "-----BEGIN CERTIFICATE REQUEST-----\nAAAA\n-----END CERTIFICATE REQUEST-----\n",
       "str=unable to load certificate request\n"},
  };
  for (const auto& c : cases) {
    lines_.clear();
    char* cert = nullptr;
    EXPECT_EQ(c.crypto->CreateCert(c.request.c_str(), 7, cert), CM_RESULT_FAILURE) << c.name;
    EXPECT_EQ(cert, nullptr) << c.name;
    EXPECT_TRUE(HasLine(c.line)) << c.name;
  }
  char* cert = nullptr;
  EXPECT_EQ(ca->CreateCert(nullptr, 7, cert), CM_RESULT_NULL_POINTER);
}

TEST_F(CertTest, InitFromFilesWithAnUnreadableKeyLeavesNothingBehind) {
  {
    Instance c;
    EXPECT_EQ(c->Init(Path("ca.pem").c_str(), Path("garbage.pem").c_str(), "ca-pass"), CM_RESULT_FAILURE);
    EXPECT_TRUE(HasLine("CCmCrypto::Init, load ca private key fail"));
    EXPECT_EQ(c->GetCaCert(), nullptr);
    EXPECT_EQ(CCmCrypto::GetBioError(), nullptr);
    EXPECT_EQ(c->Init(Path("ca.pem").c_str(), Path("cakey.pem").c_str(), "wrong"), CM_RESULT_FAILURE);
    EXPECT_EQ(c->Init(Path("missing.pem").c_str(), Path("cakey.pem").c_str(), "ca-pass"), CM_RESULT_FAILURE);
    EXPECT_TRUE(HasLine("CCmCrypto::load_cert, error opening CA Certificate " + Path("missing.pem")));
    lines_.clear();
    c->Destroy();
    EXPECT_TRUE(HasLine("crypto has not initialized yet"));
    ASSERT_EQ(c->Init(Path("ca.pem").c_str(), Path("cakey.pem").c_str(), "ca-pass"), CM_RESULT_OK);
    EXPECT_NE(CCmCrypto::GetBioError(), nullptr);
    EXPECT_EQ(c->Init(Path("ca.pem").c_str(), Path("cakey.pem").c_str(), "ca-pass"), CM_RESULT_ALREADY_INITIALIZED);
    for (const auto& l : lines_) EXPECT_EQ(l.find("ca-pass"), std::string::npos) << l;
  }
  // The last initialised instance gone, so is the shared sink.
  EXPECT_EQ(CCmCrypto::GetBioError(), nullptr);
  Instance a, b;
  ASSERT_EQ(a->Init(ca_->cert_pem.c_str(), nullptr, nullptr, nullptr), CM_RESULT_OK);
  ASSERT_EQ(b->Init(Path("ca.pem").c_str(), Path("cakey.pem").c_str(), "ca-pass"), CM_RESULT_OK);
  a->Destroy();
  EXPECT_NE(CCmCrypto::GetBioError(), nullptr);
  b->Destroy();
  EXPECT_EQ(CCmCrypto::GetBioError(), nullptr);
}

TEST_F(CertTest, FileLoadersNeverFallBackToStandardInput) {
  bio_st* sink = CCmBioErrorTrace::Create();
  struct Case {
    const char* name;
    const char* file;
    int format;
    const char* line;
  } const cases[] = {
      {"no file", nullptr, CCmCrypto::FORMAT_PEM, "no keyfile specified"},
      {"not PEM", "ca.pem", 1, "bad input format specified for "},
      {"missing", "missing.pem", CCmCrypto::FORMAT_PEM, "error opening "},
      {"garbage", "garbage.pem", CCmCrypto::FORMAT_PEM, "unable to load "},
  };
  for (const auto& c : cases) {
    lines_.clear();
    const std::string path = c.file ? Path(c.file) : std::string();
    const char* file = c.file ? path.c_str() : nullptr;
    EXPECT_EQ(CCmCrypto::load_cert(sink, file, c.format, nullptr, "cert"), nullptr) << c.name;
    EXPECT_TRUE(HasLine("CCmCrypto::load_cert, " + std::string(c.line))) << c.name;
    EXPECT_EQ(CCmCrypto::load_key(sink, file, c.format, 1, "ca-pass", nullptr, "key"), nullptr) << c.name;
    EXPECT_TRUE(HasLine("CCmCrypto::load_key, " + std::string(c.line))) << c.name;
  }
  x509_st* x = CCmCrypto::load_cert(sink, Path("ca.pem").c_str(), CCmCrypto::FORMAT_PEM, nullptr, "c");
  EXPECT_NE(x, nullptr);
  X509_free(x);
  EXPECT_EQ(CCmCrypto::load_cert_mem("not a certificate"), nullptr);
  EXPECT_EQ(CCmCrypto::load_key_mem(alice_->key.c_str(), "wrong"), nullptr);
  evp_pkey_st* k = CCmCrypto::load_key_mem(alice_->key.c_str(), alice_->pass.c_str());
  EXPECT_NE(k, nullptr);
  EVP_PKEY_free(k);
  CCmBioErrorTrace::Destory(sink);
}

TEST(CertCallbacks, PasswordCallbackCopiesAtMostTheBufferSize) {
  char buf[8] = {};
  CCmCrypto::pw_cb_data none{nullptr}, pw{"secret"};
  EXPECT_EQ(CCmCrypto::password_callback(buf, 8, 0, nullptr), 0);
  EXPECT_EQ(CCmCrypto::password_callback(buf, 8, 0, &none), 0);
  EXPECT_EQ(CCmCrypto::password_callback(buf, 3, 0, &pw), 3);
  EXPECT_EQ(std::string(buf), "sec");
  EXPECT_EQ(CCmCrypto::password_callback(buf, 8, 0, &pw), 6);
  EXPECT_EQ(std::string(buf, 6), "secret");
}

TEST(CertCallbacks, RequestExtensionsGoOntoTheList) {
  STACK_OF(X509_EXTENSION)* list = sk_X509_EXTENSION_new_null();
  auto* s = reinterpret_cast<stack_st*>(list);
  EXPECT_EQ(CCmCrypto::add_ext_req(s, NID_basic_constraints, const_cast<char*>("critical,CA:FALSE")), 1);
  EXPECT_EQ(CCmCrypto::add_ext_req(s, NID_key_usage, const_cast<char*>("noSuchUsage")), 0);
  ASSERT_EQ(sk_X509_EXTENSION_num(list), 1);
  EXPECT_EQ(OBJ_obj2nid(X509_EXTENSION_get_object(sk_X509_EXTENSION_value(list, 0))), NID_basic_constraints);
  sk_X509_EXTENSION_pop_free(list, X509_EXTENSION_free);
}

// ---- key exchange ------------------------------------------------------------------

TEST_F(CertTest, RsaWrapsForA1024BitRecipient) {
  // A 1024-bit recipient: its request made with mkreq, issued by the CA.
  EVP_PKEY* k = EVP_RSA_gen(1024);
  X509_REQ* r = X509_REQ_new();
  ASSERT_EQ(CCmCrypto::mkreq(r, k, 0, 0, 0, "frank"), 1);
  const std::string req = WritePem([&](BIO* b) { PEM_write_bio_X509_REQ(b, r); });
  const std::string key = WritePem([&](BIO* b) {
    PEM_write_bio_PrivateKey(b, k, EVP_des_ede3_cbc(), reinterpret_cast<const unsigned char*>("pw"), 2, nullptr,
                             nullptr);
  });
  X509_REQ_free(r);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> owned(k, EVP_PKEY_free);
  Instance ca;
  ASSERT_EQ(ca->Init(Path("ca.pem").c_str(), Path("cakey.pem").c_str(), "ca-pass"), CM_RESULT_OK);
  Text cert;
  ASSERT_EQ(ca->CreateCert(req.c_str(), 9, cert.p), CM_RESULT_OK);

  Instance sender, recipient;
  InitClient(sender, *alice_, &ca_->cert_pem);
  InitClient(recipient, Identity{cert.p, key, "pw"}, &ca_->cert_pem);
  ASSERT_EQ(sender->SetMode(ICmCrypto::KeyExchange_RSA), CM_RESULT_OK);
  ASSERT_EQ(recipient->SetMode(ICmCrypto::KeyExchange_RSA), CM_RESULT_OK);
  Bytes key16 = Key16();
  Buf wrapped, unwrapped, again;
  ASSERT_EQ(sender->EncryptSessionKey(key16.data(), 16, cert.p, wrapped.p, wrapped.len), CM_RESULT_OK);
  EXPECT_EQ(wrapped.len, 128);
  ASSERT_EQ(sender->EncryptSessionKey(key16.data(), 16, cert.p, again.p, again.len), CM_RESULT_OK);
  EXPECT_NE(wrapped.bytes(), again.bytes());  // OAEP is randomised
  ASSERT_EQ(recipient->DecryptSessionKey(wrapped.p, wrapped.len, unwrapped.p, unwrapped.len), CM_RESULT_OK);
  EXPECT_EQ(unwrapped.bytes(), key16);

  // Plain RSA-OAEP with SHA-1, as any peer would undo it.
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(k, nullptr);
  ASSERT_EQ(EVP_PKEY_decrypt_init(ctx), 1);
  ASSERT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING), 1);
  ASSERT_EQ(EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha1()), 1);
  Bytes plain(128);
  size_t plain_len = plain.size();
  ASSERT_EQ(EVP_PKEY_decrypt(ctx, plain.data(), &plain_len, wrapped.p, 128), 1);
  EVP_PKEY_CTX_free(ctx);
  plain.resize(plain_len);
  EXPECT_EQ(plain, key16);

  Bytes damaged = wrapped.bytes();
  damaged[5] ^= 0x40;
  Buf none;
  EXPECT_EQ(recipient->DecryptSessionKey(damaged.data(), 128, none.p, none.len), CM_RESULT_FAILURE);
  EXPECT_EQ(none.p, nullptr);
  EXPECT_TRUE(HasLine("str=RSA operation error"));
  // Alice's key does not open what was wrapped for the recipient.
  EXPECT_EQ(sender->DecryptSessionKey(wrapped.p, wrapped.len, none.p, none.len), CM_RESULT_FAILURE);
  EXPECT_EQ(sender->EncryptSessionKey(key16.data(), 16, "no certificate", none.p, none.len), CM_RESULT_FAILURE);
  EXPECT_EQ(none.p, nullptr);
}

TEST_F(CertTest, Pkcs7RoundTripsBetweenTwoClientsOfOneCa) {
  Instance alice, bob;
  InitClient(alice, *alice_, &ca_->cert_pem);
  InitClient(bob, *bob_, &ca_->cert_pem);
  for (int len : {16, 32}) {
    Bytes key(static_cast<size_t>(len));
    for (int i = 0; i < len; ++i) key[i] = static_cast<unsigned char>(i * 13 + 1);
    Buf msg, back;
    ASSERT_EQ(alice->EncryptSessionKey(key.data(), len, bob_->cert.c_str(), msg.p, msg.len), CM_RESULT_OK);
    ASSERT_EQ(bob->DecryptSessionKey(msg.p, msg.len, back.p, back.len), CM_RESULT_OK) << len;
    EXPECT_EQ(back.bytes(), key);

    // What peers receive: a PEM signed-and-enveloped message under
    // AES-128-CBC, signed with SHA-1 with a contentType attribute.
    BIO* b = BIO_new_mem_buf(msg.p, msg.len);
    PKCS7* p7 = PEM_read_bio_PKCS7(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    ASSERT_NE(p7, nullptr);
    EXPECT_EQ(OBJ_obj2nid(p7->type), NID_pkcs7_signedAndEnveloped);
    PKCS7_SIGN_ENVELOPE* se = p7->d.signed_and_enveloped;
    EXPECT_EQ(OBJ_obj2nid(se->enc_data->algorithm->algorithm), NID_aes_128_cbc);
    ASSERT_EQ(sk_PKCS7_SIGNER_INFO_num(se->signer_info), 1);
    PKCS7_SIGNER_INFO* si = sk_PKCS7_SIGNER_INFO_value(se->signer_info, 0);
    EXPECT_EQ(OBJ_obj2nid(si->digest_alg->algorithm), NID_sha1);
    ASN1_TYPE* ct = PKCS7_get_signed_attribute(si, NID_pkcs9_contentType);
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(OBJ_obj2nid(ct->value.object), NID_pkcs7_data);
    ASSERT_EQ(sk_X509_num(se->cert), 1);
    EXPECT_EQ(Oneline(X509_get_subject_name(sk_X509_value(se->cert, 0))), "/C=UN/CN=alice");
    PKCS7_free(p7);
  }
  // Alice is not a recipient of what she sent to Bob.
  Bytes key = Key16();
  Buf msg, none;
  ASSERT_EQ(alice->EncryptSessionKey(key.data(), 16, bob_->cert.c_str(), msg.p, msg.len), CM_RESULT_OK);
  EXPECT_EQ(alice->DecryptSessionKey(msg.p, msg.len, none.p, none.len), CM_RESULT_FAILURE);
  EXPECT_EQ(none.p, nullptr);
}

TEST_F(CertTest, Pkcs7RefusesASignerOutsideTheCa) {
  Instance mallory, bob;
  InitClient(mallory, *mallory_, &other_ca_->cert_pem);
  InitClient(bob, *bob_, &ca_->cert_pem);
  Bytes key = Key16();
  Buf msg, none;
  ASSERT_EQ(mallory->EncryptSessionKey(key.data(), 16, bob_->cert.c_str(), msg.p, msg.len), CM_RESULT_OK);
  EXPECT_EQ(bob->DecryptSessionKey(msg.p, msg.len, none.p, none.len), CM_RESULT_FAILURE);
  EXPECT_EQ(none.p, nullptr);
  EXPECT_TRUE(HasLine("CCmKeyExchange_PKCS7::DecryptSessionKey, PKCS7_dataVerify() failed"));
  EXPECT_TRUE(HasLine("str=verify error:num=20:"));
}

TEST_F(CertTest, Pkcs7RefusesAMessageWithoutSigners) {
  // Enveloped for Bob, with no signer information at all.
  X509* bob_cert = CertOf(bob_->cert);
  PKCS7* p7 = PKCS7_new();
  PKCS7_set_type(p7, NID_pkcs7_signedAndEnveloped);
  PKCS7_set_cipher(p7, EVP_aes_128_cbc());
  PKCS7_add_recipient(p7, bob_cert);
  BIO* body = PKCS7_dataInit(p7, nullptr);
  Bytes key = Key16();
  BIO_write(body, key.data(), 16);
  BIO_flush(body);
  ASSERT_EQ(PKCS7_dataFinal(p7, body), 1);
  BIO_free_all(body);
  const std::string pem = WritePem([&](BIO* b) { PEM_write_bio_PKCS7(b, p7); });
  PKCS7_free(p7);
  X509_free(bob_cert);

  Instance bob;
  InitClient(bob, *bob_, &ca_->cert_pem);
  Buf none;
  Bytes in(pem.begin(), pem.end());
  EXPECT_EQ(bob->DecryptSessionKey(in.data(), static_cast<int>(in.size()), none.p, none.len), CM_RESULT_FAILURE);
  EXPECT_EQ(none.p, nullptr);
  EXPECT_TRUE(HasLine("there are no signatures on this data"));
}

TEST_F(CertTest, Pkcs7NeedsTheInstanceCredentials) {
  Instance alice, bob, no_ca, no_client;
  InitClient(alice, *alice_, &ca_->cert_pem);
  InitClient(bob, *bob_, &ca_->cert_pem);
  InitClient(no_ca, *bob_, nullptr);
  ASSERT_EQ(no_client->Init(ca_->cert_pem.c_str(), nullptr, nullptr, nullptr), CM_RESULT_OK);
  Bytes key = Key16();
  Buf msg;
  ASSERT_EQ(alice->EncryptSessionKey(key.data(), 16, bob_->cert.c_str(), msg.p, msg.len), CM_RESULT_OK);
  Bytes garbage(300, 'A');

  // Without a CA certificate nothing unwraps, whatever the input.
  for (const Bytes& in : {msg.bytes(), garbage}) {
    Buf none;
    EXPECT_EQ(
        no_ca->DecryptSessionKey(const_cast<unsigned char*>(in.data()), static_cast<int>(in.size()), none.p, none.len),
        CM_RESULT_FAILURE);
    EXPECT_EQ(none.p, nullptr);
  }
  EXPECT_TRUE(HasLine("CCmKeyExchange_PKCS7::DecryptSessionKey, CA certificate is not available "));
  Buf none;
  EXPECT_EQ(no_client->EncryptSessionKey(key.data(), 16, bob_->cert.c_str(), none.p, none.len), CM_RESULT_FAILURE);
  EXPECT_TRUE(HasLine("CCmKeyExchange_PKCS7::EncryptSessionKey, client certificate is not available ["));
  EXPECT_EQ(none.p, nullptr);
  EXPECT_EQ(bob->DecryptSessionKey(garbage.data(), 300, none.p, none.len), CM_RESULT_FAILURE);
  EXPECT_TRUE(HasLine("PEM_read_bio_PKCS7() failed"));
  EXPECT_EQ(alice->EncryptSessionKey(key.data(), 16, "not a certificate", none.p, none.len), CM_RESULT_FAILURE);
  EXPECT_EQ(none.p, nullptr);

  // An unknown exchange type is refused both ways.
  ASSERT_EQ(bob->SetMode(static_cast<ICmCrypto::CryptoType>(300)), CM_RESULT_OK);
  EXPECT_EQ(bob->EncryptSessionKey(key.data(), 16, alice_->cert.c_str(), none.p, none.len), CM_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(bob->DecryptSessionKey(msg.p, msg.len, none.p, none.len), CM_RESULT_INVALID_ARGUMENT);
  EXPECT_TRUE(HasLine("CCmKeyExchangehandler::EncryptSessionKey, unknown type, nType=300"));
  EXPECT_TRUE(HasLine("CCmKeyExchangehandler::DecryptSessionKey, unknown type, nType=300"));
  EXPECT_EQ(none.p, nullptr);
}

TEST_F(CertTest, Pkcs7MessagesLongerThan4096BytesStillUnwrap) {
  // A CA with a long name: it stands in the signer's certificate and in
  // both the signer's and the recipient's references.
  Name long_name = {{"C", "UN"}};
  for (int i = 0; i < 16; ++i)
    long_name.emplace_back("OU", "A rather long organisational unit name, number " + std::to_string(i));
  long_name.emplace_back("CN", "Long CA");
  const Ca big = Ca::Make(4096, long_name, "ca-pass");
  Write("big.pem", big.cert_pem);
  Write("bigkey.pem", big.key_pem);
  const Identity gina = Issue("big", "gina", "pw-g", 31), hank = Issue("big", "hank", "pw-h", 32);
  unlink(Path("big.pem").c_str());
  unlink(Path("bigkey.pem").c_str());

  Instance g, h;
  InitClient(g, gina, &big.cert_pem);
  InitClient(h, hank, &big.cert_pem);
  Bytes key = Key16();
  Buf msg, back;
  ASSERT_EQ(g->EncryptSessionKey(key.data(), 16, hank.cert.c_str(), msg.p, msg.len), CM_RESULT_OK);
  EXPECT_GT(msg.len, 4096);
  EXPECT_EQ(msg.p[msg.len - 1], '\n');
  ASSERT_EQ(h->DecryptSessionKey(msg.p, msg.len, back.p, back.len), CM_RESULT_OK);
  EXPECT_EQ(back.bytes(), key);
}

}  // namespace
