/*
 * Turns captured blocks into RTP packets and passes them to a transport. OnCaptureData, on the
 * caller's thread, wraps a block in an event and posts it to the encode thread, where
 * BufferAndEncode collects blocks into codec frames, encodes one, and sends it plain or with a
 * redundant copy of the frame before it, encrypted if an encryptor is set. The recursive m_Lock
 * guards the codec, transport, media hook and redundancy history, which setters may change while
 * encoding goes on. A send codec has to be set before the channel is started; Start picks a
 * default if there is none.
 */
#include "audio/AudioEngine/capture/tnd_ae_record_channel.h"

#include <cstdint>
#include <cstring>

#include "audio/AudioEngine/common/i_tnd_ae_encryptor.h"
#include "audio/AudioEngine/common/i_tnd_ae_transport.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/AudioEngine/common/rtp_frame.h"
#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/common/tnd_ae_red.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_mutex_guard_t.h"
#include "outside/util/cm_thread.h"
#include "outside/util/tick_policy.h"
#include "outside/util/wall_clock_policy.h"

namespace {

constexpr const char* kSource = "AudioEngine/src/framework/TndAeRecordChannel";
constexpr unsigned kCapDataEvent = 20061;
constexpr unsigned kCapEndEvent = 20062;
// Start looks for this payload type in the codec list when no codec has been set.
constexpr int kOpusPayloadType = 101;

using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;

// Carries one captured block (with a reference of its own) to the encode
// thread.
class CRChannelCapDataEvent : public ICmEvent {
 public:
  CRChannelCapDataEvent(CTndAeRecordChannel* channel, CTndAeMediaBlock* block)
      : ICmEvent(kCapDataEvent), m_pRchannel(channel), m_pBlock(block) {
    // The event runs later on another thread, when the poster may already have let go of the
    // block. The destructor gives the reference back whether or not the event was fired.
    if (m_pBlock) m_pBlock->AddRef();
  }
  ~CRChannelCapDataEvent() override {
    if (m_pBlock) m_pBlock->Release();
  }
  int OnEventFire() override {
    if (!m_pRchannel) {
      TNDAE_ERROR_TRACE("CRChannelCapDataEvent::OnEventFire error:  m_pRchannel = "
                        << static_cast<const void*>(m_pRchannel));
      return -1;
    }
    return m_pRchannel->BufferAndEncode(m_pBlock);
  }

 private:
  CTndAeRecordChannel* m_pRchannel;
  CTndAeMediaBlock* m_pBlock;
};

// The last event the encode thread runs.
class CRChannelCapEndEvent : public ICmEvent {
 public:
  explicit CRChannelCapEndEvent(CTndAeRecordChannel* channel) : ICmEvent(kCapEndEvent), m_pRchannel(channel) {}
  int OnEventFire() override {
    // Does no work on the channel; it is sent when the thread is being shut down.
    TNDAE_INFO_TRACE("CRChannelCapEndEvent::OnEventFire");
    return 0;
  }

 private:
  [[maybe_unused]] CTndAeRecordChannel* m_pRchannel;
};

}  // namespace

CTndAeRecordChannel::CTndAeRecordChannel(int id, const TNDWAVEFORMAT& format, unsigned ssrc)
    : CTndAeAudioChannel(id, format) {
  ResetRtpState();
  if (ssrc != 0) {
    m_dwRTPSSRC = ssrc;
  } else {
    // Without a given SSRC one is mixed from the low 16 bits of the object's address and of the
    // tick: 0x1234 and 0xABCD give 0x1234ABCD. Channels created at the same tick still differ if
    // their addresses do in those bits.
    const auto address = reinterpret_cast<uintptr_t>(this);
    const auto tick = static_cast<unsigned long long>(tick_policy::now());
    m_dwRTPSSRC = static_cast<uint32_t>(((address & 0xFFFF) << 16) | (tick & 0xFFFF));
  }
  // Payload type 255 marks a redundancy slot or history that holds nothing.
  m_RedStruct.pl[0] = m_RedStruct.pl[1] = 255;
  m_RedHistory.pl = 255;
  // Comes last, so the thread finds the fields set here already filled in.
  CreateEncodethread();
}

