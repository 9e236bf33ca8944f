// The records that keep participants' copies of a media object in step,
// little-endian, each parsed and built by one class:
//
//   scene record   0 length of the whole record (8 + payload), 4 command,
//                  8 payload; command 9 carries the asking user's id (4),
//                  command 10 a play state (32: status, full-screen flag,
//                  position unit, value, extra, three flash properties)
//   web command    0 command, 4 payload; command 1 carries a terminated
//                  UTF-16 address, command 2 nothing
//
// Parsing refuses a record that does not fit and leaves the output alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "embedded/inlayplayer/player_base.h"

class CSceneRecord {
 public:
  enum : uint32_t { kRequestScene = 9, kScene = 10 };
  static constexpr size_t kHeaderSize = 8;

  // The length field equals the bytes given and the record holds its
  // command's payload (4 for 9, 32 for 10; other commands any).
  static bool Parse(std::span<const uint8_t> bytes, CSceneRecord& out);

  static std::vector<uint8_t> Build(uint32_t command, std::span<const uint8_t> payload);
  static std::vector<uint8_t> BuildRequestScene(uint32_t user);
  static std::vector<uint8_t> BuildScene(const tagVideoStatus& state);

  uint32_t command() const { return command_; }
  const std::vector<uint8_t>& payload() const { return payload_; }
  // Command 9.
  uint32_t requesting_user() const;
  // Command 10.
  tagVideoStatus scene() const;

 private:
  uint32_t command_ = 0;
  std::vector<uint8_t> payload_;
};

class CWebCommand {
 public:
  enum : uint32_t { kNavigate = 1, kRequestAddress = 2 };
  static constexpr size_t kHeaderSize = 4;
  // Longest address a navigate command may carry, in characters.
  static constexpr size_t kMaxAddress = 1024;

  static bool Parse(std::span<const uint8_t> bytes, CWebCommand& out);

  static std::vector<uint8_t> Build(uint32_t command, std::span<const uint8_t> payload);
  // The address and its terminator, 2 × (characters + 1) payload bytes.
  static std::vector<uint8_t> BuildNavigate(const std::u16string& address);

  uint32_t command() const { return command_; }
  const std::vector<uint8_t>& payload() const { return payload_; }
  // Command 1: the text before the terminator. False for an odd payload,
  // one without a terminator or an address over kMaxAddress characters.
  bool address(std::u16string& out) const;

 private:
  uint32_t command_ = 0;
  std::vector<uint8_t> payload_;
};

// Little-endian 32-bit fields of the records.
uint32_t ReadLE32(const uint8_t* p);
void AppendLE32(std::vector<uint8_t>& out, uint32_t v);
