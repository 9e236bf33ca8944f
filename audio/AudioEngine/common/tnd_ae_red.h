// RED payloads (RFC 2198) under RTP payload type 127 with at most one
// redundant block:
//
//   F=1|pt (1) | offset:14 length:10 (3, network order) | F=0|pt (1) | redundant | primary
//   F=0|pt (1) | primary
//
// The parser takes the RTP payload (the bytes behind the header). It
// refuses a payload shorter than the headers byte 0 announces, or whose
// redundant block claims more bytes than follow them. The builder leaves
// 12 bytes of room for the RTP header in front.
#pragma once

#include "audio/AudioEngine/common/tag_tnd_ae_red_struct.h"

// 0; 10004 for bad arguments; 10028 for a malformed or unsupported payload,
// with the record then only partly filled.
int PharseRedStreaming(unsigned char* payload, int length, tagTndAERedStruct* red);

// Frees the buffer passed in, then hands out a new one (delete[]) with its
// length. No buffer (and 0) when the two blocks come to 2048 bytes or more;
// 10005 for a redundant block above 1024 bytes. The second argument is not
// used.
int BuildRedStream(tagTndAERedStruct red, signed char unused, unsigned char*& buffer,
                   unsigned int& length);
