/*
 * Checks the digests, the strict Base64 decoder, and the path from a certificate chain to a
 * verified signature. The key tests issue certificates from a test CA whose root is set up as an
 * anchor, sign with a key made for each test, and pass the public half through getRSA as a caller
 * would. Refusals are checked by error code, so each case is built to fail at one particular step.
 */
#include "outside/tndrsecurity/tndr_security.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "platform/base/testing/hex_bytes.h"
#include "platform/base/testing/scoped_env.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Method names match exactly, so "SHA256" is as unknown as "md5" and gives an empty string, not
// some default digest. Empty data is valid input and has a digest of its own.
TEST(TndrSecurityHash, LowerCaseHexOfTheNamedMethod) {
  const std::vector<std::uint8_t> abc = Bytes("abc");
  EXPECT_EQ(TNDRSecurity::hash(abc, "sha1"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(TNDRSecurity::hash(abc, "sha256"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(TNDRSecurity::sha256Hash(abc), TNDRSecurity::hash(abc, "sha256"));
  EXPECT_EQ(TNDRSecurity::hash({}, "sha256"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  for (const char* m : {"SHA256", "md5", "", "sha512"}) EXPECT_EQ(TNDRSecurity::hash(abc, m), "") << m;
}

TEST(TndrSecurityBase64, StrictDecoding) {
  // The refusals cover different rules: "TWF" has a bad length, "TW=u" has padding before the end,
  // "TWF-" has a character outside the alphabet, and "TR==" leaves set bits under its padding.
  // "TQ==TWFu" shows that padding is accepted in the last group only.
  struct Case {
    const char* text;
    const char* hex;  // null: refused
  } cases[] = {
      {"TWFu", "4D 61 6E"},     {"TWE=", "4D 61"},      {"TQ==", "4D"},        {"+/+/", "FB FF BF"},
      {"", nullptr},            {"TWF", nullptr},       {"TW=u", nullptr},     {"T===", nullptr},
      {"TWFu\n", nullptr},      {"TW Fu", nullptr},     {"TWF-", nullptr},     {"TR==", nullptr},
      {"TWF=", nullptr},        {"====", nullptr},      {"TQ==TWFu", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = TNDRSecurity::base64Decode(c.text);
    if (c.hex == nullptr) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, qvx_testing::Hex(c.hex));
    }
  }
}

// Built at first use and shared by the tests; it is never deleted.
TestCa& Ca() {
  static TestCa* ca = new TestCa();
  return *ca;
}

class TndrSecurityKeyTest : public ::testing::Test {
 protected:
  // A signer nobody vouches for is put to the user when a display exists;
  // these tests check the answer given where nobody can be asked.
  ScopedEnv no_x_{"DISPLAY", nullptr};
  ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};
  // The trust settings are shared by the process, so they are set up here for each test and reset
  // again in TearDown. With system anchors off and the test root as the extra anchor, the
  // machine's own certificate store should not affect the results.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tndr_security_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ResetGpcVerificationForTesting();
    GpcTrustSettingsShared().use_system_anchors = false;
    Ca().WriteRootPem(dir_ + "/anchor.pem");
    GpcTrustSettingsShared().extra_anchor_file = dir_ + "/anchor.pem";
    rsa_ = EVP_RSA_gen(2048);
  }
  void TearDown() override {
    EVP_PKEY_free(rsa_);
    ResetGpcVerificationForTesting();
    std::filesystem::remove_all(dir_);
  }
  // Writes the chain in the order getRSA expects, signer last. The signer certificate holds rsa_'s
  // public key, so signatures made with rsa_ match it. The first part is Ca()'s intermediate
  // whatever issuer is passed, so a chain from another root has to be put together by hand.
  std::string Chain(const TestCertOptions& o, X509* issuer, EVP_PKEY* issuerKey) {
    X509* signer = Ca().Issue(o, rsa_, issuer, issuerKey);
    std::string text = TestCa::Base64(Ca().intermediate) + "|" + TestCa::Base64(signer);
    X509_free(signer);
    return text;
  }
  // Signs the hexadecimal text of the digest, 40 characters for SHA-1, and not the 20 bytes it
  // stands for.
  std::vector<std::uint8_t> SignText(const std::string& digestText) {
    std::vector<uint8_t> info = GpcDigestInfoOf(digestText);
    return TestCa::SignDigestInfo(rsa_, {info.begin(), info.end()});
  }
  std::string dir_;
  EVP_PKEY* rsa_ = nullptr;
};

TEST_F(TndrSecurityKeyTest, SignatureOverTheDigestTextVerifies) {
  TNDRRSAKey* key = nullptr;
  TNDRError error;
  ASSERT_TRUE(TNDRSecurity::getRSA(&key, Chain({}, Ca().intermediate, Ca().intermediate_key), &error))
      << error.localizedDescription;
  ASSERT_NE(key, nullptr);
  const std::vector<std::uint8_t> payload = Bytes("component archive bytes");
  const std::string digestText = TNDRSecurity::hash(payload, "sha1");
  std::vector<std::uint8_t> signature = SignText(digestText);
  EXPECT_TRUE(TNDRSecurity::verifySignature(signature, Bytes(digestText), key, &error));

  // A flipped byte of the signature, or of the signed text.
  std::vector<std::uint8_t> flipped = signature;
  // A 2048-bit RSA signature is 256 bytes long, so this changes one bit of byte 128.
  flipped[flipped.size() / 2] ^= 0x01;
  EXPECT_FALSE(TNDRSecurity::verifySignature(flipped, Bytes(digestText), key, &error));
  EXPECT_EQ(error.code, kTNDRSecurityBadSignature);
  std::string otherText = digestText;
  // Picks a digit that surely differs from the present one, so the text stays valid hexadecimal
  // but is no longer the signed one.
  otherText[0] = otherText[0] == '0' ? '1' : '0';
  EXPECT_FALSE(TNDRSecurity::verifySignature(signature, Bytes(otherText), key, &error));

  // The raw digest in place of its text is not what is signed.
  unsigned char raw[SHA_DIGEST_LENGTH];
  SHA1(payload.data(), payload.size(), raw);
  const std::vector<std::uint8_t> rawDigest(raw, raw + sizeof raw);
  // The mix-up is tried both ways: first the good signature against the raw digest, then a
  // signature over the raw digest against the text.
  EXPECT_FALSE(TNDRSecurity::verifySignature(signature, rawDigest, key, &error));
  const std::vector<uint8_t> rawInfo = GpcDigestInfoOf(std::string(rawDigest.begin(), rawDigest.end()));
  const std::vector<std::uint8_t> rawSignature = TestCa::SignDigestInfo(rsa_, {rawInfo.begin(), rawInfo.end()});
  EXPECT_FALSE(TNDRSecurity::verifySignature(rawSignature, Bytes(digestText), key, &error));
  // An empty signature and a null key must be refused as ordinary mismatches, without a crash.
  EXPECT_FALSE(TNDRSecurity::verifySignature({}, Bytes(digestText), key, &error));
  EXPECT_FALSE(TNDRSecurity::verifySignature(signature, Bytes(digestText), nullptr, &error));

  TNDRSecurity::freeRSA(&key);
  EXPECT_EQ(key, nullptr);
  // The first call set the pointer to null, so freeing again must do nothing.
  TNDRSecurity::freeRSA(&key);
}

TEST_F(TndrSecurityKeyTest, RefusedChainsGiveNoKey) {
  // An untrusted root: a self-made CA the anchors do not know.
  EVP_PKEY* otherKey = EVP_RSA_gen(2048);
  TestCertOptions rootOptions;
  rootOptions.common_name = "Other Root";
  rootOptions.ca = true;
  rootOptions.extended_key_usage = nullptr;
  // No issuer and its own key as the signing key make this root self-signed.
  X509* otherRoot = Ca().Issue(rootOptions, otherKey, nullptr, otherKey);
  // The default options are those that pass in the test above, so only the unknown root can cause
  // the refusal. Sending that root along in the text must not make it trusted.
  X509* signer = Ca().Issue({}, rsa_, otherRoot, otherKey);
  const std::string untrusted = TestCa::Base64(otherRoot) + "|" + TestCa::Base64(signer);
  X509_free(signer);
  X509_free(otherRoot);
  EVP_PKEY_free(otherKey);

  TestCertOptions noCodeSigning;
  // These two signers come from the trusted intermediate and differ from an accepted one in a
  // single point each, the key usage or the name. Both give the same code.
  noCodeSigning.extended_key_usage = "serverAuth";
  TestCertOptions otherMaker;
  otherMaker.common_name = "Someone Else Ltd.";

  struct Case {
    std::string text;
    long code;
  } cases[] = {
      {untrusted, kTNDRSecurityUntrusted},
      {Chain(noCodeSigning, Ca().intermediate, Ca().intermediate_key), kTNDRSecuritySignerRefused},
      {Chain(otherMaker, Ca().intermediate, Ca().intermediate_key), kTNDRSecuritySignerRefused},
      {"not base64!", kTNDRSecurityBadCertificateText},
      {"", kTNDRSecurityBadCertificateText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TNDRRSAKey* key = reinterpret_cast<TNDRRSAKey*>(this);  // must be cleared
    // New for each case, so a code left by the case before cannot pass for this one's.
    TNDRError error;
    EXPECT_FALSE(TNDRSecurity::getRSA(&key, c.text, &error));
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(error.domain, kTNDRSecurityErrorDomain);
    EXPECT_EQ(error.code, c.code);
    EXPECT_FALSE(error.localizedDescription.empty());
  }
}

// Trust, usage and name are all acceptable here, so the refusal comes from the key type alone.
// Chain cannot be used because it issues for rsa_.
TEST_F(TndrSecurityKeyTest, EcSignerGivesNoRsaKey) {
  EVP_PKEY* ec = EVP_EC_gen("P-256");
  X509* signer = Ca().Issue({}, ec, Ca().intermediate, Ca().intermediate_key);
  const std::string text = TestCa::Base64(Ca().intermediate) + "|" + TestCa::Base64(signer);
  X509_free(signer);
  EVP_PKEY_free(ec);
  TNDRRSAKey* key = nullptr;
  TNDRError error;
  EXPECT_FALSE(TNDRSecurity::getRSA(&key, text, &error));
  EXPECT_EQ(error.code, kTNDRSecurityNoKey);
  EXPECT_EQ(key, nullptr);
}

}  // namespace