CTndAeRecordChannel::~CTndAeRecordChannel() {
  // The thread goes first, because its events hold a plain pointer to this channel and use the
  // codec and transport released below.
  DestroyEncodeThread();
  Guard guard(m_Lock);
  m_pTransport = nullptr;
  DestroyCodecInstance();
}

// Milliseconds cut to 32 bits. The value wraps after about 49.7 days, but an unsigned difference
// of two readings stays right across the wrap.
uint32_t CTndAeRecordChannel::ClientTime() {
  return static_cast<uint32_t>(static_cast<unsigned long long>(wall_clock_policy::now() / 1000));
}

void CTndAeRecordChannel::ResetRtpState() {
  const uint32_t now = ClientTime();
  m_dwCurTime = m_dwLastSendTime = now;
  // The mask keeps the first number between 0 and 4080, so the 16-bit counter runs for at least
  // 61456 packets before its first wrap. A time ending in 0x5678 starts at 0x0670.
  m_usRtpSeq = static_cast<uint16_t>(now & 0x0FF0);
  m_dwRtpTimestamp = m_dwLastSendTimestamp = m_dwTimestampBase = now;
  m_nFrameCount = 0;
}

int CTndAeRecordChannel::CreateEncodethread() {
  if (m_pThread) return 0;
  CreateUserTaskThread("quellin_ae_audiochannel", &m_pThread, 1, 1, -1);
  // With no thread the channel still exists, but OnCaptureData refuses started blocks with an
  // error.
  if (!m_pThread) {
    TNDAE_ERROR_TRACE("CTndAeRecordChannel::CreateEncodethread, CreateUserTaskThread() failed");
    return TNDAE_ERR_NULL_POINTER;
  }
  return 0;
}

int CTndAeRecordChannel::DestroyEncodeThread() {
  if (!m_pThread) return 0;
  if (ICmEventQueue* queue = m_pThread->GetEventQueue()) {
    const int sent = queue->SendEvent(new CRChannelCapEndEvent(this));
    TNDAE_INFO_TRACE("CTndAeRecordChannel::DestroyEncodeThread, SendEvent rv = " << sent);
  }
  const int stopped = m_pThread->Stop(nullptr);
  TNDAE_INFO_TRACE("CTndAeRecordChannel::DestroyEncodeThread, Stop rv = " << stopped);
  int rv = m_pThread->Join();
  TNDAE_INFO_TRACE("CTndAeRecordChannel::DestroyEncodeThread, Join rv = " << rv);
  // The thread object is destroyed only after a successful join; if the join fails, the thread is
  // terminated instead and the join's error is returned.
  if (rv != 0) {
    m_pThread->Terminate();
    TNDAE_INFO_TRACE("CTndAeRecordChannel::DestroyEncodeThread, Terminate");
  } else {
    rv = m_pThread->Destory(0);
    TNDAE_INFO_TRACE("CTndAeRecordChannel::DestroyEncodeThread, Destory rv = " << rv);
  }
  m_pThread = nullptr;
  return rv;
}

int CTndAeRecordChannel::Start() {
  ResetRtpState();
  if (!m_pAudioCodec) {
    int count = 0;
    int rv = TndAEGetSupportedCodecNum(&count);
    if (rv != TNDAE_SUCCESS) {
      TndAeAssertFailed(kSource, __LINE__, "(rv == TNDAE_SUCCESS)");
      return rv;
    }
    for (int i = 0; i < count; ++i) {
      tagTndAECodecInst entry;
      if (EnumerateTndAECodec(&entry, static_cast<unsigned>(i)) != TNDAE_SUCCESS) continue;
      if (entry.pltype != kOpusPayloadType) continue;
      // Has to happen before the state changes below, since SetSendCodec refuses a different codec
      // on a started channel.
      rv = SetSendCodec(entry);
      if (rv != TNDAE_SUCCESS) {
        TNDAE_ERROR_TRACE("CTndAeRecordChannel::Start(),set default code error = " << rv);
        return rv;
      }
      break;
    }
  }
  // Counts dropped packets from zero again, so each start repeats the leading drop if it is
  // enabled.
  m_iStartPacket = 0;
  SetState(AUDIO_CHANNEL_START);
  return 0;
}

