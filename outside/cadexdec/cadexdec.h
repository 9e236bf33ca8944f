// The decoder bundle "cadexdec.bundle": H.264 and SVC through OpenH264,
// low delay (each access unit gives its picture at once), with our own
// header reader for what the engine asks beside the pictures.
//
// Decode (position 3): the call with an access unit decodes it and keeps
// its picture; the call with null and 0 hands the kept picture out (status
// 1, I420 planes, strides) or reports status 0. Its result bits:
//   0x10  no IDR picture to stand on yet: the unit is withheld, and so is
//         every unit until the next IDR;
//   0x02  a gap in frame_num before this picture;
//   0x04  the decoder refused the unit;
//   0x08  (decode into a buffer) the buffer is too small: nothing written.
// Decode into a buffer (position 4) converts the picture into the caller's
// buffer in the output colour code, 5 (B,G,R) or 1 (R,G,B), in rows of 3w
// bytes; it gives the width, height and bytes written (0 x 0 without a
// picture). Other codes answer 0x04.
//
// Options (set: position 5, get: position 6; 32-bit values):
//   0   output colour code (kept; the pictures are I420)
//   4   0 while the references are intact, 1 from a gap until the next IDR
//       or the next picture that refers to a long-term picture marked
//       while the references were intact
//   5   decode mode (kept)
//   7   frame_num of the last picture, -1 before the first
//   8   idr_pic_id of the last IDR
//   9   1 when the last picture carried a long-term marking, else 0
//   10  the frame_num of the last picture marked long-term
//   12  the VHD controller (the pointer itself is the value)
// Other ids answer 1.
#pragma once

#include <cstdint>

enum : int32_t {
  kCadexDecNoIdr = 0x10,
  kCadexDecFrameGap = 0x02,
  kCadexDecRefused = 0x04,
  kCadexDecBufferTooSmall = 0x08,
};
