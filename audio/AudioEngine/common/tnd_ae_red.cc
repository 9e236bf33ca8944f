/*
 * Splits a received RED payload into a record of a primary and an optional redundant block, and
 * builds such a payload from a record. In both directions index 0 is the primary and index 1 the
 * redundant block. The parser reads the first byte's top bit to choose the layout, checks lengths
 * before each copy, and reports refusals by trace line and result code. The builder's output
 * starts with room for an RTP header, so the part the parser understands begins 12 bytes in.
 */
#include "audio/AudioEngine/common/tnd_ae_red.h"

#include <cstring>
#include <new>

#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"

namespace {
constexpr int kRtpHeaderRoom = 12;
constexpr int kRedHeaderSize = 5;  // redundant block header + primary header
}  // namespace

int PharseRedStreaming(unsigned char* payload, int length, tagTndAERedStruct* red) {
  if (length <= 0 || payload == nullptr || red == nullptr) {
    TNDAE_ERROR_TRACE("CTndAePlaybackChannel::PharseRedStreaming, input para error!, pStreaming:"
                      << static_cast<const void*>(payload) << ", streaminglen:" << length
                      << ", redStruct:" << static_cast<const void*>(red));
    return TNDAE_ERR_INVALID_PARAM;
  }
  // Cleared before any parsing, so a record used for an earlier packet does not keep its lengths.
  // 255 cannot come from a 7-bit payload type and so marks an absent block.
  red->fragmentationDataLength[0] = red->fragmentationDataLength[1] = 0;
  red->pl[0] = red->pl[1] = 255;

  if (!(payload[0] & 0x80)) {
    // Everything behind the one header byte. A payload of length 1 is accepted as an empty primary
    // block.
    const int primary = length - 1;
    red->pl[0] = payload[0] & 0x7F;
    red->bPrimary[0] = 1;
    red->fragmentationTimeDiff[0] = 0;
    if (primary > TNDAE_RED_MAX_BLOCK) {
      TNDAE_ERROR_TRACE("CTndAePlaybackChannel::PharseRedStreaming, Single RTP, streaminglen:"
                        << length << ", headerlen:" << 1 << ", fragmentationDataLength[0]"
                        << primary);
      return TNDAE_ERR_RED_MALFORMED;
    }
    red->fragmentationDataLength[0] = static_cast<uint16_t>(primary);
    std::memcpy(red->fragmentationData[0], payload + 1, static_cast<size_t>(primary));
  } else {
    red->pl[1] = payload[0] & 0x7F;
    // Guards the reads of bytes 1 to 4 below.
    if (length < kRedHeaderSize) {
      TNDAE_ERROR_TRACE("CTndAePlaybackChannel::PharseRedStreaming, two rtp, streaminglen:"
                        << length << ", headerlen:" << kRedHeaderSize);
      return TNDAE_ERR_RED_MALFORMED;
    }
    // Byte 4 has to be the last header; its top bit set would announce a further redundant block.
    if (payload[4] & 0x80) {
      TNDAE_ERROR_TRACE(
          "CTndAePlaybackChannel::PharseRedStreaming, only support two redundancy in this "
          "version, pData:"
          << static_cast<const void*>(payload));
      return TNDAE_ERR_RED_MALFORMED;
    }
    // Bytes 0F 00 64 give 0x0F0064: the low 10 bits are a length of 100, the upper 14 an offset of
    // 960. The length is at most 1023, so it fits the 1024-byte array, and the offset is at most
    // 16383, so it fits int16_t.
    const unsigned field = (unsigned{payload[1]} << 16) | (unsigned{payload[2]} << 8) | payload[3];
    const int redundant = static_cast<int>(field & 0x3FF);
    red->fragmentationTimeDiff[1] = static_cast<int16_t>(field >> 10);
    red->fragmentationDataLength[1] = static_cast<uint16_t>(redundant);
    red->bPrimary[1] = 0;
    red->pl[0] = payload[4] & 0x7F;
    // A redundant block longer than what follows would leave an earlier
    // packet's audio in the record to be played again.
    if (redundant > length - kRedHeaderSize) {
      // Takes back the length stored above, as no data was copied for it.
      red->fragmentationDataLength[1] = 0;
      TNDAE_ERROR_TRACE("CTndAePlaybackChannel::PharseRedStreaming, two rtp, streaminglen:"
                        << length << ", headerlen:" << kRedHeaderSize
                        << ", redundantdatalen:" << redundant);
      return TNDAE_ERR_RED_MALFORMED;
    }
    std::memcpy(red->fragmentationData[1], payload + kRedHeaderSize, static_cast<size_t>(redundant));
    // The primary has no length field and takes what is left: of 165 bytes with a redundant block
    // of 100, it starts at 105 and has 60. Unlike in the single layout, an empty one is refused.
    const int start = kRedHeaderSize + redundant;
    const int primary = length - start;
    if (primary <= 0 || primary > TNDAE_RED_MAX_BLOCK) {
      red->fragmentationDataLength[0] = 0;
      TNDAE_ERROR_TRACE("CTndAePlaybackChannel::PharseRedStreaming, two rtp, streaminglen:"
                        << length << ", headerlen:" << start << ", fragmentationDataLength[0]:"
                        << 0 << ", primarydatalen:" << primary);
      return TNDAE_ERR_RED_MALFORMED;
    }
    red->fragmentationDataLength[0] = static_cast<uint16_t>(primary);
    red->bPrimary[0] = 1;
    red->fragmentationTimeDiff[0] = 0;
    std::memcpy(red->fragmentationData[0], payload + start, static_cast<size_t>(primary));
  }
  if (g_AETraceLevel >= 30) {
    TNDAE_INFO_TRACE("CTndAePlaybackChannel::PharseRedStreaming, fragmentationDataLength[0]:"
                     << red->fragmentationDataLength[0] << ", fragmentationDataLength[1]:"
                     << red->fragmentationDataLength[1] << ", pl0:" << red->pl[0]
                     << ", pl1:" << red->pl[1] << ", bPrimary 0 : " << red->bPrimary[0]
                     << ", bPrimary 1 : " << red->bPrimary[1]);
  }
  return TNDAE_SUCCESS;
}