int CTndAeRecordChannel::SetSendCodec(const tagTndAECodecInst& codec) {
  // Setting the codec already in use succeeds even on a started channel; only a real change is
  // refused.
  if (IsSameCodecInst(codec)) return 0;
  if (m_nState == AUDIO_CHANNEL_START) return TNDAE_ERR_CHANNEL_STARTED;
  if (codec.plfreq > 0) {
    // pacsize counts samples at the codec's rate, while the frame size is in bytes of the capture
    // format. 320 samples at 16000 Hz are 20 ms; captured at 48000 Hz with 2-byte blocks, that is
    // 20 x 48000 / 1000 x 2 = 1920 bytes.
    m_nSendPacketMs = codec.pacsize * 1000 / codec.plfreq;
    m_nFrameBytes = m_nSendPacketMs * static_cast<int>(m_WaveFormat.nSamplesPerSec) / 1000 * m_WaveFormat.nBlockAlign;
  }
  Guard guard(m_Lock);
  return SetCodecInst(codec);
}

int CTndAeRecordChannel::GetSendCodec(tagTndAECodecInst& codec) {
  Guard guard(m_Lock);
  AssignCodecInst(m_CodecInst, codec);
  return 0;
}

// Needs m_pAudioCodec to be set. The input rate is that of the capture format, while the internal
// limit depends on the payload type: 16000 for 101 and 103, 32000 for 104, otherwise the codec's
// own rate.
int CTndAeRecordChannel::InitializeCodec() {
  uint32_t maxInternal = static_cast<uint32_t>(m_CodecInst.plfreq);
  if (m_CodecInst.pltype == 101 || m_CodecInst.pltype == 103) maxInternal = 16000;
  if (m_CodecInst.pltype == 104) maxInternal = 32000;
  tagTndAEEncodePara para{};
  para.ulInputChannelNumber = 1;
  para.ulInputBitsPerSample = 16;
  para.ulInputSampleRate = m_WaveFormat.nSamplesPerSec;
  para.ulmaxInternalSampleRate = maxInternal;
  para.ulEncodeBitrate = static_cast<uint32_t>(m_CodecInst.rate);
  para.ulEncodeComplex = 5;
  para.ulEncodeFrameInterval = static_cast<uint32_t>(m_nPacketMs);
  para.ulMaxLostRate = 20;
  para.bVadEnabled = 1;
  para.ulVadLevel = 2;
  para.bFECEnabled = 1;
  para.opusMode = TNDAE_OPUS_MODE_VOICE;
  para.opusBandwidthMode = TNDAE_OPUS_BANDWIDTH_WIDE;
  para.nOpusUseVBR = 1;
  return m_pAudioCodec->InitializeEncode(para);
}

void CTndAeRecordChannel::SetTranport(ITndAeTransport* transport) {
  // SendPacket calls the transport under the same lock, so once another thread's call here
  // returns, the former transport gets no further packets.
  Guard guard(m_Lock);
  m_pTransport = transport;
}

int CTndAeRecordChannel::SetSenderNetWorkSatus(const TNDAE_QOS_NETWORK_PARAM* param) {
  if (!param) return 0;
  Guard guard(m_Lock);
  // The values go straight to the present codec and are not stored; with no codec they have no
  // effect.
  if (m_pAudioCodec) {
    m_pAudioCodec->SetParameter({TNDAE_PARA_BITRATE, param->ulBitrate, 0});
    m_pAudioCodec->SetParameter({TNDAE_PARA_PACKET_LOSS, param->ulLossRate, 0});
    m_pAudioCodec->SetParameter({TNDAE_PARA_MAX_INTERNAL_SAMPLE_RATE, param->ulMaxInternalSampleRate, 0});
  }
  return 0;
}

int CTndAeRecordChannel::EnableDropSeconds(int ms, signed char enable) {
  m_bEnableDrop = enable;
  if (enable == 1) {
    m_nDropMillionSeconds = ms;
    // Turns the time into whole packets, rounding down: 1000 ms at 20 ms per packet gives 50.
    // Until a codec has set the packet length 30 ms is assumed, so the codec should be set first.
    m_nDropPacketCount = ms / (m_nSendPacketMs != 0 ? m_nSendPacketMs : 30);
    m_iStartPacket = 0;
  } else {
    m_nDropMillionSeconds = 0;
    m_nDropPacketCount = 0;
  }
  TNDAE_INFO_TRACE("CTndAeRecordChannel::EnableDropSeconds, nMilSec:" << ms << ", bEnable:" << static_cast<int>(enable)
                                                                      << ", m_nDropPacketCount:" << m_nDropPacketCount);
  return 0;
}

