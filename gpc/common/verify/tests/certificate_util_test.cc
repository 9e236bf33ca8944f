#include "gpc/common/verify/certificate_util.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gpc/common/verify/crypto_wrapper.h"
#include "gpc/common/verify/file_digest.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "platform/base/testing/hex_bytes.h"
#include "platform/base/testing/scoped_env.h"
#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"

namespace {

TestCa& Ca() {
  static TestCa* ca = new TestCa();  // keys are slow to make: one set per binary
  return *ca;
}

class VerificationTest : public ::testing::Test {
 protected:
  // A signer nobody vouches for is put to the user when a display exists;
  // these tests check the answer given where nobody can be asked.
  ScopedEnv no_x_{"DISPLAY", nullptr};
  ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "gpc_verify_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ResetGpcVerificationForTesting();
    Ca().WriteRootPem(dir_ + "/anchor.pem");
    GpcTrustSettingsShared().extra_anchor_file = dir_ + "/anchor.pem";
  }
  void TearDown() override {
    ResetGpcVerificationForTesting();
    std::filesystem::remove_all(dir_);
  }
  // A signer of the intermediate and the chain text that carries it.
  std::string Chain(const TestCertOptions& options) {
    X509* signer = Ca().Issue(options, Ca().signer_key, Ca().intermediate, Ca().intermediate_key);
    std::string text = TestCa::Base64(Ca().intermediate) + "|" + TestCa::Base64(signer);
    X509_free(signer);
    return text;
  }
  std::string Sign(const std::string& data) {
    std::vector<uint8_t> info = GpcDigestInfoOf(data);
    return TestCa::Base64(TestCa::SignDigestInfo(Ca().signer_key, {info.begin(), info.end()}));
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string dir_;
};

TEST_F(VerificationTest, DigestInfoLayout) {
  EXPECT_EQ(GpcDigestInfoOf("abc"), qvx_testing::Hex("30 10 | 30 09 06 05 2B 0E 03 02 1D 05 00 | 04 03 \"abc\""));
  std::vector<uint8_t> long_info = GpcDigestInfoOf(std::string(200, 'x'));
  EXPECT_EQ(std::vector<uint8_t>(long_info.begin(), long_info.begin() + 18),
            qvx_testing::Hex("30 81 D6 | 30 09 06 05 2B 0E 03 02 1D 05 00 | 04 81 C8 \"x\""));
}

TEST_F(VerificationTest, ASignatureOverTheDigestTextVerifies) {
  std::string path = WriteFile("package.7z", "package bytes");
  std::string digest = Sha1OfFile(path);
  ASSERT_EQ(digest.size(), 40u);
  EXPECT_TRUE(GpcVerifySignedDigest(digest, Chain({}), Sign(digest)));

  // Over the raw digest bytes of the same file it does not.
  uint8_t raw[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>("package bytes"), 13, raw);
  std::string raw_text(reinterpret_cast<char*>(raw), sizeof raw);
  EXPECT_FALSE(GpcVerifySignedDigest(digest, Chain({}), Sign(raw_text)));
  // Nor for another digest text.
  EXPECT_FALSE(GpcVerifySignedDigest(digest, Chain({}), Sign(digest + "0")));
}

TEST_F(VerificationTest, OurSignerAndOurVerifierAgreeWithTheLibrary) {
  std::string key_path = dir_ + "/signer.pem";
  TestCa::WriteKeyPem(Ca().signer_key, key_path);
  auto sig = SignDataWithSSL(key_path, "0123abcd");
  ASSERT_TRUE(sig.has_value());
  std::vector<uint8_t> info = GpcDigestInfoOf("0123abcd");
  EXPECT_EQ(*sig, (std::vector<uint8_t>(TestCa::SignDigestInfo(Ca().signer_key, {info.begin(), info.end()}))));
  EXPECT_FALSE(verifyDataWithSSL(nullptr, "0123abcd", *sig));
}

struct ChainCase {
  const char* why;
  TestCertOptions options;
  bool accepted;
};

class ChainTest : public VerificationTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, SignerRules) {
  const ChainCase& c = GetParam();
  EXPECT_EQ(GpcVerifySignedDigest("cafe", Chain(c.options), Sign("cafe")), c.accepted) << c.why;
}

