// Files of recorded RTP packets for the engine's player: what one playback
// channel received, each packet with the time it arrived. Layout (all
// integers big-endian), documented in docs/recorded-packets.md:
//   "QVXAEPK1"                         8 bytes
//   records: arrival ms (4), length (2), the packet (length bytes)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/audiofixtures/audio_fixture.h"

namespace aeplay {

struct RecordedPacket {
  uint32_t arrivalMs = 0;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> WritePacketFile(const std::vector<RecordedPacket>& packets);

// False (with why set) on a wrong magic, a record cut short, an empty
// packet or arrival times that go back.
bool ReadPacketFile(std::span<const uint8_t> file, std::vector<RecordedPacket>& out, std::string* why = nullptr);

bool LoadPacketFile(const std::string& path, std::vector<RecordedPacket>& out, std::string* why = nullptr);
bool SavePacketFile(const std::string& path, const std::vector<RecordedPacket>& packets);

// The signal in 20 ms frames through our encoder of codec table entry
// codecIndex (0 mu-law, 3 Opus), as RTP packets of that SSRC arriving
// 20 ms apart. Empty when the codec cannot be made for the signal's rate.
std::vector<RecordedPacket> EncodeStream(const audiofixture::Wav& signal, int codecIndex, uint32_t ssrc);

}  // namespace aeplay