int CTndAeRecordChannel::GetDropSeconds(int& ms, signed char& enable) {
  ms = m_nDropMillionSeconds;
  enable = m_bEnableDrop;
  return 0;
}

int CTndAeRecordChannel::EnableRedFeature(signed char enable) {
  Guard guard(m_Lock);
  m_bRedFeatureEnabled = enable;
  // Makes the next encoded frame begin afresh: it carries the marker and no redundant copy from
  // before the switch.
  m_bRedRestart = 1;
  std::memset(&m_RedStruct, 0, sizeof(m_RedStruct));
  TNDAE_INFO_TRACE("CTndAeRecordChannel::EnableRedFeature, bEnabled:" << static_cast<int>(enable));
  return 0;
}

int CTndAeRecordChannel::SetVadStatus(signed char enable, int level) {
  // The level reaches the codec only together with a changed enable value.
  if (enable == m_bVadEnabled) return 0;
  m_bVadEnabled = enable;
  m_nVadLevel = level;
  Guard guard(m_Lock);
  if (!m_pAudioCodec) return 0;
  return m_pAudioCodec->SetParameter({TNDAE_PARA_VAD, enable == 1 ? 1u : 0u, static_cast<uint32_t>(level)});
}

int CTndAeRecordChannel::GetVadStatus(signed char& enable, int& level) {
  enable = m_bVadEnabled;
  level = m_nVadLevel;
  return 0;
}

int CTndAeRecordChannel::SetExternalMediaProcess(signed char enable, ITndMediaProcess* hook) {
  Guard guard(m_Lock);
  m_bMediaProcessEnabled = enable;
  m_pMediaProcess = hook;
  return 0;
}

int CTndAeRecordChannel::OnCaptureData(int, CTndAeMediaBlock* block) {
  if (m_nState != AUDIO_CHANNEL_START) return 0;
  if (!block || block->GetLeftLength() <= 0) {
    TndAeAssertFailed(kSource, __LINE__, "pMediaBlock->GetLeftLength()>0");
    return TNDAE_ERR_INVALID_PARAM;
  }
  {
    // The hook runs on the caller's thread before the block is queued. It runs under the lock that
    // encoding also takes, so a slow hook holds up the encode thread, and the hook cannot be
    // replaced in the middle of a call.
    Guard guard(m_Lock);
    if (m_bMediaProcessEnabled == 1 && m_pMediaProcess) {
      m_pMediaProcess->OnMediaData(m_iChannelID, block->GetReadPtr(), block->GetLeftLength(), block->m_WaveFormat);
    }
  }
  if (!m_pThread) return TNDAE_ERR_INVALID_PARAM;
  ICmEventQueue* queue = m_pThread->GetEventQueue();
  auto* event = new CRChannelCapDataEvent(this, block);
  if (!queue) {
    // No queue has taken the event over, so it has to be disposed of here for its block reference
    // to be released.
    event->OnDestorySelf();
    TNDAE_ERROR_TRACE("CTndAeRecordChannel::OnCaptureData, GetEventQueue() failed");
    return TNDAE_ERR_NULL_POINTER;
  }
  if (queue->PostEvent(event, 1) != 0) {
    TNDAE_ERROR_TRACE("CTndAeRecordChannel::OnCaptureData, PostEvent() failed");
  }
  return 0;
}

int CTndAeRecordChannel::DoEnccode(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned room,
                                   uint32_t& outLength) {
  if (!in || inLength == 0) {
    TndAeAssertFailed(kSource, __LINE__, "(pSrc && dwSrcLen!=0)");
    return TNDAE_ERR_NULL_POINTER;
  }
  // Held for the whole call, so that SetSendCodec cannot replace the codec during an encode.
  Guard guard(m_Lock);
  if (m_pAudioCodec) {
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type = TNDAE_AUDIO_CODEC_ENCODED_NORMAL;
    return m_pAudioCodec->EncodeFrame(in, inLength, out, room, outLength, type);
  }
  // With no codec the samples pass through unchanged, which needs as much room as input.
  if (room < inLength) {
    TndAeAssertFailed(kSource, __LINE__, "BufferLen>= dwSrcLen");
    return TNDAE_ERR_BLOCK_OVERRUN;
  }
  std::memcpy(out, in, inLength);
  outLength = inLength;
  return 0;
}

