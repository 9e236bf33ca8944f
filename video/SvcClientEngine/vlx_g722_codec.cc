/*
 * Encodes 16-bit PCM to G.722 and back for one or two channels. Each channel has its own encoder
 * and decoder state, whose stride word holds the channel count so that two channels can interleave
 * in one buffer. Output stays in buffers owned by the codec, so a returned pointer holds only
 * until a later call in the same direction or Uninitialize.
 */
#include "video/SvcClientEngine/vlx_g722_codec.h"

#include <cstring>

#include "video/common/vlx_trace.h"

CG722Codec::CG722Codec() {
  VLX_INFO_TRACE("CG722Codec::CG722Codec new instance");
  Initialize();
  for (int c = 0; c < 2; ++c) {
    m_Encoder[c][kG722StrideWord] = 1;
    m_Decoder[c][kG722StrideWord] = 1;
  }
}

CG722Codec::~CG722Codec() { VLX_INFO_TRACE("CG722Codec::~CG722Codec delete instance"); }

int CG722Codec::Initialize() {
  for (int c = 0; c < 2; ++c) {
    g722_reset_encoder(m_Encoder[c]);
    g722_reset_decoder(m_Decoder[c]);
  }
  return 0;
}

// Clearing the recorded sizes along with the buffers makes the next encode or decode allocate
// again.
int CG722Codec::Uninitialize() {
  m_EncodeBuffer = {};
  m_nEncodeSized = 0;
  m_DecodeBuffer = {};
  m_nDecodeSized = 0;
  return 0;
}

int CG722Codec::GetDecodeFormat(audio_sample_struct_* format) {
  if (format == nullptr) return -2;
  *format = m_DecodeFormat;
  return 0;
}

// pProperties points into this object, so the array must not be used after the codec is gone.
// Payload type 9 is the static RTP number for G.722.
int CG722Codec::GetPropertyArray(tagVlxAudioCodecPropertyArray* array) {
  if (array == nullptr) return -2;
  std::memset(array->szCodecName, 0, 8);
  std::memcpy(array->szCodecName, "G.722", 5);
  array->nPayloadType = 9;
  array->nReserved = 0;
  array->nPropertyCount = 1;
  array->pProperties = &m_Property;
  return 0;
}

int CG722Codec::SetProperty(tagVlxAudioCodecProperty* p) {
  if (p == nullptr) return -2;
  // The bit rate is checked but not stored. A rejected property changes nothing, and zero channels
  // means mono.
  const bool rate_ok = p->nBitRate == 0 || p->nBitRate == 64000 || p->nBitRate == 128000;
  if (!rate_ok || p->nSampleRate != 16000 || p->nChannels < 0 || p->nChannels > 2) return -2;
  const int channels = p->nChannels == 0 ? 1 : p->nChannels;
  m_DecodeFormat.nChannels = channels;
  m_Property.nChannels = channels;
  for (int c = 0; c < 2; ++c) {
    m_Encoder[c][kG722StrideWord] = channels;
    m_Decoder[c][kG722StrideWord] = channels;
  }
  return 0;
}

int CG722Codec::EncodeFrame(void* in, int length, void** out, int& outLength) {
  outLength = 0;
  if (in == nullptr && length > 0) return -2;
  if (length < 0) length = 0;
  // The empty test covers a first call of length 0. Four PCM octets become one, so 640 octets in
  // mono need 160 of the 288 allocated.
  if (length > m_nEncodeSized || m_EncodeBuffer.empty()) {
    m_EncodeBuffer.assign(static_cast<size_t>(length / 4 + 128), 0);
    m_nEncodeSized = length;
  }
  auto* pcm = static_cast<short*>(in);
  outLength = g722_encode(pcm, m_EncodeBuffer.data(), length / 2, m_Encoder[0]);
  if (m_DecodeFormat.nChannels == 2 && pcm != nullptr) {
    // The second channel starts one sample and one octet further on, so its output falls between
    // the first channel's.
    outLength += g722_encode(pcm + 1, m_EncodeBuffer.data() + 1, length / 2, m_Encoder[1]);
  }
  if (out != nullptr) *out = m_EncodeBuffer.data();
  return 0;
}

int CG722Codec::DecodeFrame(void* in, int length, void** out, int& outLength) {
  outLength = 0;
  if (in == nullptr && length > 0) return -2;
  if (length < 0) length = 0;
  if (length > m_nDecodeSized || m_DecodeBuffer.empty()) {
    // Each octet decodes to two samples: 160 octets need 320 of the 448 shorts allocated.
    m_DecodeBuffer.assign(static_cast<size_t>(4 * length + 256) / 2, 0);
    m_nDecodeSized = length;
  }
  const auto* data = static_cast<const char*>(in);
  int r = g722_decode(data, m_DecodeBuffer.data(), 0, length, m_Decoder[0]);
  if (m_DecodeFormat.nChannels == 2 && data != nullptr) {
    r = g722_decode(data + 1, m_DecodeBuffer.data() + 1, 0, length, m_Decoder[1]);
  }
  outLength = 2 * r;
  if (out != nullptr) *out = m_DecodeBuffer.data();
  return 0;
}
