// Shared pieces of the codec tests: the build-time WAV fixtures and a frame
// loop through a codec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/codec/tnd_ae_codec.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace codectest {

// "vowels" or "speech" at 8000, 16000 or 48000 Hz; false (with a test
// failure) when the file is missing.
bool LoadFixture(const std::string& name, int rate, audiofixture::Wav& out);

using audiofixture::EngineEncodePara;

// Encodes the samples frame by frame (a partial last frame is dropped) and
// returns the packets.
std::vector<std::vector<uint8_t>> EncodeAll(ITndAeCodec& codec, const std::vector<int16_t>& samples,
                                            uint32_t frameSamples);
// Decodes every packet and joins the PCM.
std::vector<int16_t> DecodeAll(ITndAeCodec& codec, const std::vector<std::vector<uint8_t>>& packets);

}  // namespace codectest
