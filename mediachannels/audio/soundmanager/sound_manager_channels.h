// The plug-in's older play and record channels on the sound channel and
// sound input layer: a double-buffered play channel that decodes buffered
// records through an attached codec, and a record channel with a gain
// controller. Nothing in the player starts them; the live output is the
// threaded engine channel.
//
// The play channel's buffers are filled on the sound channel's thread;
// ReceiveData may be called from any thread (the record list is locked).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "mediachannels/audio/buffers/pointer_list.h"
#include "mediachannels/audio/soundmanager/sound_manager_paths.h"
#include "platform/audio/sound_manager.h"

namespace platform::sound {
struct SndChannel;
struct SndCommand;
}  // namespace platform::sound

// The decode step an owner attaches; answers the bytes written to out
// (at most outCapacity), 0 when nothing decoded.
class CKQAudioCodec {
 public:
  virtual ~CKQAudioCodec() = default;
  virtual int Decode(const uint8_t* in, int inLength, uint8_t* out, int outCapacity) = 0;
};

// One double buffer: a frame count, flags and the samples after them.
struct SndDoubleBuffer {
  int32_t dbNumFrames = 0;
  int32_t dbFlags = 0;
  intptr_t dbUserInfo[2] = {0, 0};  // [0]: the SoundInfo
  uint8_t* dbSoundData() { return reinterpret_cast<uint8_t*>(this + 1); }
};
inline constexpr int32_t dbBufferReady = 0x00000001;
inline constexpr int32_t dbLastBuffer = 0x00000004;

using SndDoubleBackProcPtr = void (*)(platform::sound::SndChannel*, SndDoubleBuffer*);

// Double-buffered playback over a sound channel: primes nothing itself
// (both buffers of info must be filled), plays them in turn and asks the
// double-back procedure to refill the one just played.
platform::sound::OSErr CarbonSndPlayDoubleBuffer(platform::sound::SndChannel* chan, SoundInfo* info);
void CarbonSndPlayDoubleBufferCallBackProc(platform::sound::SndChannel* chan, platform::sound::SndCommand* cmd);
void CarbonSndPlayDoubleBufferCleanUpProc(platform::sound::SndChannel* chan, platform::sound::SndCommand* cmd);
// Frees the playback records the clean-up procedure queued.
void NMResponseProc();
bool IsDoubleBuffering(platform::sound::SndChannel* chan);
// Quiet and flush commands end a double-buffered playback first.
platform::sound::OSErr MySndDoImmediate(platform::sound::SndChannel* chan, platform::sound::SndCommand* cmd);
void ASoundDoubleBackProc(platform::sound::SndChannel* chan, SndDoubleBuffer* buffer);
void ASoundDoneCallBack(SoundInfo* info);

// A buffer wave: the play and record blocks, the input parameter block and
// the record buffer, with the data pointers Prepare sets.
class CKQBufferWave {
 public:
  static constexpr int kMaxLength = 480;
  static constexpr int kPlayBlockBytes = 46080;
  static constexpr int kSecondBlockBytes = 23040;
  static constexpr int kRecordBufferBytes = 3840;

  CKQBufferWave();
  // Each clears the parameter block first.
  void Prepare(uint8_t* data, int& length);  // play data; length at most kMaxLength
  void Prepare(uint8_t* data);                // record data
  void Prepare(platform::sound::SndChannel* channel, int& length);
  void Prepare(long deviceRef);
  void Release();
  void InitBuffer();

  uint8_t* playBlock() { return m_play.get(); }
  uint8_t* recordBuffer() { return m_record.get(); }
  platform::sound::SPB& params() { return m_params; }
  uint8_t* playData() const { return m_playData; }
  uint8_t* recordData() const { return m_recordData; }
  int playLength() const { return m_playLength; }
  long deviceRef() const { return m_deviceRef; }
  platform::sound::SndChannel* channel() const { return m_channel; }

 private:
  std::unique_ptr<uint8_t[]> m_play, m_second, m_record;
  platform::sound::SPB m_params;
  uint8_t* m_playData = nullptr;
  uint8_t* m_recordData = nullptr;
  int m_playLength = 0;
  platform::sound::SndChannel* m_channel = nullptr;
  long m_deviceRef = -1;
};

class CKQChannel {
 public:
  static constexpr int kClosed = 0, kRunning = 1, kOpen = 2;
  virtual ~CKQChannel() = default;

  bool IsOpen() const { return m_state == kRunning || m_state == kOpen; }
  int state() const { return m_state; }
  const CKQFormatWave& format() const { return m_format; }
  void SetMixerInfo(uint32_t info) { m_mixerInfo = info; }
  // The current buffer wave; the next call answers the other.
  CKQBufferWave* GetNextBuffer();
  CKQBufferWave* WaitForNextBuffer() { return GetNextBuffer(); }

