/*
 * Turns one received RTP stream into int16 frames for mixing. InputRtpData unpacks redundant
 * packets into plain RTP frames for the jitter buffer. PrepareRawData takes them out, decodes or
 * conceals, and feeds the play-speed processor until it holds the bytes wanted; GetMixFrame or
 * GetRawData then collects a frame of that size, so the prepare call comes first. PlaySpeedCal
 * closes the loop, playing slightly faster while too much audio waits. Blocks are reference
 * counted, and whoever receives one releases it.
 */
#include "audio/AudioEngine/playback/tnd_ae_playback_channel.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "audio/AudioEngine/common/i_info_collector.h"
#include "audio/AudioEngine/common/i_tnd_ae_encryptor.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/AudioEngine/common/rtp_frame.h"
#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/common/tnd_ae_media_snoop.h"
#include "audio/AudioEngine/common/tnd_ae_red.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "audio/AudioEngine/playback/audio_jitter_buffer.h"
#include "audio/AudioEngine/playback/i_speed_m.h"

namespace {

constexpr const char* kSource = "AudioEngine/src/playback/TndAePlaybackChannel";
constexpr uint8_t kOpusPayloadType = 101;
constexpr uint8_t kIlbcPayloadType = 102;

// GetMixFrame compares up to kBlockSize bytes with the shared silent frame, and ProcessSilence
// reads up to as many from it.
static_assert(CTndAePlaybackChannel::kBlockSize <= CTndAeMediaBlock::kPoolBlockSize,
              "a channel's frame fits the silent frame");

// The block comes with one reference that belongs to the caller, who ends it with Release.
CTndAeMediaBlock* NewBlock() {
  auto* block = new CTndAeMediaBlock(CTndAePlaybackChannel::kBlockSize);
  block->AddRef();
  return block;
}

// Clears the pointer and length as well, so freeing twice does nothing and no later loss sees an
// old copy.
void FreeFecCopy(tagTndAEFecRecoveStruct& fec) {
  delete[] fec.pData;
  fec.pData = nullptr;
  fec.ulDataLen = 0;
}

}  // namespace

CTndAePlaybackChannel::CTndAePlaybackChannel(int id, const TNDWAVEFORMAT& format)
    : CTndAeAudioChannel(id, format), m_pJitterBuffer(new CAudioJitterBuffer()) {
  // Payload types have 7 bits, so 255 matches no real one.
  m_RedStruct.pl[0] = 255;
  m_RedStruct.pl[1] = 255;
}

CTndAePlaybackChannel::~CTndAePlaybackChannel() {
  delete m_pJitterBuffer;
  m_pJitterBuffer = nullptr;
  FreeFecCopy(m_FecRecover);
}

ITndAdaptiveJitterBuffer* CTndAePlaybackChannel::GetJitterBuffer() { return m_pJitterBuffer; }

// Needs m_pAudioCodec to exist. The play-speed processor is reset to the same sample rate, so that
// it counts time as the decoder does.
int CTndAePlaybackChannel::InitializeCodec() {
  tagTndAEDecodePara para{1, m_WaveFormat.wBitsPerSample, m_WaveFormat.nSamplesPerSec};
  int rv = m_pAudioCodec->InitializeDecode(para);
  if (m_pSpeedTSM) m_pSpeedTSM->ResetTSM(static_cast<int>(m_WaveFormat.nSamplesPerSec));
  return rv;
}

void CTndAePlaybackChannel::InputFrame(unsigned char* data, unsigned length, bool primary) {
  m_pJitterBuffer->InputPacket(data, length, true, primary);
}

