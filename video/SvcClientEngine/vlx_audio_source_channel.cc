/*
 * Turns captured PCM of varying block sizes into fixed-length coded audio packets with optional
 * XOR FEC. InputMediaFrame converts the input to the coding format, cuts it into frames and keeps
 * the remainder for the next call; SendFrame encodes, encrypts, packs and sends each frame.
 * SetInputFormat must succeed before audio is accepted, and a change of format there or in
 * SetCodec drops the remainder and the frame saved for FEC.
 */
#include "video/SvcClientEngine/vlx_audio_source_channel.h"

#include <algorithm>
#include <cstring>

#include "video/common/vlx_trace.h"

using Guard = CVlxMutexGuardT<CVlxMutex>;

CAudioSourceChannel::CAudioSourceChannel(IVlxEngine* engine, unsigned long sourceId)
    : m_uSourceId(static_cast<unsigned int>(sourceId)), m_pEngine(engine) {
  VLX_INFO_TRACE("CAudioSourceChannel::CAudioSourceChannel new instance");
  m_Codec.Initialize();
}

CAudioSourceChannel::~CAudioSourceChannel() {
  m_Codec.Uninitialize();
  VLX_INFO_TRACE("CAudioSourceChannel::~CAudioSourceChannel delete instance");
}

int CAudioSourceChannel::SetRtpTransportSink(IVlxAudioTransportSink* sink) {
  m_pSink = sink;
  return 0;
}
int CAudioSourceChannel::EnableEncrypt(bool enable) {
  m_bEncrypt = enable;
  return 0;
}
int CAudioSourceChannel::SetExternalEncrypt(IVlxEncryptSink* cipher) {
  m_pCipher = cipher;
  return 0;
}
int CAudioSourceChannel::StartSend() {
  m_bSending = true;
  return 0;
}
int CAudioSourceChannel::StopSend() {
  // Frames that arrive while stopped are still encoded and numbered, so a receiver sees a gap in
  // the sequence numbers after a restart.
  m_bSending = false;
  return 0;
}
int CAudioSourceChannel::GetNumofCodec(unsigned int& count) {
  // One codec is offered, so 0 is the one index that GetPropertyofCodec and SetCodec accept.
  count = 1;
  return 0;
}

int CAudioSourceChannel::GetPropertyofCodec(unsigned int index, tagVlxAudioCodecPropertyArray* array) {
  if (index != 0 || array == nullptr) return -2;
  return m_Codec.GetPropertyArray(array);
}

void CAudioSourceChannel::ResetBuffers() {
  // Bytes in one coded-format frame: mono 16-bit at 16000 Hz and 30 ms gives 32000 * 30 / 1000 =
  // 960.
  m_uFrameSize = static_cast<unsigned int>(m_CodingFormat.nChannels * m_CodingFormat.nBitsPerSample / 8 *
                                           m_CodingFormat.nSampleRate) *
                 m_uMsPerFrame / 1000;
  m_Partial.assign(m_uFrameSize, 0);
  m_uHeld = 0;
  m_uHeldTs = 0;
  m_Saved.assign(m_uFrameSize, 0);
  m_bSaved = false;
}

int CAudioSourceChannel::SetCodec(unsigned int index, tagVlxAudioCodecProperty* p) {
  Guard guard(m_Mutex);
  if (index != 0 || p == nullptr) return -2;
  VLX_INFO_TRACE("CAudioSourceChannel::SetCodec channels= " << p->nChannels);
  // Only a new channel count has an effect; with the same count the sample rate passed in is
  // ignored.
  if (p->nChannels == m_CodingFormat.nChannels) return 0;
  if (p->nChannels > m_InputFormat.nChannels) return -2;
  audio_sample_struct_ coding = m_CodingFormat;
  coding.nChannels = p->nChannels;
  coding.nSampleRate = p->nSampleRate;
  // The converter is tried with a copy, so a refusal leaves the coding format and buffers as they
  // were.
  if (m_PreProcess.SetFormat(&m_InputFormat, &coding) != 0) return -2;
  m_CodingFormat = coding;
  ResetBuffers();
  VLX_INFO_TRACE("CAudioSourceChannel::SetCodec output channels = " << m_CodingFormat.nChannels << ", nSamplerate="
                                                                   << m_CodingFormat.nSampleRate
                                                                   << ",m_uLenPerFrame = " << m_uFrameSize);
  return m_Codec.SetProperty(p);
}

