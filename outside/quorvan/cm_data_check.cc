/*
 * Tags packets with the first 8 bytes of an HMAC-SHA256 and checks the tags of received ones.
 * SetKey rebuilds the MAC key that Tag uses for sending and checking alike, so both ends need the
 * same two strings. A datagram is payload and tag; a stream frame has a big-endian length in
 * front, by which Feed cuts the stream into frames, keeping an unfinished one between calls.
 */
#include "outside/quorvan/cm_data_check.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace {

void PutBe32(std::uint32_t v, std::vector<std::uint8_t>& out) {
  out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

void CCmDataCheck::SetKey(int which, const std::string& key) {
  (which == 2 ? m_key2 : m_key1) = key;
  Rekey();
}

// The MAC key: the first string's length (4 bytes, big-endian), the first
// string, the second string.
void CCmDataCheck::Rekey() {
  OPENSSL_cleanse(m_hmacKey.data(), m_hmacKey.size());
  std::vector<std::uint8_t> len;
  // The length marks where the first string ends: without it "ab" with "c" and "a" with "bc" would
  // give the same key.
  PutBe32(static_cast<std::uint32_t>(m_key1.size()), len);
  m_hmacKey.assign(len.begin(), len.end());
  m_hmacKey += m_key1;
  m_hmacKey += m_key2;
}

std::array<std::uint8_t, CCmDataCheck::kTagSize> CCmDataCheck::Tag(const std::uint8_t* data, std::size_t len) const {
  std::uint8_t mac[EVP_MAX_MD_SIZE];
  unsigned int macLen = 0;
  static const std::uint8_t kNothing = 0;
  HMAC(EVP_sha256(), m_hmacKey.data(), static_cast<int>(m_hmacKey.size()), len ? data : &kNothing, len, mac,
       &macLen);
  std::array<std::uint8_t, kTagSize> tag{};
  std::copy(mac, mac + kTagSize, tag.begin());
  return tag;
}

bool CCmDataCheck::Verify(const std::uint8_t* data, std::size_t len, const std::uint8_t* tag) const {
  const auto want = Tag(data, len);
  return CRYPTO_memcmp(want.data(), tag, kTagSize) == 0;
}

void CCmDataCheck::AppendDatagram(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& out) const {
  // data must not point into out, because this insert may move the buffer before Tag reads it.
  out.insert(out.end(), data, data + len);
  const auto tag = Tag(data, len);
  out.insert(out.end(), tag.begin(), tag.end());
}

void CCmDataCheck::AppendFrame(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& out) const {
  // The length counts the payload alone: 5 bytes of data make a frame of 4 + 5 + 8 = 17.
  PutBe32(static_cast<std::uint32_t>(len), out);
  AppendDatagram(data, len, out);
}

CCmDataCheckReader::Result CCmDataCheckReader::Feed(
    const CCmDataCheck& check, const std::uint8_t* data, std::size_t len,
    const std::function<bool(const std::uint8_t*, std::size_t)>& deliver) {
  m_buf.insert(m_buf.end(), data, data + len);
  std::size_t at = 0;
  Result result = Result::kOk;
  while (m_buf.size() - at >= CCmDataCheck::kFrameHeaderSize) {
    const std::uint32_t payload = Be32(m_buf.data() + at);
    // Tested before waiting for the rest, so a bad length is not waited for. No broken mark is
    // kept, so the caller has to stop feeding.
    if (payload > CCmDataCheck::kMaxFramePayload) {
      result = Result::kBroken;
      at = m_buf.size();
      break;
    }
    const std::size_t whole = CCmDataCheck::kFrameHeaderSize + payload + CCmDataCheck::kTagSize;
    if (m_buf.size() - at < whole) break;
    const std::uint8_t* body = m_buf.data() + at + CCmDataCheck::kFrameHeaderSize;
    // Moved on before the checks, so a dropped frame and one at which deliver stops are both
    // consumed; later frames stay buffered for the next Feed.
    at += whole;
    if (!check.Verify(body, payload, body + payload)) {
      ++m_dropped;
      continue;
    }
    // The callback must not feed this reader again.
    if (!deliver(body, payload)) break;
  }
  m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<std::ptrdiff_t>(at));
  return result;
}