int BuildRedStream(tagTndAERedStruct red, signed char, unsigned char*& buffer,
                   unsigned int& length) {
  // Runs ahead of all checks, so on each early return the caller holds null and 0. The pointer
  // passed in must be null or come from new[].
  delete[] buffer;
  buffer = nullptr;
  length = 0;
  const unsigned primary = red.fragmentationDataLength[0];
  const unsigned redundant = red.fragmentationDataLength[1];
  // The 50 bytes cover the 12 of header room and up to 5 of RED headers, with some to spare. The
  // limit below therefore falls at 2048 bytes of audio.
  const unsigned size = primary + redundant + 50;
  if (size >= 2098) return TNDAE_SUCCESS;
  // Each block is copied from its own 1024-byte array.
  if (redundant > TNDAE_RED_MAX_BLOCK) return TNDAE_ERR_RED_OVERSIZE;
  if (primary > TNDAE_RED_MAX_BLOCK) return TNDAE_SUCCESS;
  unsigned char* out = new (std::nothrow) unsigned char[size]();
  if (out == nullptr) return TNDAE_SUCCESS;
  unsigned n = kRtpHeaderRoom;
  if (redundant > 0) {
    out[n++] = static_cast<unsigned char>(0x80 | red.pl[1]);
    // An offset of 960 and a length of 100 become 0x0F0064, sent high byte first. The mask also
    // strips the sign bits of a negative offset.
    const unsigned field = ((static_cast<unsigned>(red.fragmentationTimeDiff[1]) & 0x3FFF) << 10) | redundant;
    out[n++] = static_cast<unsigned char>(field >> 16);
    out[n++] = static_cast<unsigned char>(field >> 8);
    out[n++] = static_cast<unsigned char>(field);
  }
  out[n++] = static_cast<unsigned char>(red.pl[0] & 0x7F);
  // The redundant block goes first because only its length is in the headers.
  std::memcpy(out + n, red.fragmentationData[1], redundant);
  n += redundant;
  std::memcpy(out + n, red.fragmentationData[0], primary);
  n += primary;
  buffer = out;
  // Counts the bytes used, header room included, not those allocated: blocks of 100 and 60 give 12
  // + 5 + 160 = 177 out of 210.
  length = n;
  return TNDAE_SUCCESS;
}