int CAudioSourceChannel::SetInputFormat(audio_sample_struct_* f, unsigned int msPerFrame) {
  Guard guard(m_Mutex);
  if (f == nullptr) return 0;
  VLX_INFO_TRACE("CAudioSourceChannel::SetInputFormat channels = " << f->nChannels << ", nSamplerate="
                                                                   << f->nSampleRate
                                                                   << ", bitpersample=" << f->nBitsPerSample);
  if (f->nBitsPerSample != 8 && f->nBitsPerSample != 16 && f->nBitsPerSample != 32) return -2;
  // The coding side is fixed at 16-bit 16000 Hz and keeps its channel count unless that is 0 or
  // more than the input has. Two coding channels with mono input become one; none with six input
  // channels become two.
  audio_sample_struct_ coding = {1, 16000, m_CodingFormat.nChannels, 16};
  if (coding.nChannels == 0 || f->nChannels < coding.nChannels)
    coding.nChannels = f->nChannels == 1 || f->nChannels == 2 ? f->nChannels : 2;
  audio_sample_struct_ input = *f;
  // A format the converter refuses changes nothing.
  if (m_PreProcess.SetFormat(&input, &coding) != 0) return -2;
  m_InputFormat = input;
  m_uMsPerFrame = msPerFrame;
  m_CodingFormat = coding;
  ResetBuffers();
  VLX_INFO_TRACE("CAudioSourceChannel::SetInputFormat m_uLenPerFrame = " << m_uFrameSize);
  m_bFormatSet = true;
  tagVlxAudioCodecProperty p = {0, coding.nSampleRate, coding.nChannels};
  return m_Codec.SetProperty(&p);
}

int CAudioSourceChannel::SetLossRate(float x) {
  Guard guard(m_Mutex);
  // Written as a negated range so that NaN is refused too.
  if (!(x >= 0.0f && x <= 1.0f)) return -202;
  // Maps loss to the share added per frame in SendFrame, where 0.4 protects every frame and 0.2
  // every second one. Up to 0.001 the loss itself is the share, and at 0.0001 or less no FEC is
  // made.
  if (x <= 0.001f) {
    m_fFecRate = x;
  } else if (x <= 0.1f) {
    m_fFecRate = 0.15f;
  } else if (x <= 0.2f) {
    m_fFecRate = 0.3f;
  } else if (x < 0.35f) {
    m_fFecRate = 0.4f;
  } else {
    m_fFecRate = 0.2f;
  }
  VLX_INFO_TRACE("CAudioSourceChannel::SetLossRate SetLossRate = " << static_cast<int>(m_fFecRate * 100));
  return 0;
}

int CAudioSourceChannel::GetPayloadType(unsigned long& media, unsigned long& fec) {
  media = m_ulMediaType;
  fec = m_ulFecType;
  return 0;
}

int CAudioSourceChannel::SetPayloadType(unsigned long media, unsigned long fec) {
  m_ulMediaType = media;
  m_ulFecType = fec;
  return 0;
}

void CAudioSourceChannel::SendFrame(const unsigned char* pcm, unsigned int ts) {
  void* coded = nullptr;
  int codedLength = 0;
  m_Codec.EncodeFrame(const_cast<unsigned char*>(pcm), static_cast<int>(m_uFrameSize), &coded, codedLength);
  unsigned char* frame = static_cast<unsigned char*>(coded);
  int length = codedLength;
  unsigned char* cipherOut = nullptr;
  if (m_pCipher != nullptr && m_bEncrypt) {
    int outLength = 0;
    // A frame the cipher fails on is not sent.
    if (m_pCipher->Encrypt(frame, length, &cipherOut, outLength) != 0 || cipherOut == nullptr || outLength <= 0) {
      if (cipherOut != nullptr) m_pCipher->FreeBlock(cipherOut);
      // Leaving before DoPack uses up no sequence number.
      return;
    }
    frame = cipherOut;
    length = outLength;
  }
  tagVlxPacketParam param = {m_CodingFormat.nSampleRate, m_CodingFormat.nChannels, ts, 9,
                             m_uSourceId, 0, 0};
  void* packet = nullptr;
  int packetLength = 0;
  m_Pack.DoPack(frame, length, &param, &packet, packetLength);
  // Has to go out before the FEC step, whose DoPack writes into the same packet buffer.
  if (m_pSink != nullptr && m_bSending) m_pSink->SendPacket(2, static_cast<unsigned char*>(packet), packetLength);

  if (m_fFecRate > 0.0001f && !m_Saved.empty()) {
    m_fAccumulator += m_fFecRate;
    const int n = std::min(length, static_cast<int>(m_Saved.size()));
    if (m_bSaved) {
      // Combines the previous frame with this one as sent, after encryption, so a receiver must
      // repair before it decrypts. The FEC packet carries this frame's number, since DoPack does
      // not advance it.
      for (int i = 0; i < n; ++i) m_Saved[static_cast<size_t>(i)] ^= frame[i];
      tagVlxPacketParam fec = {m_CodingFormat.nSampleRate, m_CodingFormat.nChannels, ts,
                               static_cast<int32_t>(m_ulFecType), m_uSourceId, 0, 1};
      m_Pack.DoPack(m_Saved.data(), n, &fec, &packet, packetLength);
      if (m_pSink != nullptr && m_bSending) m_pSink->SendPacket(2, static_cast<unsigned char*>(packet), packetLength);
      m_bSaved = false;
    }
    // Comes after the XOR, which still needs the old saved frame. At a share of 0.15 the third
    // frame reaches 0.45 and is saved, 0.05 is carried over, and the fourth frame sends the FEC
    // packet.
    if (static_cast<double>(m_fAccumulator) >= 0.4) {
      m_fAccumulator = static_cast<float>(static_cast<double>(m_fAccumulator) - 0.4);
      std::memcpy(m_Saved.data(), frame, static_cast<size_t>(n));
      m_bSaved = true;
    }
  }
  // Freed only here because the packing and the FEC step both read from this block.
  if (cipherOut != nullptr) m_pCipher->FreeBlock(cipherOut);
}

