// What the ticket fuzz targets and their seed tool share: the keys, and the
// input's form. The first byte picks how the rest is used:
//   0: a ticket text, decoded as it stands;
//   1: an attribute record, sealed as a version-2 ticket under the shared
//      key (padding and MAC made right), so the reader behind the MAC is
//      reached;
//   2: an attribute record, sealed as a version-1 ticket with its MD5.
// The ticket format must refuse or accept without reading outside the
// bytes it was given, and hand out records only on success.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mediasession/common/Mediaconfticket/MediaConfEncrypt.h"
#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"
#include "mediasession/platform/crypto/cm_base64.h"
#include "mediasession/platform/crypto/cm_crypto.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

namespace ticketfuzz {

// The Base64 text of the 32 bytes 0x00..0x1F.
inline constexpr char kSharedKey[] = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
inline constexpr char kConfig[] = "fuzz-config";
// Tickets are stamped at this time of day, which the targets run at.
constexpr std::uint32_t kNow = 1700000000u;

inline const char* HardCode() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < 95; ++i) t += static_cast<char>(' ' + i);
    return t;
  }();
  return text.c_str();
}

inline void SetUpProcess() {
  static platform::ManualClock clock;
  static bool done = false;
  if (done) return;
  done = true;
  set_external_trace_mask(-1);
  clock.Set(std::chrono::seconds(kNow));
  CCmTimeValue::SetTimeOfDayClockForTesting(&clock);
  g_chHardCodeRN = HardCode();
}

// The ticket text for a record, sealed as the given version (1 or 2).
inline std::string Seal(const std::vector<unsigned char>& record, int version) {
  CMediaConfEncrypt enc;
  if (enc.Initialize(0, kConfig, HardCode(), 0, 0, 0, 0, kSharedKey, static_cast<std::uint16_t>(version)) != 0)
    return {};
  std::vector<unsigned char> plain(record);
  if (version == 1) {
    unsigned char* md5 = nullptr;
    if (plain.empty() || enc.MD5(plain.data(), static_cast<std::uint32_t>(plain.size()), md5) != 0) return {};
    plain.insert(plain.end(), md5, md5 + 16);
  }
  const std::size_t g = 16 - plain.size() % 16;
  plain.insert(plain.end(), g, static_cast<unsigned char>(g));
  unsigned char iv[16];
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(0x40 + i);
  if (version == 2) enc.SetIV(iv, 16);
  unsigned char* ct = nullptr;
  std::uint32_t ctLen = 0;
  if (enc.Encrypt(plain.data(), static_cast<std::uint32_t>(plain.size()), ct, ctLen) != 0) return {};
  std::vector<unsigned char> body;
  if (version == 2) {
    body.push_back(1);
    body.insert(body.end(), iv, iv + 16);
  }
  body.insert(body.end(), ct, ct + ctLen);
  if (version == 2) {
    unsigned char* mac = nullptr;
    int macLen = 0;
    if (enc.HMacSha256(body.data(), static_cast<std::uint32_t>(body.size()), mac, macLen) != 0) return {};
    body.insert(body.end(), mac, mac + macLen);
  }
  const std::uint32_t L = static_cast<std::uint32_t>(body.size());
  std::vector<unsigned char> ticket = {static_cast<unsigned char>(version), 0, 0, 0, 1, 0, 0, 0, 2,
                                       static_cast<unsigned char>(L >> 24), static_cast<unsigned char>(L >> 16),
                                       static_cast<unsigned char>(L >> 8), static_cast<unsigned char>(L)};
  ticket.insert(ticket.end(), body.begin(), body.end());
  unsigned char* text = nullptr;
  std::uint32_t textLen = 0;
  if (enc.Base64(ticket.data(), static_cast<std::uint32_t>(ticket.size()), 1, text, textLen, 0) != 0) return {};
  return std::string(reinterpret_cast<char*>(text), textLen);
}

// The ticket text the input stands for.
inline std::string TicketOf(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return {};
  const std::vector<unsigned char> rest(data + 1, data + size);
  switch (data[0] % 3) {
    case 0:
      return std::string(rest.begin(), rest.end());
    case 1:
      return Seal(rest, 2);
    default:
      return Seal(rest, 1);
  }
}

// Runs a ticket format's Decrypt over the input's ticket.
template <class Format, class Header, class Attributes>
void Run(const std::uint8_t* data, std::size_t size) {
  SetUpProcess();
  if (size > 12000) return;
  std::string text = TicketOf(data, size);
  Format f;
  if (f.Initialize(kConfig, kSharedKey) != 0) __builtin_trap();
  Header* h = nullptr;
  Attributes* a = nullptr;
  // Exactly as many bytes as the text, so a read past it is seen.
  std::vector<unsigned char> owned(text.begin(), text.end());
  owned.push_back(0);
  const int rv = f.Decrypt(owned.data(), static_cast<std::uint32_t>(text.size()), h, a);
  if (rv == 0 && (h == nullptr || a == nullptr)) __builtin_trap();
  if (rv != 0 && (h != nullptr || a != nullptr)) __builtin_trap();
  if (rv == 0 && a->m_dwReservedLen != 0) __builtin_trap();
}

}  // namespace ticketfuzz