// Returns 0 for dropped packets too, so the result does not tell whether anything was queued. The
// first packet to arrive starts the channel, even if it is then dropped.
int CTndAePlaybackChannel::InputRtpData(const void* packet, unsigned length) {
  if (m_nState != AUDIO_CHANNEL_START) Start();
  auto* p = static_cast<unsigned char*>(const_cast<void*>(packet));
  // A packet shorter than its header (CSRCs and extension included) is
  // dropped before any field is read.
  const int header = p ? RTP_Frame::get_header_size(p, static_cast<int>(std::min<unsigned>(length, 0x7FFFFFFF))) : -1;
  if (header < 0 || !m_pJitterBuffer) return 0;
  // Only version 2 is RTP: other bytes would be read as fields they are not.
  if ((p[0] >> 6) != 2) {
    // Warns for the first such packet only, while the count goes on, so a stream of them does not
    // flood the trace.
    if (m_nBadVersionPackets++ == 0) {
      TNDAE_WARNING_TRACE("CTndAePlaybackChannel::InputRtpData, channel " << m_iChannelID
                                                                         << ": packets of RTP version "
                                                                         << (p[0] >> 6) << " dropped");
    }
    return 0;
  }

  const int pt = RTP_Frame::get_payload_type(p);
  const uint32_t ssrc = RTP_Frame::get_ssrc(p);
  const uint16_t seq = RTP_Frame::get_sequence_number(p);
  const uint32_t ts = RTP_Frame::get_timestamp(p);

  if (pt != kRedPayloadType) {
    if (m_pMediaSnoop) {
      // The extra reference keeps the observer alive through its own callback.
      m_pMediaSnoop->AddRef();
      m_pMediaSnoop->OnFlowMediaSnoop(m_iChannelID, reinterpret_cast<char*>(p), static_cast<int>(length),
                                      &m_CodecInst, static_cast<unsigned long>(m_nSnoopKind));
      m_pMediaSnoop->Release();
    }
    // Queued with its RTP header, which DoDecode strips later.
    InputFrame(p, length, true);
    return 0;
  }

  // A payload that does not parse drops the whole packet, the primary part included.
  if (PharseRedStreaming(p + header, static_cast<int>(length) - header, &m_RedStruct) != 0) return 0;

  // Part 0 is the primary frame and part 1 the redundant copy of the packet before. Either may be
  // empty, and a part that fails to decrypt does not hold back the other.
  for (int i = 0; i < 2; ++i) {
    const unsigned n = m_RedStruct.fragmentationDataLength[i];
    if (n == 0) continue;
    const bool primary = i == 0;
    const unsigned char* bytes = m_RedStruct.fragmentationData[i];
    unsigned char* decrypted = nullptr;
    int decryptedLength = 0;
    unsigned size = n;
    if (m_pEncryptor) {
      m_pEncryptor->DecryptData(bytes, static_cast<int>(n), &decrypted, &decryptedLength);
      if (!decrypted || decryptedLength <= 0) {
        // The decrypted buffer goes back to the encryptor on both paths: here when it is empty,
        // below once its bytes are copied.
        if (decrypted) m_pEncryptor->ReleaseData(decrypted);
        continue;
      }
      bytes = decrypted;
      size = static_cast<unsigned>(decryptedLength);
    }
    // One buffer serves both parts and later packets, so the bytes given to InputFrame stay
    // unchanged only until the next part is built.
    m_RedFrame.resize(RTP_Frame::kFixedHeaderSize + size);
    unsigned char* f = m_RedFrame.data();
    // Version 2 with no padding, extension or CSRCs, so the header is exactly the fixed size.
    f[0] = 0x80;
    // The carrier's marker (a talkspurt's start) belongs to its primary frame.
    f[1] = static_cast<unsigned char>((primary ? (p[1] & 0x80) : 0) | (m_RedStruct.pl[i] & 0x7F));
    // The copy takes the sequence number before the carrier's; the cast wraps, so 0 gives 65535.
    // If the original did arrive, both have the same number.
    RTP_Frame::set_sequence_number(f, primary ? seq : static_cast<uint16_t>(seq - 1));
    // The copy's time lies its offset before the carrier's: 48000 with an offset of 960 gives
    // 47040. Unsigned arithmetic carries this across the timestamp's wrap.
    RTP_Frame::set_timestamp(
        f, primary ? ts : ts - static_cast<uint32_t>(static_cast<uint16_t>(m_RedStruct.fragmentationTimeDiff[i])));
    // The SSRC is written in network byte order, so both parts stay in the carrier's stream.
    f[8] = static_cast<unsigned char>(ssrc >> 24);
    f[9] = static_cast<unsigned char>(ssrc >> 16);
    f[10] = static_cast<unsigned char>(ssrc >> 8);
    f[11] = static_cast<unsigned char>(ssrc);
    std::memcpy(f + RTP_Frame::kFixedHeaderSize, bytes, size);
    if (decrypted) m_pEncryptor->ReleaseData(decrypted);
    InputFrame(f, RTP_Frame::kFixedHeaderSize + size, primary);
  }
  return 0;
}

