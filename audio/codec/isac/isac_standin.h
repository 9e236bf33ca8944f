// Stand-in for the wideband codec library: the call surface the wideband
// adapter uses, over a codec of our own (30 ms frames of 4-bit ADPCM at
// 8000 Hz). It does not interoperate with other implementations; see the
// README beside this file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/export.h"

struct ISACStruct;

extern "C" {
// Every call answers -1 for a null instance.
QVX_EXPORT int16_t WebRtcIsac_Create(ISACStruct** inst);
QVX_EXPORT int16_t WebRtcIsac_Free(ISACStruct* inst);
// 16 or 32 (kHz).
QVX_EXPORT uint16_t WebRtcIsac_EncSampRate(ISACStruct* inst);
QVX_EXPORT int16_t WebRtcIsac_SetEncSampRate(ISACStruct* inst, uint16_t rateKhz);
QVX_EXPORT int16_t WebRtcIsac_SetDecSampRate(ISACStruct* inst, uint16_t rateKhz);
// codingMode 0 channel-adaptive, 1 instantaneous; both frame 30 ms.
QVX_EXPORT int16_t WebRtcIsac_EncoderInit(ISACStruct* inst, int16_t codingMode);
QVX_EXPORT int16_t WebRtcIsac_DecoderInit(ISACStruct* inst);
QVX_EXPORT int16_t WebRtcIsac_SetMaxPayloadSize(ISACStruct* inst, int16_t maxBytes);
QVX_EXPORT int16_t WebRtcIsac_SetMaxRate(ISACStruct* inst, int32_t maxRate);
// 10 ms of samples at the encoder rate; 0 while a frame collects, the
// packet's byte count when one is complete, -1 on error. `encoded` needs
// room for kIsacStandinMaxPacket bytes.
QVX_EXPORT int WebRtcIsac_Encode(ISACStruct* inst, const int16_t* speechIn, uint8_t* encoded);
// Samples written (480 or 960), -1 for a payload that is not one of ours.
// `decoded` needs room for 960 samples.
QVX_EXPORT int WebRtcIsac_Decode(ISACStruct* inst, const uint8_t* encoded, size_t len, int16_t* decoded,
                                 int16_t* speechType);
QVX_EXPORT int WebRtcIsac_DecodeRcu(ISACStruct* inst, const uint8_t* encoded, size_t len, int16_t* decoded,
                                    int16_t* speechType);
// The redundant form of the last frame; its byte count, or -1 before any
// frame. `encoded` needs room for kIsacStandinMaxPacket bytes.
QVX_EXPORT int WebRtcIsac_GetRedPayload(ISACStruct* inst, uint8_t* encoded);
}

inline constexpr int kIsacStandinFrameBytes = 124;
inline constexpr int kIsacStandinRedBytes = 64;
inline constexpr int kIsacStandinMaxPacket = 124;