// Puts a header in front of a copy of the payload. Every call uses up a sequence number, so it
// should be made only for packets meant to go out; a null payload with length 0 gives a bare
// header.
std::vector<unsigned char> CTndAeRecordChannel::BuildRtpHead(const unsigned char* payload, unsigned length) {
  std::vector<unsigned char> packet(kRtpHeaderSize + length);
  if (length > 0) std::memcpy(packet.data() + kRtpHeaderSize, payload, length);
  RTP_Frame frame(packet.data(), static_cast<int>(kRtpHeaderSize), static_cast<int>(length));
  frame.set_version(2);
  frame.set_payload_type(m_CodecInst.pltype & 0x7F);
  const uint16_t seq = m_usRtpSeq++;
  frame.set_sequence_number(seq);
  frame.set_timestamp(m_dwRtpTimestamp);
  frame.set_sync_source(m_dwRTPSSRC);

  const uint32_t now = ClientTime();
  if (m_CodecInst.pacsize > 0 && g_AETraceLevel >= 20) {
    const uint32_t tsDiff = m_dwRtpTimestamp - m_dwLastSendTimestamp;
    const uint32_t tcDiff = now - m_dwLastSendTime;
    // Brings the timestamp step to milliseconds to compare it with the clock. A step of 320 at
    // 16000 Hz is 20 ms; if 25 ms have passed the trace shows -5.
    const long tsDiffMs = m_CodecInst.plfreq > 0 ? static_cast<long>(tsDiff) * 1000 / m_CodecInst.plfreq : 0;
    TNDAE_INFO_TRACE("BuildRTP, m_dwRTPSSRC:" << m_dwRTPSSRC << ", seq = " << seq << "seq diff:" << 1
                                              << ", timestamem= " << m_dwRtpTimestamp << "diff is :" << tsDiff
                                              << ", TC diff:" << tcDiff << ",  TSDiff - TCDiff:"
                                              << (tsDiffMs - static_cast<long>(tcDiff)) << ", dwLen = " << length);
  }
  // Updated after the trace, which needs the values of the packet before.
  m_dwLastSendTime = now;
  m_dwLastSendTimestamp = m_dwRtpTimestamp;
  return packet;
}

// Encrypts the payload alone and leaves the RTP header readable. On failure it returns an empty
// packet before BuildRtpHead runs, so no sequence number is spent and the receiver sees no gap in
// the numbering.
std::vector<unsigned char> CTndAeRecordChannel::BuildEncryptedPacket(ITndAe_Encryptor* encryptor,
                                                                     const unsigned char* payload, unsigned length) {
  unsigned char* encrypted = nullptr;
  int encryptedLength = 0;
  const int rv = encryptor->EncryptData(payload, static_cast<int>(length), &encrypted, &encryptedLength);
  if (rv != 0 || !encrypted || encryptedLength <= 0) {
    if (encrypted) encryptor->ReleaseData(encrypted);
    TNDAE_ERROR_TRACE("CTndAeRecordChannel::BufferAndEncode, EncryptData failed, rv = " << rv);
    return {};
  }
  std::vector<unsigned char> packet = BuildRtpHead(encrypted, static_cast<unsigned>(encryptedLength));
  encryptor->ReleaseData(encrypted);
  return packet;
}

int CTndAeRecordChannel::SendPacket(std::vector<unsigned char>& packet) {
  // An empty packet leaves the marker pending, so the mark moves to the next packet that is really
  // handed on.
  if (packet.empty()) return 0;
  RTP_Frame frame(packet.data(), static_cast<int>(kRtpHeaderSize), static_cast<int>(packet.size() - kRtpHeaderSize));
  // Rewrites the type set by BuildRtpHead, in place in the packet. This also covers the bare
  // packets sent during silence.
  if (m_bRedFeatureEnabled) frame.set_payload_type(kRedPayloadType);
  Guard guard(m_Lock);
  if (m_bSetMarker) {
    frame.set_marker(true);
    m_bSetMarker = 0;
  }
  if (m_pTransport) m_pTransport->SendPacket(m_iChannelID, packet.data(), static_cast<int>(packet.size()));
  return 0;
}