int CTndAePlaybackChannel::SetCodecByPayload(unsigned payloadType) {
  // An unchanged type keeps the running decoder and the state it has built up.
  if (static_cast<int>(payloadType) == m_CodecInst.pltype) return 0;
  int count = 0;
  TndAEGetSupportedCodecNum(&count);
  tagTndAECodecInst entry;
  for (int i = 0; i < count; ++i) {
    EnumerateTndAECodec(&entry, static_cast<unsigned>(i));
    if (entry.pltype == static_cast<int>(payloadType)) break;
  }
  return SetCodecInst(entry);
}

// On return block is null or a block the caller must release. A null sample or a missing codec
// gives 0 and no block.
int CTndAePlaybackChannel::DoDecode(CTndAERTPSample* sample, CTndAeMediaBlock*& block) {
  block = nullptr;
  if (!sample) return 0;
  if (!sample->GetDataPtr() || sample->GetDataLen() == 0) {
    TNDAE_ERROR_TRACE("CTndAePlaybackChannel::DeDecode, data invalid");
    if (m_pIC) m_pIC->SetErrorMessage(TNDAE_ERR_INVALID_PARAM, "data invalid", m_iChannelID);
    return TNDAE_ERR_INVALID_PARAM;
  }
  // Recorded before decoding, as DoDecodePlc counts on from it when the next packets are missing.
  m_usLastSeq = sample->GetRTPSequence();
  const uint8_t pt = sample->GetPayloadType();
  // Comfort noise does not switch codecs, so the speech decoder is still there when talk resumes.
  if (pt != m_CodecInst.pltype && pt != kComfortNoisePayloadType) SetCodecByPayload(pt);
  if (!m_pAudioCodec) return 0;

  const unsigned char* payload = sample->GetDataPtr();
  uint32_t payloadLength = sample->GetDataLen();
  if (sample->GetRTPHeadFlag()) {
    const int header = RTP_Frame::get_header_size(payload, static_cast<int>(payloadLength));
    // A packet that is all header reaches the decoder as null with length 0, not as a pointer past
    // its data.
    if (header < 0 || static_cast<uint32_t>(header) >= payloadLength) {
      payloadLength = 0;
    } else {
      payload += header;
      payloadLength -= static_cast<uint32_t>(header);
    }
  }
  block = NewBlock();
  if (!m_pEncryptor) {
    uint32_t written = 0;
    uint32_t rate = 0;
    m_pAudioCodec->DecodeFrame(payloadLength ? payload : nullptr, payloadLength, block->GetWritePtr(),
                               block->GetWriteSpace(), written, rate, false, nullptr, 0);
    // The decoder's count is capped at the block's space, so the write pointer cannot leave the
    // block.
    block->AdvanceWritePtr(std::min<uint32_t>(written, block->GetWriteSpace()));
  }
  return 0;
}

// Fills in for one missing frame: continuing is false for a frame just reported lost and true
// while concealment goes on. The result is a block to release, a set silence flag, or neither when
// there is no codec.
void CTndAePlaybackChannel::DoDecodePlc(CTndAeMediaBlock*& block, bool continuing, bool* silence) {
  block = nullptr;
  // Each concealed frame uses up a sequence number, so this is the number of the frame being
  // replaced.
  ++m_usLastSeq;
  const int pt = m_CodecInst.pltype;
  // Only the two codecs named here go on concealing. For the others the flag spares a block of
  // zeros, which is made only for a caller that passes no flag.
  if (continuing && pt != kOpusPayloadType && pt != kIlbcPayloadType) {
    if (silence) *silence = true;
    else DoZero(block);
    return;
  }
  bool recover = false;
  if (!continuing && pt == kOpusPayloadType) {
    if (!m_pJitterBuffer) return;
    // An Opus packet can carry a spare copy of the frame before it. With 41 played and 42 lost,
    // the packet asked for is 43.
    m_pJitterBuffer->GetPacketDataCopy(static_cast<uint16_t>(m_usLastSeq + 1), &m_FecRecover, 1);
    recover = true;
  }
  if (m_pAudioCodec) {
    block = NewBlock();
    uint32_t written = 0;
    uint32_t rate = 0;
    // No payload and the loss flag set: the decoder makes up the frame, from the recovery copy if
    // one was found.
    m_pAudioCodec->DecodeFrame(nullptr, 0, block->GetWritePtr(), block->GetWriteSpace(), written, rate, true,
                               recover ? &m_FecRecover : nullptr, recover ? 1 : 0);
    block->AdvanceWritePtr(std::min<uint32_t>(written, block->GetWriteSpace()));
  }
  if (m_FecRecover.pData) FreeFecCopy(m_FecRecover);
}

