// The transport's data check: a keyed tag behind each packet, so that
// damaged or foreign packets are dropped before the sink sees them. The
// layout is in docs/data-check.md. A check keyed with what anyone can
// know catches damage only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/export.h"

class QVX_EXPORT CCmDataCheck {
 public:
  static constexpr std::size_t kTagSize = 8;
  static constexpr std::size_t kFrameHeaderSize = 4;
  // The largest payload of a stream frame; a larger length cannot be a
  // frame of ours, and the stream cannot be read on past it.
  static constexpr std::uint32_t kMaxFramePayload = 1u << 24;

  bool IsOn() const { return m_on; }
  void SetOn(bool on) { m_on = on; }
  // which: 1 or 2, the first and second key string.
  void SetKey(int which, const std::string& key);

  std::array<std::uint8_t, kTagSize> Tag(const std::uint8_t* data, std::size_t len) const;
  // data followed by its tag.
  bool Verify(const std::uint8_t* data, std::size_t len, const std::uint8_t* tag) const;

  // Appends the packet as it goes out: as a datagram (payload, tag) or as
  // a stream frame (length, payload, tag).
  void AppendDatagram(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& out) const;
  void AppendFrame(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& out) const;

 private:
  void Rekey();
  bool m_on = false;
  std::string m_key1, m_key2;
  std::string m_hmacKey = std::string(4, '\0');
};

// Cuts the received bytes of a checked stream into frames.
class QVX_EXPORT CCmDataCheckReader {
 public:
  enum class Result { kOk, kBroken };
  // Hands each whole frame whose tag holds to deliver, which answers
  // whether to go on; frames with a wrong tag are dropped. kBroken when a
  // length is out of range: nothing after it can be read.
  Result Feed(const CCmDataCheck& check, const std::uint8_t* data, std::size_t len,
              const std::function<bool(const std::uint8_t*, std::size_t)>& deliver);
  std::uint64_t Dropped() const { return m_dropped; }
  void Reset() { m_buf.clear(); }

 private:
  std::vector<std::uint8_t> m_buf;
  std::uint64_t m_dropped = 0;
};