// Encodes at most one frame per call and returns 0 while the list cannot supply a whole one. With
// 640-byte frames and 320-byte blocks, every second call yields a frame.
int CTndAeRecordChannel::BufferAndEncode(CTndAeMediaBlock* block) {
  if (block) m_BlockList.PushBack(block);
  unsigned char* data = nullptr;
  CTndAeMediaBlock* frameBlock = nullptr;
  m_dwEncodeLen = 0;
  if (m_nFrameBytes <= 0) return 0;
  m_BlockList.GetDataPtr(data, static_cast<unsigned>(m_nFrameBytes), frameBlock);
  if (!data || !frameBlock) return 0;

  // Without an encryptor the frame goes behind the header's room.
  ITndAe_Encryptor* const encryptor = m_pEncryptor;
  const unsigned offset = encryptor ? 0 : kRtpHeaderSize;
  unsigned char* const frame = m_EncodeBuffer + offset;
  const int rv = DoEnccode(data, static_cast<unsigned>(m_nFrameBytes), frame, kEncodeBufferSize - offset, m_dwEncodeLen);
  // Only after encoding, because data points into memory this block holds.
  frameBlock->Release();

  // Leading frames are encoded and then thrown away, so the codec has already processed sound when
  // sending begins. The return comes before the frame count moves, so dropped frames leave no gap
  // in the timestamps.
  if (m_bEnableDrop == 1 && m_iStartPacket < m_nDropPacketCount) {
    ++m_iStartPacket;
    if (m_iStartPacket % 50 == 0) {
      TNDAE_INFO_TRACE("CTndAeRecordChannel::BufferAndEncode, drop, m_bEnableDrop:"
                       << static_cast<int>(m_bEnableDrop) << ", m_iStartPacket:" << m_iStartPacket
                       << ", m_nDropPacketCount:" << m_nDropPacketCount);
    }
    return 0;
  }

  m_dwCurTime = ClientTime();
  m_nFrameCount += 1;
  // Worked out from the count, which also advances on failed and silent frames, so timestamps
  // follow the captured time. With base 1000 and pacsize 320 the third frame gets 1960.
  m_dwRtpTimestamp = m_dwTimestampBase + m_nFrameCount * static_cast<uint32_t>(m_CodecInst.pacsize);
  if (rv != TNDAE_SUCCESS) {
    TndAeAssertFailed(kSource, __LINE__, "(rv == TNDAE_SUCCESS)");
    return rv;
  }

  // No output from the encoder is treated as silence. On the first such frame the redundancy
  // history is cleared, so that sound from before the pause is not repeated after it, and the
  // restart flag makes the next sounding frame carry the marker.
  if (m_dwEncodeLen == 0) {
    {
      Guard guard(m_Lock);
      if (!m_bRedRestart) {
        std::memset(&m_RedStruct, 0, sizeof(m_RedStruct));
        m_bRedRestart = 1;
        m_RedHistory.length = 0;
        m_RedHistory.pl = 255;
      }
    }
    m_nSilenceCount += 1;
    // The first kSilentPacketsSent silent frames go out as bare headers, after that nothing. Since
    // skipped frames use no sequence number but do advance the timestamp, the receiver can tell a
    // pause from lost packets.
    if (m_nSilenceCount > kSilentPacketsSent) return 0;
    std::vector<unsigned char> packet = BuildRtpHead(nullptr, 0);
    return SendPacket(packet);
  }

  m_nSilenceCount = 0;
  if (m_bRedFeatureEnabled) return EncodeRed(frame, encryptor);

  std::vector<unsigned char> packet =
      encryptor ? BuildEncryptedPacket(encryptor, frame, m_dwEncodeLen) : BuildRtpHead(frame, m_dwEncodeLen);
  {
    Guard guard(m_Lock);
    if (m_bRedRestart) {
      m_bRedRestart = 0;
      m_bSetMarker = 1;
    }
  }
  return SendPacket(packet);
}