// The size of 10 ms of mono int16 samples: 16000 Hz gives 160 samples, or 320 bytes. The result is
// even unless kBlockSize caps it, and 0 when the rate is not set.
unsigned CTndAePlaybackChannel::ZeroBytes() const {
  return std::min<unsigned>(m_WaveFormat.nSamplesPerSec * 10 / 1000 * 2, kBlockSize);
}

void CTndAePlaybackChannel::DoZero(CTndAeMediaBlock*& block) {
  block = NewBlock();
  const unsigned bytes = ZeroBytes();
  std::memset(block->GetWritePtr(), 0, bytes);
  block->AdvanceWritePtr(bytes);
}

int CTndAePlaybackChannel::ProcessSilence(float speed, int vad) {
  // The play-speed processor only reads its input.
  return m_pSpeedTSM->Process(reinterpret_cast<short*>(CTndAeMediaBlock::SilentFrame()),
                              static_cast<int>(ZeroBytes() / 2), speed, vad);
}

int CTndAePlaybackChannel::PrepareRawData(unsigned bytes) {
  if (!m_pJitterBuffer || !m_pSpeedTSM) return 0;
  // Audio left from an earlier pull may already be enough, and then no packet is taken.
  if (static_cast<unsigned>(m_pSpeedTSM->GetOutDataLen_Byte()) >= bytes) return 0;
  // Bounded: a stream whose frames yield no audio (an unknown codec, a
  // decoder that gives nothing) cannot spin the render pull; what is still
  // missing then becomes silence.
  const int maxPulls = m_pJitterBuffer->Size() + kExtraPulls;
  for (int pulls = 0; pulls < maxPulls; ++pulls) {
    // Set beforehand, so a pull that reports nothing counts as empty.
    TNDAE_AJB_GET_FRAME_TYPE type = TNDAE_AJB_FRAME_ZERO;
    std::unique_ptr<CTndAERTPSample> sample(m_pJitterBuffer->GetOutputPacket(type));
    CTndAeMediaBlock* block = nullptr;
    bool silence = false;
    if (sample) {
      DoDecode(sample.get(), block);
      // The packet's details travel with the block for the quality figures; concealed blocks carry
      // none.
      if (block) {
        TndAeBlockQoEInfo& q = block->m_QoEInfo;
        q.nChannelId = m_iChannelID;
        q.dwRtpTimestamp = sample->RTPTimestamp();
        q.dwReceiveTime = sample->GetReceivedTime();
        q.wPacketLength = static_cast<uint16_t>(sample->GetDataLen());
        q.wSequenceNumber = sample->GetRTPSequence();
        q.wPayloadType = sample->GetPayloadType();
        q.nPlayoutSpeed = 0;
        if (g_AETraceLevel >= 30) {
          TNDAE_INFO_TRACE("QoETEST--2---:pktSize=" << q.wPacketLength << ",seq=" << q.wSequenceNumber
                                                    << ",channel=" << m_iChannelID << ",pt="
                                                    << q.wPayloadType << ",size=" << q.wSize);
        }
      }
      sample.reset();
    } else if (type == TNDAE_AJB_FRAME_CONCEAL) {
      DoDecodePlc(block, true, &silence);
    } else if (type == TNDAE_AJB_FRAME_LOST) {
      DoDecodePlc(block, false, &silence);
    } else {
      silence = true;
    }
    // A frame just lost still counts as voice, while ongoing concealment and empty pulls do not.
    const bool vad = type != TNDAE_AJB_FRAME_ZERO && type != TNDAE_AJB_FRAME_CONCEAL;
    // All the audio waiting, in milliseconds: 5 packets of 20 ms plus 30 ms in the processor make
    // 130.
    const unsigned current =
        static_cast<unsigned>(m_pJitterBuffer->Size() * m_nPacketMs + m_pSpeedTSM->GetOutDataLen());
    // Called on each pull, as it also moves the running average on.
    const float speed = PlaySpeedCal(current, static_cast<unsigned>(m_pJitterBuffer->GetOptBufferSize()));
    if (block) {
      block->m_QoEInfo.fScaledSpeed = speed * 0.5f;
      if (block->GetLeftLength() > 0) {
        m_pSpeedTSM->Process(reinterpret_cast<short*>(block->GetReadPtr()), block->GetLeftLength() / 2, speed,
                             vad ? 1 : 0);
      }
      // Drops the reference taken in NewBlock; by now the processor has been given the samples.
      block->Release();
    } else if (silence && ZeroBytes() > 0) {
      ProcessSilence(speed, vad ? 1 : 0);
    }
    // Checked after each frame, so no more is decoded than needed and the rest stays in the jitter
    // buffer, where late packets can still be put in order.
    if (static_cast<unsigned>(m_pSpeedTSM->GetOutDataLen_Byte()) >= bytes) return 0;
  }
  // Still short: pad with 10 ms silence blocks until a frame is waiting.
  for (int pads = 0; pads < kExtraPulls * 8; ++pads) {
    if (static_cast<unsigned>(m_pSpeedTSM->GetOutDataLen_Byte()) >= bytes) break;
    if (ProcessSilence(1.0f, 0) == 3) break;
  }
  return 0;
}

