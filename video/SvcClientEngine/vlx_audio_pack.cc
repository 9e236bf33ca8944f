/*
 * Builds outgoing RTP audio packets in one buffer and takes received ones apart in another. Each
 * direction keeps its own CVlxRtpPacket between calls, so a pointer handed out leads into storage
 * that the next call in the same direction reuses. The send side also remembers the channel count
 * and sample rate that its header extension was written for.
 */
#include "video/SvcClientEngine/vlx_audio_pack.h"

#include <cstring>

#include "video/common/vlx_trace.h"

CVlxAudioPack::CVlxAudioPack() { VLX_INFO_TRACE("CVlxAudioPack::CVlxAudioPack new instance"); }

CVlxAudioPack::~CVlxAudioPack() { VLX_INFO_TRACE("CVlxAudioPack::~CVlxAudioPack delete instance"); }

void CVlxAudioPack::UpdatePadding(tagVlxPacketParam* param) {
  if (param == nullptr) return;
  m_nChannels = param->nChannels;
  m_nSampleRate = param->nSampleRate;
}

int CVlxAudioPack::DoPack(void* payload, int length, tagVlxPacketParam* param, void** packet, int& packetLength) {
  if (payload == nullptr || param == nullptr || packet == nullptr || length < 0) return -2;
  // The packet is reused while the payload fits and the format is unchanged; otherwise it is made
  // anew with 20 header bytes: 12 fixed, 4 of extension header and 4 of extension data.
  if (!m_pPack || length > m_nPackPayload || param->nChannels != m_nChannels || param->nSampleRate != m_nSampleRate) {
    m_pPack = std::make_unique<CVlxRtpPacket>(length + kHeaderBytes);
    m_nPackPayload = length;
    m_pPack->set_version(2);
    m_pPack->set_pad_flag(false);
    // Must run before the extension is built from the stored values: 16000 Hz becomes the bytes 62
    // and 128.
    UpdatePadding(param);
    unsigned char ext[4] = {static_cast<unsigned char>(m_nChannels >> 8), static_cast<unsigned char>(m_nChannels),
                            static_cast<unsigned char>(m_nSampleRate >> 8), static_cast<unsigned char>(m_nSampleRate)};
    m_pPack->set_extension(1, ext, 4);
  }
  std::memcpy(m_pPack->get_payload_ptr(), payload, static_cast<size_t>(length));
  if ((param->bFec & 0xFF) == 0) ++m_wSequence;
  m_pPack->set_sequence_number(m_wSequence);
  m_pPack->set_sync_source(param->dwSSRC);
  m_pPack->set_timestamp(param->dwTimestamp);
  m_pPack->set_payload_type(static_cast<unsigned int>(param->nPayloadType));
  m_pPack->set_payload_size(length);
  *packet = m_pPack->get_buffer();
  packetLength = m_pPack->get_packet_size();
  return 0;
}

int CVlxAudioPack::DoUnPack(void* packet, int length, tagVlxPacketParam* param, void** payload, int& payloadLength) {
  payloadLength = 0;
  if (packet == nullptr || param == nullptr || payload == nullptr) return -2;
  auto* bytes = static_cast<unsigned char*>(packet);
  if (length < 12 || (bytes[0] >> 6) != 2) return -1;
  const int header = CVlxRtpPacket::get_header_size(bytes, length);
  if (header == 0 || header >= length) return -1;
  int padding = 0;
  // The last byte counts the padding bytes, itself included, so 0 is refused. With 100 bytes, a
  // 20-byte header and 4 of padding, the body is 76.
  if ((bytes[0] & 0x20) != 0) {
    padding = bytes[length - 1];
    if (padding == 0) return -1;
  }
  const int body = length - header - padding;
  if (body <= 0) return -1;
  if (!m_pUnpack) m_pUnpack = std::make_unique<CVlxRtpPacket>(1300);
  m_pUnpack->from_buffer(bytes, length);
  param->dwTimestamp = m_pUnpack->get_timestamp();
  param->dwSSRC = m_pUnpack->get_sync_source();
  param->nPayloadType = static_cast<int32_t>(m_pUnpack->get_payload_type());
  param->nSequence = m_pUnpack->get_sequence_number();
  param->nChannels = 1;
  param->nSampleRate = 16000;
  // Without the extension, one channel at 16000 Hz stands.
  unsigned char ext[4] = {};
  int n = 4;
  if (m_pUnpack->get_extension(1, ext, &n) && n >= 4) {
    param->nChannels = (ext[0] << 8) | ext[1];
    param->nSampleRate = (ext[2] << 8) | ext[3];
  }
  *payload = m_pUnpack->get_payload_ptr();
  payloadLength = body;
  return 0;
}
