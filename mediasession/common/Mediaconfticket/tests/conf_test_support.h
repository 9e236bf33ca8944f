// What the encryptor, ticket and token tests share: hex fixtures, the
// primitives that rebuild keys and ticket bytes by hand from the layouts, a
// manual time of day and the captured trace lines.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"
#include "mediasession/platform/crypto/cm_base64.h"
#include "mediasession/platform/crypto/cm_crypto.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

namespace conftest {

using Bytes = std::vector<unsigned char>;

inline Bytes FromHex(const std::string& hex) {
  Bytes out;
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<unsigned char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return out;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes Md5(const Bytes& in) {
  Bytes d(16);
  EXPECT_TRUE(evpwrap::DigestBytes(evpwrap::Digest::kMd5, in.data(), in.size(), d.data()));
  return d;
}

inline Bytes Sha256(const Bytes& in) {
  Bytes d(32);
  EXPECT_TRUE(evpwrap::DigestBytes(evpwrap::Digest::kSha256, in.data(), in.size(), d.data()));
  return d;
}

inline Bytes Hmac(const Bytes& key, const Bytes& in) {
  Bytes d(32);
  EXPECT_TRUE(evpwrap::HmacSha256(key.data(), key.size(), in.data(), in.size(), d.data()));
  return d;
}

inline Bytes Cbc(const Bytes& key, const Bytes& in, bool encrypt, const unsigned char* iv = kCmAesDefaultIV) {
  Bytes out(in.size());
  EXPECT_TRUE(evpwrap::AesCrypt(evpwrap::AesMode::kCbc, encrypt, key.data(), key.size(), iv, in.data(), in.size(),
                                out.data()));
  return out;
}

inline std::string ToBase64(const Bytes& in) {
  Bytes copy(in);
  copy.push_back(0);
  unsigned char* p = nullptr;
  unsigned int n = 0;
  EXPECT_EQ(CCmBase64Algorithm::Encode(copy.data(), static_cast<unsigned>(in.size()), p, n), CM_RESULT_OK);
  std::string s(reinterpret_cast<char*>(p), n);
  ICmCrypto::Free(p);
  return s;
}

inline Bytes FromBase64(const std::string& text) {
  Bytes copy(text.begin(), text.end());
  copy.push_back(0);
  unsigned char* p = nullptr;
  unsigned int n = 0;
  EXPECT_EQ(CCmBase64Algorithm::Decode(copy.data(), static_cast<unsigned>(text.size()), p, n), CM_RESULT_OK);
  Bytes out(p, p + n);
  ICmCrypto::Free(p);
  return out;
}

// The 32 bytes behind kSharedKey, and the key and HMAC key derived from it.
inline Bytes SharedBytes() {
  Bytes s(32);
  for (int i = 0; i < 32; ++i) s[i] = static_cast<unsigned char>(0xF0 - 3 * i);
  return s;
}
inline Bytes SharedAesKey() { return Hmac(SharedBytes(), Text("1")); }
inline Bytes SharedHmacKey() { return Hmac(SharedBytes(), Cat(SharedAesKey(), Text("2"))); }
// URL-safe, so that it shows both alphabets are taken.
inline std::string SharedKeyText() {
  std::string t = ToBase64(SharedBytes());
  for (char& c : t) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return t;
}

// A built-in key text of the documented form: 95 printable characters.
inline std::string HardCodeText() {
  std::string t;
  for (int i = 0; i < 95; ++i) t += static_cast<char>(' ' + i);
  return t;
}
inline Bytes MasterV1Key(const std::string& hardCode, const std::string& config) {
  return Cat(Md5(Text(hardCode)), Md5(Text(config)));
}

inline std::string Hex32(std::uint32_t v) {
  char t[9];
  std::snprintf(t, sizeof t, "%08x", v);
  return t;
}

// The clear header: version, the two values, the body length.
inline Bytes Header(unsigned char version, std::uint32_t v1, std::uint32_t v2, std::size_t bodyLen) {
  return Cat(Bytes{version}, FromHex(Hex32(v1) + Hex32(v2) + Hex32(static_cast<std::uint32_t>(bodyLen))));
}

// Version-2 padding: g = 16 - n mod 16 bytes of value g.
inline Bytes PadV2(Bytes serial) {
  const std::size_t g = 16 - serial.size() % 16;
  serial.insert(serial.end(), g, static_cast<unsigned char>(g));
  return serial;
}

inline Bytes TestIv() {
  Bytes iv(16);
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(0xC0 + i);
  return iv;
}

// A version-2 ticket built by hand around a padded plaintext, under the
// shared key's AES and HMAC keys.
inline Bytes SealV2Bytes(const Bytes& plain, unsigned char flag = 1, std::uint32_t v1 = 0xA1A2A3A4,
                         std::uint32_t v2 = 0xB1B2B3B4) {
  const Bytes iv = TestIv();
  const Bytes signedPart = Cat(Cat(Bytes{flag}, iv), Cbc(SharedAesKey(), plain, true, iv.data()));
  const Bytes body = Cat(signedPart, Hmac(SharedHmacKey(), signedPart));
  return Cat(Header(2, v1, v2, body.size()), body);
}
inline std::string SealV2(const Bytes& plain, unsigned char flag = 1) { return ToBase64(SealV2Bytes(plain, flag)); }

// A version-1 ticket built by hand: the serialisation, its MD5 (or the
// given check bytes) and the version-1 padding, under the master key.
inline std::string SealV1(const Bytes& serial, const std::string& config, unsigned char version = 1,
                          const Bytes* check = nullptr) {
  Bytes plain = Cat(serial, check ? *check : Md5(serial));
  const std::size_t g = 16 - (serial.size() + 16) % 16;
  plain.insert(plain.end(), g, static_cast<unsigned char>(g));
  const Bytes ct = Cbc(MasterV1Key(HardCodeText(), config), plain, true);
  return ToBase64(Cat(Header(version, 0xA1A2A3A4, 0xB1B2B3B4, ct.size()), ct));
}

struct Opened {
  Bytes header;  // the 13 clear bytes
  unsigned char flag = 0;
  Bytes iv;
  Bytes plain;  // version 2: without padding; version 1: with MD5 and padding
};

// Opens a writer's version-2 ticket by hand, checking its MAC and padding.
inline Opened OpenV2(const std::string& text) {
  const Bytes t = FromBase64(text);
  Opened o;
  if (t.size() < 13 + 49) {
    ADD_FAILURE() << "short ticket";
    return o;
  }
  o.header.assign(t.begin(), t.begin() + 13);
  const Bytes body(t.begin() + 13, t.end());
  EXPECT_EQ(Header(2, 0, 0, body.size()).back(), o.header.back());
  const Bytes signedPart(body.begin(), body.end() - 32);
  EXPECT_EQ(Bytes(body.end() - 32, body.end()), Hmac(SharedHmacKey(), signedPart));
  o.flag = body[0];
  o.iv.assign(body.begin() + 1, body.begin() + 17);
  o.plain = Cbc(SharedAesKey(), Bytes(body.begin() + 17, body.end() - 32), false, o.iv.data());
  const unsigned g = o.plain.back();
  EXPECT_TRUE(g >= 1 && g <= 16);
  for (unsigned i = 0; i < g && i < o.plain.size(); ++i) EXPECT_EQ(o.plain[o.plain.size() - 1 - i], g);
  o.plain.resize(o.plain.size() - std::min<std::size_t>(g, o.plain.size()));
  return o;
}

inline Opened OpenV1(const std::string& text, const std::string& config) {
  const Bytes t = FromBase64(text);
  Opened o;
  o.header.assign(t.begin(), t.begin() + 13);
  o.plain = Cbc(MasterV1Key(HardCodeText(), config), Bytes(t.begin() + 13, t.end()), false);
  return o;
}

// Seconds since 1970 the tests run at.
constexpr std::uint32_t kNow = 1700000000u;

class ConfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(std::chrono::seconds(kNow));
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock_);
    set_external_trace_mask(2);
    util_set_trace_capture_for_testing([this](int, std::string_view l) { lines_.emplace_back(l); });
  }
  void TearDown() override {
    util_set_trace_capture_for_testing({});
    CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
  }
  bool Traced(const std::string& part) const {
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  platform::ManualClock clock_;
  std::vector<std::string> lines_;
};