// Sends the frame in slot 0 and the copy kept from the previous frame in slot 1. Frames A, B and C
// after a pause go out as A, B with A, and C with B, so one lost packet can be made good from the
// next.
int CTndAeRecordChannel::EncodeRed(const unsigned char* frame, ITndAe_Encryptor* encryptor) {
  const uint32_t length = m_dwEncodeLen;
  bool restart = false;
  {
    Guard guard(m_Lock);
    if (m_bRedRestart) {
      m_bRedRestart = 0;
      m_bSetMarker = 1;
      restart = true;
    }
  }
  // Checked before the copies, as both the slot and the history below are filled with this length.
  if (length > TNDAE_RED_MAX_BLOCK) {
    TNDAE_ERROR_TRACE("CTndAeRecordChannel::BufferAndEncode, m_dwEncodeLen is too big, m_dwEncodeLen:" << length);
    return TNDAE_ERR_RED_OVERSIZE;
  }
  const auto payloadType = static_cast<uint8_t>(m_CodecInst.pltype);
  std::memcpy(m_RedStruct.fragmentationData[0], frame, length);
  m_RedStruct.fragmentationDataLength[0] = static_cast<uint16_t>(length);
  m_RedStruct.fragmentationTimeDiff[0] = 0;
  m_RedStruct.bPrimary[0] = 1;
  m_RedStruct.pl[0] = payloadType;

  Guard guard(m_Lock);
  m_RedStruct.fragmentationDataLength[1] = 0;
  m_RedStruct.fragmentationTimeDiff[1] = 0;
  m_RedStruct.pl[1] = 255;
  // The history has to be moved into slot 1 before it is overwritten further down. After a restart
  // it is skipped, because it belongs to sound before the break.
  if (!restart) {
    if (m_RedHistory.length >= 1 && m_RedHistory.length <= TNDAE_RED_MAX_BLOCK) {
      std::memcpy(m_RedStruct.fragmentationData[1], m_RedHistory.data, m_RedHistory.length);
      m_RedStruct.fragmentationDataLength[1] = static_cast<uint16_t>(m_RedHistory.length);
      m_RedStruct.bPrimary[1] = 0;
      m_RedStruct.pl[1] = m_RedHistory.pl;
      // How far the copy lies behind the present frame, in timestamp units. Unsigned subtraction
      // keeps it right across a wrap: 100 minus 4294967076 gives 320.
      m_RedStruct.fragmentationTimeDiff[1] = static_cast<int16_t>(static_cast<uint16_t>(m_dwRtpTimestamp - m_RedHistory.timestamp));
    }
    m_RedHistory.length = 0;
    m_RedHistory.pl = 255;
  }
  if (m_pAudioCodec) {
    uint32_t redLength = 0;
    // Keeps the codec's own redundant form of this frame for the next packet, or the frame itself
    // if the codec gives none. If the codec reports success with length 0, the history stays empty
    // and the next packet goes without a copy.
    if (m_pAudioCodec->GetRedPayload(m_RedHistory.data, TNDAE_RED_MAX_BLOCK, redLength) == 0 &&
        redLength <= TNDAE_RED_MAX_BLOCK) {
      m_RedHistory.length = redLength;
    } else {
      std::memcpy(m_RedHistory.data, frame, length);
      m_RedHistory.length = length;
    }
    m_RedHistory.pl = payloadType;
    m_RedHistory.timestamp = m_dwRtpTimestamp;
  }

  unsigned char* red = nullptr;
  unsigned redLength = 0;
  // The stream is returned in an array this method has to delete, on the failure path as well. Its
  // first kRtpHeaderSize bytes are skipped, since BuildRtpHead writes a header of its own.
  BuildRedStream(m_RedStruct, 0, red, redLength);
  if (!red || redLength < kRtpHeaderSize) {
    delete[] red;
    TNDAE_ERROR_TRACE("CTndAeRecordChannel::BufferAndEncode, new pStreaming failed,fragmentationDataLength[0]:"
                      << m_RedStruct.fragmentationDataLength[0] << ", fragmentationDataLength[1]:"
                      << m_RedStruct.fragmentationDataLength[1]);
    return 0;
  }
  const unsigned char* payload = red + kRtpHeaderSize;
  const unsigned payloadLength = redLength - kRtpHeaderSize;
  // With an encryptor the whole redundancy body is encrypted, both frames and their block headers,
  // not each frame by itself.
  std::vector<unsigned char> packet =
      encryptor ? BuildEncryptedPacket(encryptor, payload, payloadLength) : BuildRtpHead(payload, payloadLength);
  delete[] red;
  return SendPacket(packet);
}
