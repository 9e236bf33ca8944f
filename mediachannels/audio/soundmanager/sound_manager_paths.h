// The bookkeeping of the plug-in's older play and record paths, as pure
// functions and small records: sound record checks, buffer sizes, the
// double-buffer hand-over, recording modes, the gain controller and the
// wave format record. The channels built on them are in
// sound_manager_channels.h; nothing in the player starts them, the live
// output is the threaded engine channel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Result codes of these paths.
inline constexpr int kSoundInfoInvalid = 131;
inline constexpr int kSoundOutOfRange = 133;
inline constexpr int kSoundBadChannel = -205;
inline constexpr int kSoundParamErr = -50;
inline constexpr int kSoundMemFull = -108;

inline constexpr int kDefaultSoundBufferSize = 3840;

// The state of one double-buffered playback.
struct SoundInfo {
  int channels = 0;
  int sampleSize = 0;
  uint32_t sampleRate = 0;  // 16.16 fixed
  uint32_t compression = 0;
  int bytesPerFrame = 0;
  void* doubleBuffers[2] = {};
  void* soundChannel = nullptr;
  void (*doneCallback)(SoundInfo*) = nullptr;
  void* owner = nullptr;
  int bufferSize = kDefaultSoundBufferSize;
  int queued = 0;  // the further count the checks look at
  bool playing = false, paused = false, stopping = false, done = false;
};

// Loose: no negative sizes and a done callback. Strict: sizes above 0.
bool CheckValididity(const SoundInfo* info, bool strict);
inline bool IsValid(const SoundInfo* info) { return CheckValididity(info, false); }
inline bool StrictIsValid(const SoundInfo* info) { return CheckValididity(info, true); }

// 0 with the new size; 131 for a record that fails the loose check, 133
// for a negative size.
int SetSoundBufferSize(SoundInfo* info, int bytes);
// The arguments of a double-buffered play: -205 without a sound channel,
// -50 without a record, else 0.
int CheckDoubleBufferArgs(const void* soundChannel, const SoundInfo* info);
// The bytes each double buffer is allocated with: the buffer size and 20.
// 131 for an invalid record, 133 for a negative size.
int DoubleBufferBytes(const SoundInfo* info, int& bytes);

// Output sample rate: 8000 Hz, or in PCM mode 44100 Hz for type 3 and
// 22050 Hz for type 2.
int PlaySampleRate(bool pcmMode, int pcmType);
// How many bytes of one buffered record the fill decodes at most.
inline int DecodeChunkLimit(bool version21) { return version21 ? 2646 : 396; }

// Which buffer plays next once the current one has played.
struct DoubleBufferState {
  bool ready[2] = {false, false};
  bool last[2] = {false, false};
  int current = 0;
  bool done = false;
};
enum class DoubleBufferAction {
  kNothing,          // the playback is done
  kRefillPlayed,     // the other buffer plays; refill the played one
  kCleanUp,          // the other buffer is the last: clean up after it
  kSilenceAndRefill  // nothing ready: play silence, refill the played one
};
DoubleBufferAction OnDoubleBufferPlayed(DoubleBufferState& state);

// Recording mode (1..10) by channel count (0: unknown, taken as stereo)
// and rate; rates not in the table keep the current mode.
int RecordMode(int channels, double rate, int current);
// 60 ms of 16-bit audio at the mode's rate and channels; 0 and 133 for a
// mode outside 1..10.
int RecordBufferLength(int mode, int& bytes);
// The device gain as 16.16 fixed: percent / 100 + 0.5, two thirds of the
// percent for the built-in device.
int32_t DeviceGainFixed(int percent, bool builtIn);

const char* GetErrorText();

// The PCM wave format record (20 bytes, little-endian: tag, channels,
// samples per second, average bytes per second, block align, bits per
// sample, extra size, two bytes of padding).
class CKQFormatWave {
 public:
  static constexpr size_t kRecordSize = 20;
  CKQFormatWave() = default;
  // 1 or 2 channels and 8 or 16 bits; false (unchanged) otherwise.
  bool SetFormat(int channels, int rate, int bits);
  // Replaces the record with raw bytes; false (unchanged) when they are
  // fewer than the 18 bytes of fields.
  bool SetFormat(std::span<const uint8_t> bytes);
  std::array<uint8_t, kRecordSize> Bytes() const;

  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t samplesPerSec = 8000;
  uint32_t avgBytesPerSec = 16000;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;
  uint16_t extraSize = 0;
};

// Proposes a new input gain from the peaks it is shown, every third
// change of the time tag; the owner supplies the gain.
class CGainController {
 public:
  virtual ~CGainController() = default;
  virtual int SetGain(int gain) = 0;
  virtual int GetGain(int& gain) = 0;

  void Update(int peak, int timeTag);
  // Applies a flagged proposal: 1, else 0.
  int Adjust();
  void Reset();

  bool enabled = true;
  int peak = 0;
  int changes = 0;
  int lastTag = 170;
  int proposed = 0;
  bool changeProposed = false;
};
