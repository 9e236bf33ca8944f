// Encrypts the NAL units a video source channel sends, leaving each unit's
// first 16 octets (start code, NAL header and the next 11 octets) readable
// so the packer and the receivers can still classify it. Units of 16 octets
// or fewer and SEI units go out in the clear. The encrypted unit lives in
// a scratch buffer owned here, valid until the next call. Not locked.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class IVlxEncryptSink;

class CVlxSourceUnitEncrypter {
 public:
  static constexpr size_t kClearPrefix = 16;

  // On success, out is the unit to send (the input itself when it stays in
  // the clear). Fails, leaving out untouched, when the sink refuses or
  // hands back nothing.
  bool Encrypt(IVlxEncryptSink& sink, std::span<const uint8_t> unit, std::span<const uint8_t>& out);

  size_t ScratchSize() const { return m_scratch.size(); }

 private:
  std::vector<uint8_t> m_scratch;
};