 protected:
  int m_state = kClosed;
  CKQFormatWave m_format;
  int m_value = -1;
  int m_current = 0;
  CKQBufferWave m_buffers[2];
  uint32_t m_mixerInfo = 0;
};

class CKQAudioPlayChannel : public CKQChannel {
 public:
  static constexpr int kDecodeBufferBytes = 3840;

  CKQAudioPlayChannel();
  ~CKQAudioPlayChannel() override;

  // 1 or 2 channels and 8 or 16 bits; otherwise the format is unchanged.
  void Init(int channels, int rate, int bits);
  // Closes, then makes the SoundInfo; true when that failed.
  bool OpenDevice(unsigned device);
  void AttachAudioCodec(CKQAudioCodec* codec) { m_codec = codec; }
  // Queues a copy; the time counts only in version-2.1 mode.
  void ReceiveData(const uint8_t* bytes, int length, unsigned time);
  int ASoundStartPlay();
  int ASoundStop();
  int APauseSound();
  int ASoundPause();
  int PauseSound() { return ASoundPause(); }
  int ResumeSound();
  int ASetPlayVolume(SoundInfo* info, int volume);
  void SetTimeStamp(bool on) { m_timeStamp = on; }
  void SetTimePassAddr(unsigned* playTime) { m_playTime = playTime; }
  void SetIsVersion21(bool on) { m_version21 = on; }
  void SetPcmMode(bool on, int type) {
    m_pcmMode = on;
    m_pcmType = type;
  }
  void SetVolumeFlag(bool on) { m_volumeFlag = on; }
  bool GetVolumeFlag() const { return m_volumeFlag.load(); }
  // One 16-bit sample of the buffer wave not in use.
  int16_t GetLatestSample();
  void Close();
  int PlaySound() { return m_state = kRunning, 0; }
  int Abort() { return m_state = kOpen, 0; }
  int OnTick() { return 0; }
  int PlayWaveBuffer(CKQBufferWave*) { return 0; }

  SoundInfo* soundInfo() const { return m_info.get(); }
  PointerList& records() { return m_list; }

  // The double-back procedure's work: fills buffer from the first record.
  void FillBuffer(SndDoubleBuffer* buffer);

 private:
  void FreeDoubleBuffers();

  std::unique_ptr<SoundInfo> m_info;
  CKQAudioCodec* m_codec = nullptr;
  uint8_t m_decode[kDecodeBufferBytes] = {};
  unsigned* m_playTime = nullptr;
  bool m_timeStamp = false;
  bool m_version21 = false;
  bool m_pcmMode = false;
  int m_pcmType = 0;
  std::atomic<bool> m_volumeFlag{false};  // set on the sound thread
  PointerList m_list;
};

class CKQAudioRecordChannel : public CGainController, public CKQChannel {
 public:
  static constexpr char kBuiltIn[] = "Built-in audio";
  static constexpr int kRecordFailed = 32898;

  CKQAudioRecordChannel();
  ~CKQAudioRecordChannel() override;

  int SetGain(int) override { return 0; }
  int GetGain(int&) override { return 0; }

  void Init(int channels, int rate, int bits) { m_format.SetFormat(channels, rate, bits); }
  // True when no device could be opened.
  bool OpenDevice(unsigned device);
  platform::sound::OSErr SetupDevice();
  int StartRecording();
  // One buffer length into the first buffer wave, asynchronously.
  int StartToRecord();
  // Records into the wave's record buffer and writes 320 bytes of the first
  // channel, thinned, to the wave's record data.
  int RecordWaveBuffer(CKQBufferWave* wave);
  CKQBufferWave* GetRecordedBuffer(int index) { return &m_buffers[index & 1]; }
  void ReuseWaveBufferForRecording() {}
  // Waits for the asynchronous record StartToRecord began; its result.
  int WaitForRecordBufferFull();
  void SetChannelState(int state) { m_state = state; }
  int SetDeviceGain(long fixed);
  int SetDeviceGainA(long percent);
  long GetDeviceGain();
  void Close();

  int mode() const { return m_mode; }
  int bufferLength() const { return m_bufferLength; }
  const std::string& deviceName() const { return m_deviceName; }
  long deviceRef() const { return m_deviceRef; }
  double sampleRate() const { return m_rate; }
  int channels() const { return m_channels; }

  static constexpr int kThinnedBytes = 320;

 private:
  std::string m_deviceName;
  long m_deviceRef = -1;
  int m_deviceIndex = 1;
  int m_mode = 9;
  int m_bufferLength = 0;
  int m_recordOffset = 0;
  bool m_notBuiltIn = false;
  double m_rate = 44100;
  int m_channels = 2;
  bool m_asyncDone = true;
};

void MyRecCompToSend(platform::sound::SPB* block);