// Like GetMixFrame, but non-null data always comes with a block: the shared silent frame is
// swapped for a zeroed block of the caller's own, which it may write to and must release.
int CTndAePlaybackChannel::GetRawData(unsigned char*& data, unsigned bytes, CTndAeMediaBlock*& block) {
  GetMixFrame(data, bytes, block);
  if (data && !block) {
    block = NewBlock();
    std::memset(block->GetWritePtr(), 0, bytes);
    block->AdvanceWritePtr(bytes);
    data = block->GetReadPtr();
  }
  return 0;
}

// Gives null data when no full frame is there, the shared silent frame without a block, or a
// block's own bytes. The silent frame belongs to all channels, so the caller must not write to it.
int CTndAePlaybackChannel::GetMixFrame(unsigned char*& data, unsigned bytes, CTndAeMediaBlock*& block) {
  data = nullptr;
  block = nullptr;
  // Bytes to milliseconds: 320 bytes at 16000 Hz are 160 samples, or 10 ms. An unset rate counts
  // as 10 ms and avoids dividing by zero.
  const int ms = m_WaveFormat.nSamplesPerSec ? static_cast<int>((bytes / 2) * 1000 / m_WaveFormat.nSamplesPerSec) : 10;
  int n = 0;
  // A request larger than a block is never read and ends with null data.
  if (m_pSpeedTSM && bytes <= kBlockSize) {
    if (!m_pFrame) m_pFrame = std::make_unique<short[]>(kBlockSize / 2);
    n = m_pSpeedTSM->GetData(m_pFrame.get(), ms);
  }
  // All or nothing: a partial frame is not passed on.
  if (static_cast<unsigned>(2 * n) == bytes) {
    const bool hooked = m_bMediaProcessEnabled && m_pMediaProcess;
    // Exact silence needs no block. With a hook active a block is made even so, since the hook
    // gets a writable pointer and must not alter the shared frame.
    if (!hooked && std::memcmp(m_pFrame.get(), CTndAeMediaBlock::SilentFrame(), bytes) == 0) {
      data = CTndAeMediaBlock::SilentFrame();
    } else {
      block = NewBlock();
      std::memcpy(block->GetWritePtr(), m_pFrame.get(), bytes);
      block->AdvanceWritePtr(bytes);
      data = block->GetReadPtr();
    }
  }
  if (g_AETraceLevel >= 40) {
    TNDAE_INFO_TRACE("CTndAePlaybackChannel::GetRawData  requiredLength = "
                     << bytes << ",got=" << 2 * n << ",tsm=" << (m_pSpeedTSM ? m_pSpeedTSM->GetOutDataLen_Byte() : 0)
                     << ",ms=" << ms);
  }
  if (data && m_bMediaProcessEnabled && m_pMediaProcess)
    m_pMediaProcess->OnMediaData(m_iChannelID, data, static_cast<int>(bytes), m_WaveFormat);
  return 0;
}

