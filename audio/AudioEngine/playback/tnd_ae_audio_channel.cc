/*
 * Keeps the state of one audio channel and owns its codec instance and play-speed processor. The
 * processor is made once in the constructor, while SetCodecInst replaces the codec during the
 * channel's life and derives the packet duration from its descriptor. Start and Stop work from
 * whatever state the channel is in, whereas Pause and UnPause just switch between started and
 * paused.
 */
#include "audio/AudioEngine/playback/tnd_ae_audio_channel.h"

#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "audio/AudioEngine/playback/i_speed_m.h"

namespace {
constexpr const char* kSource = "AudioEngine/src/framework/TndAeAudioChannel";
}

CTndAeAudioChannel::CTndAeAudioChannel(int id, const TNDWAVEFORMAT& format)
    : m_iChannelID(id), m_WaveFormat(format) {
  // Stays at -1 until SetCodecInst copies a real descriptor in.
  m_CodecInst.pltype = -1;
  m_pSpeedTSM = CreateISpeedMInst(static_cast<int>(format.nSamplesPerSec));
}

CTndAeAudioChannel::~CTndAeAudioChannel() {
  DestroyCodecInstance();
  // The factory gives null for a rate it refuses, so the channel can exist without a processor.
  if (m_pSpeedTSM) DeleteISpeedMInst(m_pSpeedTSM);
  m_BlockList.CleanList();
}

int CTndAeAudioChannel::Start() {
  SetState(AUDIO_CHANNEL_START);
  return 0;
}

int CTndAeAudioChannel::Stop() {
  SetState(AUDIO_CHANNEL_STOP);
  return 0;
}

int CTndAeAudioChannel::Pause() {
  // A stopped channel cannot be paused, since UnPause would then start it without a call to Start.
  if (m_nState != AUDIO_CHANNEL_START) {
    TNDAE_ERROR_TRACE("CTndAeAudioChannel::Pause(),channel Status = " << static_cast<int>(m_nState)
                                                                      << ", can't paused");
    return TNDAE_ERR_CHANNEL_STATE;
  }
  m_nState = AUDIO_CHANNEL_PAUSE;
  return 0;
}

int CTndAeAudioChannel::UnPause() {
  if (m_nState != AUDIO_CHANNEL_PAUSE) {
    TNDAE_ERROR_TRACE("CTndAeAudioChannel::UnPause(),channel Status = " << static_cast<int>(m_nState)
                                                                        << ", can't Unpaused");
    return TNDAE_ERR_CHANNEL_STATE;
  }
  m_nState = AUDIO_CHANNEL_START;
  return 0;
}

int CTndAeAudioChannel::SetEncryptor(ITndAe_Encryptor* encryptor) {
  // Just the pointer is stored. The destructor leaves the encryptor alone, so its owner must keep
  // it alive while it is set here.
  m_pEncryptor = encryptor;
  return 0;
}

int CTndAeAudioChannel::SetMediaType(const TNDWAVEFORMAT& format) {
  // A paused channel still accepts a new format; the started state alone blocks it.
  if (m_nState == AUDIO_CHANNEL_START) return TNDAE_ERR_CHANNEL_STARTED;
  m_WaveFormat = format;
  return 0;
}

bool CTndAeAudioChannel::IsSameCodecInst(const tagTndAECodecInst& codec) {
  // Payload type and packet size decide. Two descriptors that differ in rate or channels alone
  // count as the same.
  return codec.pltype == m_CodecInst.pltype && codec.pacsize == m_CodecInst.pacsize;
}

void CTndAeAudioChannel::AssignCodecInst(const tagTndAECodecInst& from, tagTndAECodecInst& to) {
  to.pltype = from.pltype;
  to.plname = from.plname;
  to.plfreq = from.plfreq;
  to.pacsize = from.pacsize;
  to.channels = from.channels;
  to.rate = from.rate;
  to.codecIndex = from.codecIndex;
}

int CTndAeAudioChannel::DestroyCodecInstance() {
  if (!m_pAudioCodec) return 0;
  int rv = DestroyTndAECodecInstance(m_pAudioCodec);
  m_pAudioCodec = nullptr;
  return rv;
}

int CTndAeAudioChannel::SetCodecInst(const tagTndAECodecInst& codec) {
  const int type = GetType();
  if (type != 1 && type != 2) return TNDAE_ERR_CHANNEL_TYPE;
  // The old instance goes first, so a failure further down leaves the channel without a codec
  // rather than with the former one.
  int rv = DestroyCodecInstance();
  if (rv != 0) {
    TndAeAssertFailed(kSource, __LINE__, "(rv == TNDAE_SUCCESS)");
    return rv;
  }
  AssignCodecInst(codec, m_CodecInst);
  rv = CreateTndAECodecInstance(&m_pAudioCodec, codec);
  if (rv != 0 || !m_pAudioCodec) {
    // Clears whatever a failed create stored, so that the destructor does not try to destroy it.
    if (rv != 0) m_pAudioCodec = nullptr;
    TndAeAssertFailed(kSource, __LINE__, "(rv == TNDAE_SUCCESS) && m_pAudioCodec");
    return rv;
  }
  // For example 320 samples at 16000 Hz give 320 x 1000 / 16000 = 20 ms. A frequency of zero would
  // divide by zero, so the former value is kept then.
  if (codec.plfreq > 0) m_nPacketMs = codec.pacsize * 1000 / codec.plfreq;
  rv = InitializeCodec();
  TNDAE_INFO_TRACE("SetCodecInst,channelId = " << m_iChannelID << ", codec Type = "
                                               << m_CodecInst.plname.c_str());
  return rv;
}