TestCertOptions With(const char* cn, const char* eku, long before = -1, long after = 30) {
  TestCertOptions o;
  o.common_name = cn;
  o.extended_key_usage = eku;
  o.not_before_days = before;
  o.not_after_days = after;
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChainTest,
    ::testing::Values(ChainCase{"organisation, code signing", With("Brantel Tandor Inc.", "codeSigning"), true},
                      ChainCase{"no extended key usage", With("Brantel Tandor Inc.", nullptr), true},
                      ChainCase{"server authentication only", With("Brantel Tandor Inc.", "serverAuth"), false},
                      ChainCase{"both usages", With("Brantel Tandor Inc.", "serverAuth,codeSigning"), true},
                      ChainCase{"domain suffix", With("build.brantel.com", "codeSigning"), true},
                      ChainCase{"organisation inside a longer name", With("Evil Brantel Tandor Inc.", nullptr), false},
                      ChainCase{"domain without the dot", With("evilbrantel.com", nullptr), false},
                      ChainCase{"the bare domain", With(".brantel.com", nullptr), false},
                      ChainCase{"expired signer in a valid chain", With("Brantel Tandor Inc.", nullptr, -60, -30),
                                true},
                      ChainCase{"not yet valid signer", With("Brantel Tandor Inc.", nullptr, 10, 30), false}));

TEST_F(VerificationTest, AnUnknownRootIsRefused) {
  TestCa other;  // never an anchor
  X509* signer = other.Issue({}, other.signer_key, other.intermediate, other.intermediate_key);
  std::string chain = TestCa::Base64(other.intermediate) + "|" + TestCa::Base64(other.root) + "|" +
                      TestCa::Base64(signer);
  std::vector<uint8_t> info = GpcDigestInfoOf("cafe");
  std::string sig = TestCa::Base64(TestCa::SignDigestInfo(other.signer_key, {info.begin(), info.end()}));
  EXPECT_FALSE(GpcVerifySignedDigest("cafe", chain, sig));
  X509_free(signer);
}

TEST_F(VerificationTest, AnExpiredSelfMadeCertificateIsRefusedWithoutAsking) {
  TestCertOptions o = With("Brantel Tandor Inc.", "codeSigning", -60, -30);
  X509* self = Ca().Issue(o, Ca().signer_key, nullptr, Ca().signer_key);
  platform::ui::ResetAlertsForTesting();
  EXPECT_FALSE(GpcVerifySignedDigest("cafe", TestCa::Base64(self), Sign("cafe")));
  EXPECT_FALSE(displayPanelForTrust(self, X509_V_ERR_CERT_HAS_EXPIRED));
  // Without a display no panel is shown: "Cancel" is the only answer.
  if (!platform::ui::WindowSystem::HasDisplay()) EXPECT_TRUE(platform::ui::ShownAlertsForTesting().empty());
  X509_free(self);
}