float CTndAePlaybackChannel::PlaySpeedCal(unsigned current, unsigned optimal) {
  // A running average with 1/16 weight for the new value, so one burst hardly changes the speed:
  // 160 followed by 320 gives 170.
  m_nAverageBufferMs = static_cast<unsigned>(m_nAverageBufferMs * 0.9375 + current * 0.0625);
  // The limit grows with the jitter buffer's target but is at least 120 ms: a target of 60 gives
  // 170, a target of 20 gives 120.
  const unsigned thresholdUp = std::max(2 * optimal + 50, 120u);
  float speed = 1.0f;
  if (m_nAverageBufferMs > thresholdUp) {
    const float ratio =
        static_cast<float>(m_nAverageBufferMs - thresholdUp) / static_cast<float>(thresholdUp) + 1.0f;
    // Rounds the ratio to a tenth. At a limit of 120, an average of 125 gives 1.04 and stays at
    // 1.0, while 130 gives 1.08 and becomes 1.1, which is also the ceiling.
    const double scaled = (static_cast<double>(ratio) + 0.05) * 10.0;
    speed = static_cast<float>(static_cast<int>(scaled)) / 10.0f;
    if (speed > 1.1f) speed = 1.1f;
  }
  const int jitterMs = m_pJitterBuffer ? m_pJitterBuffer->Size() * m_nPacketMs : 0;
  if (g_AETraceLevel >= 30) {
    TNDAE_INFO_TRACE("CTndAePlaybackChannel::PlaySpeedCal, playSpeed: "
                     << speed << ",optBufferSize: " << optimal << ",ThresholdUp: " << thresholdUp
                     << ",AverageBufferSize: " << m_nAverageBufferMs << ",size in jitter buffer: " << jitterMs
                     << ",size in TSM buffer: " << (m_pSpeedTSM ? m_pSpeedTSM->GetOutDataLen() : 0)
                     << ",curBufferSize: " << current);
  }
  if (m_pMediaSnoop) {
    m_pMediaSnoop->AddRef();
    m_pMediaSnoop->OnPlayFeedBack(m_iChannelID, static_cast<int>(m_nAverageBufferMs), jitterMs, speed);
    m_pMediaSnoop->Release();
  }
  return speed;
}

void CTndAePlaybackChannel::SetMediaProcess(signed char enable, ITndMediaProcess* hook) {
  if (enable != 1) {
    m_bMediaProcessEnabled = enable != 0;
    m_pMediaProcess = hook;
    return;
  }
  // Switching the hook on is refused while the channel runs: the assertion is reported and the
  // earlier hook stays in place.
  if (GetState() == AUDIO_CHANNEL_START) {
    TndAeAssertFailed(kSource, __LINE__, "GetState() != AUDIO_CHANNEL_START");
    return;
  }
  m_bMediaProcessEnabled = true;
  m_pMediaProcess = hook;
}

int CTndAePlaybackChannel::GetChannelDelay() { return m_pJitterBuffer ? m_pJitterBuffer->GetEstimationDelay() : 0; }

// How long the newest packet still has to wait, plus the audio already in the play-speed
// processor; -1 when the jitter buffer is missing or has no answer. The output argument may be
// null and is zeroed before the first failure can return.
int CTndAePlaybackChannel::GetNewestPacketHoldMs(int* playTimeWait) {
  if (playTimeWait) *playTimeWait = 0;
  if (!m_pJitterBuffer) return -1;
  const int wait = m_pJitterBuffer->GetNewestWaitMs(playTimeWait);
  if (wait < 0) return -1;
  return wait + (m_pSpeedTSM ? m_pSpeedTSM->GetOutDataLen() : 0);
}

int CTndAePlaybackChannel::ClearBufferedData() {
  if (m_pJitterBuffer) {
    m_pJitterBuffer->Empty();
    m_pJitterBuffer->Reset();
    // A played stream stopped and started again comes on after a gap that
    // is no lateness: measured as jitter, it would hold every later talk
    // spurt back by as much as the delay's ceiling.
    m_pJitterBuffer->ForgetStream();
  }
  m_BlockList.CleanList();
  return 0;
}

int CTndAePlaybackChannel::DestroyAudioCodec() {
  // No packet has type -1, so the next one decoded differs from it and selects a codec again.
  m_CodecInst.pltype = -1;
  m_CodecInst.plfreq = 0;
  m_CodecInst.pacsize = 0;
  m_CodecInst.channels = 0;
  m_CodecInst.rate = 0;
  m_CodecInst.codecIndex = 0;
  return DestroyCodecInstance();
}

int CTndAePlaybackChannel::AlignSrcList() { return m_BlockList.AlignFirst(); }
