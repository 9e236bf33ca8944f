// Base of the playback and record channels: state, codec descriptor and
// instance, play-speed processor, format and block list. No lock: the
// engine serialises the calls.
#pragma once

#include <cstdint>

#include "audio/AudioEngine/common/c_set_ic.h"
#include "audio/AudioEngine/common/tnd_ae_media_block_list.h"
#include "audio/AudioEngine/common/tnd_wave_format.h"
#include "audio/codec/tnd_ae_codec_factory.h"

class ISpeedM;
class ITndAe_Encryptor;

// The underlying type is long to match m_nState and the values that GetState and SetState pass.
enum TNDAE_AUDIO_CHANNEL_STATE : long {
  AUDIO_CHANNEL_STOP = 0,
  AUDIO_CHANNEL_START = 1,
  AUDIO_CHANNEL_PAUSE = 2,
};

// Returned by SetCodecInst when GetType is neither 1 nor 2.
constexpr int TNDAE_ERR_CHANNEL_TYPE = 10011;
constexpr int TNDAE_ERR_CHANNEL_STARTED = 10021;
// Returned by Pause unless the channel is started, and by UnPause unless it is paused.
constexpr int TNDAE_ERR_CHANNEL_STATE = 10022;

// Copying is deleted because the destructor frees the codec and the processor through raw
// pointers; a copy would free them twice.
class CTndAeAudioChannel : public CSetIC {
 public:
  CTndAeAudioChannel(int id, const TNDWAVEFORMAT& format);
  CTndAeAudioChannel(const CTndAeAudioChannel&) = delete;
  CTndAeAudioChannel& operator=(const CTndAeAudioChannel&) = delete;
  ~CTndAeAudioChannel() override;

  virtual int Start();
  virtual int Stop();
  virtual int Pause();
  virtual int UnPause();
  virtual long GetState() { return m_nState; }
  virtual int SetEncryptor(ITndAe_Encryptor* encryptor);
  virtual tagTndAECodecInst* GetCodecType() { return &m_CodecInst; }
  // Stores the state without checking the transition. Start and Stop go through this virtual call,
  // but Pause and UnPause write m_nState directly, so an override does not see them.
  virtual void SetState(long state) { m_nState = state; }
  virtual int SetCodecInst(const tagTndAECodecInst& codec);
  virtual int SetMediaType(const TNDWAVEFORMAT& format);
  // With this 0 SetCodecInst refuses to work; a derived channel has to return 1 or 2 to carry a
  // codec.
  virtual int GetType() { return 0; }
  virtual bool IsSameCodecInst(const tagTndAECodecInst& codec);
  virtual void AssignCodecInst(const tagTndAECodecInst& from, tagTndAECodecInst& to);

  int GetChannelId() const { return m_iChannelID; }
  ITndAe_Encryptor* GetEncryptor() const { return m_pEncryptor; }
  int GetPacketMs() const { return m_nPacketMs; }
  ITndAeCodec* GetCodec() const { return m_pAudioCodec; }

 protected:
  // Destroys the codec instance; 0 without one.
  int DestroyCodecInstance();
  // Prepares a newly created codec for the channel's direction.
  virtual int InitializeCodec() { return 0; }

  ITndAe_Encryptor* m_pEncryptor = nullptr;
  long m_nState = AUDIO_CHANNEL_STOP;
  int32_t m_iChannelID;
  // In milliseconds; 20 holds until SetCodecInst works it out from a descriptor with a frequency
  // above zero.
  int m_nPacketMs = 20;
  tagTndAECodecInst m_CodecInst;
  // Owned; null before the first SetCodecInst and after DestroyCodecInstance.
  ITndAeCodec* m_pAudioCodec = nullptr;
  ISpeedM* m_pSpeedTSM = nullptr;
  TNDWAVEFORMAT m_WaveFormat;
  CTndAeMediaBlockList m_BlockList;
};