int CAudioSourceChannel::InputMediaFrame(unsigned char* data, unsigned int length, unsigned int timestamp) {
  Guard guard(m_Mutex);
  if (data == nullptr || length == 0) {
    VLX_INFO_TRACE("CAudioSourceChannel::InputMediaFrame input 0");
    return -201;
  }
  if (!m_bFormatSet) {
    VLX_INFO_TRACE("CAudioSourceChannel::InputMediaFrame not set format");
    return -202;
  }
  const unsigned int frameIn = static_cast<unsigned int>(m_InputFormat.nBitsPerSample / 8 * m_InputFormat.nChannels);
  void* out = nullptr;
  int outFrames = 0;
  // A failed conversion counts as no samples, so the call adds nothing and still returns 0.
  if (m_PreProcess.DoProcess(data, static_cast<int>(length / frameIn), &out, outFrames) != 0 || out == nullptr)
    outFrames = 0;
  const unsigned char* pcm = static_cast<const unsigned char*>(out);
  unsigned int len = static_cast<unsigned int>(m_CodingFormat.nChannels * outFrames * 2);
  if (m_uFrameSize == 0) return 0;

  // With 960-byte frames, 200 held and 2000 new bytes, 760 complete the held frame, the loop sends
  // 960 and 280 stay held. A frame filled exactly is not sent here but by the next call, with a
  // fill of 0.
  if (m_uHeld > 0 && m_uHeld + len > m_uFrameSize) {
    const unsigned int fill = m_uFrameSize - m_uHeld;
    std::memcpy(m_Partial.data() + m_uHeld, pcm, fill);
    SendFrame(m_Partial.data(), m_uHeldTs);
    pcm += fill;
    len -= fill;
    m_uHeld = 0;
  }
  unsigned int ts = timestamp;
  while (m_uHeld == 0 && len >= m_uFrameSize) {
    SendFrame(pcm, ts);
    pcm += m_uFrameSize;
    len -= m_uFrameSize;
    // Time stamps advance in milliseconds, not samples.
    ts += m_uMsPerFrame;
  }
  if (len > 0) {
    // The held time stamp is that of the held data's start.
    if (m_uHeld == 0) m_uHeldTs = ts;
    const unsigned int n = std::min(len, m_uFrameSize - m_uHeld);
    std::memcpy(m_Partial.data() + m_uHeld, pcm, n);
    m_uHeld += n;
  }
  return 0;
}

int CAudioSourceChannel::Flush() {
  if (m_bFormatSet && m_CodingFormat.nSampleRate > 0) {
    // Pushes held audio out with silence, which for 8-bit samples is 0x80. Mono 16-bit input at
    // 16000 Hz gives 960 * 2 = 1920 bytes, enough to complete a held frame; the silence left over
    // is dropped below.
    const unsigned int bytes = m_uFrameSize * static_cast<unsigned int>(m_InputFormat.nSampleRate / m_CodingFormat.nSampleRate + 1);
    std::vector<unsigned char> zeros(bytes, m_InputFormat.nBitsPerSample == 8 ? 0x80 : 0);
    InputMediaFrame(zeros.data(), bytes, m_uHeldTs);
  }
  VLX_INFO_TRACE("CAudioSourceChannel::Flush");
  m_uHeld = 0;
  return 0;
}
