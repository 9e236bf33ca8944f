// What the encryptor, ticket and token tests share: hex fixtures, the
// primitives that rebuild keys and ticket bytes by hand from the layouts, a
// manual time of day and the captured trace lines.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace conftest
