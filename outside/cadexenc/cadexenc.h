// The encoder bundle "cadexenc.bundle": H.264 SVC through OpenH264's
// encoder in real-time camera use, one access unit out for every picture in
// (no frame skipping, no B pictures).
//
// Initialise (position 0) takes the engine's 747-byte parameter record: its
// spatial layers become OpenH264's spatial layers in one stream (prefix and
// enhancement NAL units 14 and 20), each with its size, bit rate and frame
// rate; the temporal layer count, intra period, rate-control mode, denoise,
// background detection, adaptive quantisation, long-term references and
// their marking period come from the record too. The input picture is the
// record's capture size in its colour code (1 or 5 RGB/BGR, with the bit
// 0x80000000 for rows bottom up, 20 YUY2, 23 I420, 24 YV12); it is
// converted to I420 and scaled to the top layer's size when they differ.
//
// Encode (position 3) answers the frame type: 1 IDR, 2 I, 3 P, 5 mixed, 4
// skipped, 0 failure. The pause frame (position 6) is an IDR of the given
// picture (0 on success). The key-frame request (position 7) makes the
// next picture an IDR in every layer. Options (position 8): 2 reconfigures
// with a new record, 8 and 9 pass OpenH264's long-term-reference recovery
// request and marking feedback on.
#pragma once

#include <cstdint>

enum : int32_t {
  kCadexEncOk = 0,
  kCadexEncBadParam = 1,
  kCadexEncNotReady = 2,
  kCadexEncFailed = 3,
};