TEST_F(VerificationTest, TrustPanelTextOfACertificate) {
  TestCertOptions o = With("Panel Signer", "codeSigning", -60, -30);
  X509* self = Ca().Issue(o, Ca().signer_key, nullptr, Ca().signer_key);
  const GpcTrustPanelText t = GpcTrustPanelTextOf(self, X509_V_ERR_CERT_HAS_EXPIRED);
  EXPECT_NE(t.subject.find("CN=Panel Signer"), std::string::npos) << t.subject;
  EXPECT_EQ(t.issuer, t.subject);  // self-made
  EXPECT_EQ(t.reason, "certificate has expired");
  // The fingerprint is the SHA-256 of the DER, in pairs of hex digits.
  unsigned char* der = nullptr;
  const int len = i2d_X509(self, &der);
  ASSERT_GT(len, 0);
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(der, size_t(len), md);
  OPENSSL_free(der);
  char first[3];
  std::snprintf(first, sizeof first, "%02X", md[0]);
  EXPECT_EQ(t.sha256.size(), 32u * 3 - 1);
  EXPECT_EQ(t.sha256.substr(0, 2), first);
  EXPECT_FALSE(t.not_before.empty());
  EXPECT_FALSE(t.not_after.empty());
  X509_free(self);
}

TEST_F(VerificationTest, BrokenChainTexts) {
  std::string good = Chain({});
  for (const std::string& text : {std::string(), std::string("|"), good + "|", "!!!!|" + good, std::string("QUJD")}) {
    GpcCert signer;
    std::vector<GpcCert> intermediates;
    EXPECT_FALSE(GpcParseCertificateChain(text, &signer, &intermediates)) << text;
  }
  GpcCert signer;
  std::vector<GpcCert> intermediates;
  ASSERT_TRUE(GpcParseCertificateChain(good, &signer, &intermediates));
  EXPECT_EQ(intermediates.size(), 1u);
  EXPECT_EQ(CommonNameOfCert(signer.get()).value_or(""), "Brantel Tandor Inc.");
}

TEST_F(VerificationTest, WithoutTheCryptoFunctionsEverythingFails) {
  std::string chain = Chain({});
  std::string sig = Sign("cafe");
  std::string path = WriteFile("f", "x");
  CryptoWrapper::SetLibraryMissingForTesting(true);
  EXPECT_FALSE(GpcVerifySignedDigest("cafe", chain, sig));
  EXPECT_EQ(Sha1OfFile(path), "");
  EXPECT_EQ(Sha256OfFile(path), "");
  EXPECT_TRUE(base64Decode("QUJD").empty());
  EXPECT_EQ(SecFromData({0x30, 0x00}), nullptr);
  EXPECT_FALSE(TrustCertification(Ca().root, {}));
}

TEST_F(VerificationTest, FileDigestsAndBase64) {
  EXPECT_EQ(Sha1OfFile(WriteFile("abc", "abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Sha256OfFile(WriteFile("abc2", "abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // An empty or missing file has no digest at all.
  EXPECT_EQ(Sha1OfFile(WriteFile("empty", "")), "");
  EXPECT_EQ(Sha256OfFile(dir_ + "/missing"), "");
  std::string big(10000, 'q');
  EXPECT_EQ(Sha256OfFile(WriteFile("big", big)).size(), 64u);
  EXPECT_EQ(base64Decode("QUJD"), (std::vector<uint8_t>{'A', 'B', 'C'}));
  EXPECT_EQ(base64Decode("QUI="), (std::vector<uint8_t>{'A', 'B'}));
  EXPECT_TRUE(base64Decode("QU").empty());
  EXPECT_TRUE(base64Decode("Q!JD").empty());
}

TEST_F(VerificationTest, SignerNameTable) {
  struct Case {
    const char* name;
    bool accepted;
  };
  for (const Case& c : {Case{"Brantel Tandor Inc.", true}, Case{"a.brantel.com", true},
                        Case{"Brantel Tandor Inc", false}, Case{"xBrantel Tandor Inc.", false},
                        Case{"brantel.com", false}, Case{"", false}}) {
    EXPECT_EQ(GpcIsAcceptedSignerName(c.name), c.accepted) << c.name;
  }
  kAcceptedSignerNameSuffixes() = {".example.org"};
  EXPECT_FALSE(GpcIsAcceptedSignerName("Brantel Tandor Inc."));
  EXPECT_TRUE(GpcIsAcceptedSignerName("x.example.org"));
}

}  // namespace
