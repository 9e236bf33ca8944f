/*
 * Turns a recorded key entry into a packet decryptor and runs VoIP payloads through it one at a
 * time. Until an Init has succeeded, each payload counts as a failure and yields nothing. Both
 * Decipher overloads go through the same failure count and the same flag, which holds the log to
 * one warning per run of failures.
 */
#include "mediachannels/audio/voip/voip_decipher.h"

#include <algorithm>
#include <cstdint>

#include "mediachannels/common/records/mc_trace.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"

namespace {
constexpr uint32_t kWorkingBuffer = 0x40000;
}

// Defined here and not in the header, which only forward-declares the decryptor: unique_ptr needs
// the complete type to delete it.
CVoipDecipher::CVoipDecipher() = default;
CVoipDecipher::~CVoipDecipher() = default;

bool CVoipDecipher::Init(const tagEncrypt_key& key) {
  auto d = std::make_unique<CNewMultMediaEncrypt>();
  // Both lengths are capped at the capacity of their arrays, so an oversized length in the key
  // cannot read past them.
  std::vector<uint8_t> random(key.byRandomNum,
                              key.byRandomNum + std::min<uint16_t>(key.dwRandomNumLen, kEncryptRandomCapacity));
  std::vector<uint8_t> iv(key.byIV, key.byIV + std::min<uint32_t>(key.dwIVLen, kEncryptIVCapacity));
  const uint16_t version = iv.empty() ? 1 : 2;
  const int rv = d->InitialEx(random.data(), static_cast<uint32_t>(random.size()), key.dwConfID, key.dwSiteID,
                              key.dwMeetingKey, 0, kWorkingBuffer, iv.empty() ? nullptr : iv.data(),
                              static_cast<int>(iv.size()), version);
  if (rv != 0) {
    MacWarnTrace2(kQvxVoipModule, "CAudioCtrl::CreateEncryptEngine Initial CNewMultMediaEncrypt fail!");
    return false;
  }
  // Replaced only after success, so a failed Init leaves the earlier decryptor working. The
  // failure count carries on across keys.
  m_pDecryptor = std::move(d);
  m_bFailing = false;
  return true;
}

std::span<const uint8_t> CVoipDecipher::Decipher(std::span<const uint8_t> payload) {
  unsigned char* out = nullptr;
  uint32_t outLength = 0;
  // The decryptor only reads its input.
  auto* in = const_cast<unsigned char*>(payload.data());
  const int rv = m_pDecryptor && payload.size() <= UINT32_MAX
                     ? m_pDecryptor->MultiMediaDataDecrypt(in, static_cast<uint32_t>(payload.size()), out, outLength, 0)
                     : -1;
  // An empty result is treated as a failure as well, because an empty span is how callers learn of
  // one.
  if (rv != 0 || out == nullptr || outLength == 0) {
    ++m_nFailures;
    if (!m_bFailing) MacWarnTrace2(kQvxVoipModule, "CAudioCtrl::OnDataIndication a VoIP payload does not decipher: dropped");
    m_bFailing = true;
    return {};
  }
  m_bFailing = false;
  return {out, outLength};
}

bool CVoipDecipher::Decipher(std::span<const uint8_t> payload, std::vector<uint8_t>& clear) {
  const std::span<const uint8_t> out = Decipher(payload);
  // On failure clear keeps its earlier contents.
  if (out.empty()) return false;
  clear.assign(out.begin(), out.end());
  return true;
}
