// Deciphers recorded VoIP payloads with the recording's session key
// through the media session's packet decryptor, before they are unpacked.
// A payload that does not decipher is dropped; one warning tells of each
// stretch of such payloads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "mediachannels/common/index/index_manager.h"

class CNewMultMediaEncrypt;

class CVoipDecipher {
 public:
  CVoipDecipher();
  ~CVoipDecipher();
  CVoipDecipher(const CVoipDecipher&) = delete;
  CVoipDecipher& operator=(const CVoipDecipher&) = delete;

  // Extended initialisation with the key's fields, stream flag 0, a
  // 0x40000-byte working buffer, key version 2 with an IV, 1 without.
  bool Init(const tagEncrypt_key& key);
  // The clear bytes of payload, in the decryptor's own buffer: valid until
  // the next call. Empty when it does not decipher.
  std::span<const uint8_t> Decipher(std::span<const uint8_t> payload);
  // The same copied into clear (its storage reused); false when it does not
  // decipher.
  bool Decipher(std::span<const uint8_t> payload, std::vector<uint8_t>& clear);
  int failures() const { return m_nFailures; }

 private:
  std::unique_ptr<CNewMultMediaEncrypt> m_pDecryptor;
  bool m_bFailing = false;
  int m_nFailures = 0;
};