// A ticket format, initialised with the built-in key text and the shared
// key, with helpers that open and make ticket texts.
template <class Format, class Header, class Attributes>
class TicketTest : public ConfTest {
 protected:
  explicit TicketTest(const char* config) : config_(config) {}
  void SetUp() override {
    ConfTest::SetUp();
    hard_ = HardCodeText();
    g_chHardCodeRN = hard_.c_str();
    shared_ = SharedKeyText();
    ASSERT_EQ(f_.Initialize(config_, shared_.c_str()), 0);
  }
  void TearDown() override {
    g_chHardCodeRN = nullptr;
    ConfTest::TearDown();
  }
  int Open(std::string text) {
    text.push_back('\0');
    return f_.Decrypt(reinterpret_cast<unsigned char*>(text.data()), static_cast<std::uint32_t>(text.size() - 1),
                      header_, attrib_);
  }
  std::string Make(unsigned char version, Attributes a, int* rv = nullptr) {
    unsigned char* out = nullptr;
    std::uint32_t n = 0;
    Bytes iv = TestIv();
    const int r = f_.Encrypt(version, 0xA1A2A3A4, 0xB1B2B3B4, &a, out, n, iv.data(), 16);
    if (rv) *rv = r;
    EXPECT_TRUE(rv || r == 0) << r;
    return r == 0 ? std::string(reinterpret_cast<char*>(out), n) : std::string();
  }

  const char* config_;
  std::string hard_, shared_;
  Format f_;
  Header* header_ = nullptr;
  Attributes* attrib_ = nullptr;
};

}  // namespace conftest
