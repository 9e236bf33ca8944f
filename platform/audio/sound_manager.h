// The sound channels and sound input devices the older audio paths were
// written against, over this layer's audio backends.
//
// A sound channel runs a queue of commands on its output unit's thread: a
// buffer command plays a sound header's samples (8-bit offset or 16-bit
// signed, native order, at any rate: the channel resamples to its unit), a
// callback command calls the channel's callBack there, once every sound
// queued before it has played. Commands given immediately take effect at
// once. callBack may queue commands; it must not dispose its own channel.
//
// A sound input device records 16-bit native-order samples at the rate and
// channel count set on it, into a parameter block's buffer, synchronously
// or with a completion routine called on the backend's thread.
//
// The backend is the process's sound backend (a sound server, else the
// process's WAV output, else the null device) unless a test sets one.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace platform::audio {
class Backend;
}

namespace platform::sound {

using OSErr = int;
using OSType = uint32_t;

constexpr OSType FourCC(const char (&s)[5]) {
  return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
         OSType(uint8_t(s[3]));
}

// Results.
inline constexpr OSErr noErr = 0;
inline constexpr OSErr paramErr = -50;
inline constexpr OSErr memFullErr = -108;
inline constexpr OSErr notEnoughHardwareErr = -201;
inline constexpr OSErr queueFull = -203;
inline constexpr OSErr badChannel = -205;
inline constexpr OSErr siBadSoundInDevice = -221;
inline constexpr OSErr siNoBufferSpecified = -222;
inline constexpr OSErr siInvalidCompression = -223;
inline constexpr OSErr siHardDriveTooSlow = -224;
inline constexpr OSErr siUnknownInfoType = -231;
inline constexpr OSErr siDeviceBusyErr = -227;
inline constexpr OSErr notOpenErr = -28;
inline constexpr OSErr abortErr = -27;

// Commands.
inline constexpr uint16_t nullCmd = 0;
inline constexpr uint16_t quietCmd = 3;
inline constexpr uint16_t flushCmd = 4;
inline constexpr uint16_t callBackCmd = 13;
inline constexpr uint16_t volumeCmd = 46;  // param2: right << 16 | left, 0x0100 full
inline constexpr uint16_t bufferCmd = 81;  // param2: a SoundHeader*
inline constexpr uint16_t rateMultiplierCmd = 86;  // param2: 16.16 multiplier

inline constexpr short sampledSynth = 5;
inline constexpr OSType kSoundNotCompressed = FourCC("NONE");

// Sound channel and device information selectors.
inline constexpr OSType siRateMultiplier = FourCC("rmul");
inline constexpr OSType siSampleRate = FourCC("srat");
inline constexpr OSType siSampleSize = FourCC("ssiz");
inline constexpr OSType siNumberChannels = FourCC("chan");
inline constexpr OSType siCompressionType = FourCC("comp");
inline constexpr OSType siContinuous = FourCC("cont");
inline constexpr OSType siDeviceBufferInfo = FourCC("dbin");
inline constexpr OSType siInputGain = FourCC("gain");
inline constexpr OSType siLittleEndian = FourCC("sowt");

struct SndCommand {
  uint16_t cmd = nullCmd;
  int16_t param1 = 0;
  intptr_t param2 = 0;  // a pointer for buffer commands
};

// What a buffer command plays; the samples stay the caller's until the
// command after it has run.
struct SoundHeader {
  const void* samplePtr = nullptr;
  uint32_t length = 0;  // frames
  uint32_t sampleRate = 0;  // 16.16
  uint16_t numChannels = 1;
  uint16_t sampleSize = 16;  // 8 (offset binary) or 16 (signed)
  OSType format = kSoundNotCompressed;
};

struct SndChannel;
using SndCallBackProcPtr = void (*)(SndChannel* chan, SndCommand* cmd);

struct SndChannelImpl;
struct SndChannel {
  std::atomic<SndCallBackProcPtr> callBack{nullptr};  // may be changed while it plays
  intptr_t userInfo = 0;
  SndChannelImpl* impl = nullptr;
};

// Makes a sampled-sound channel on the default output; *chan null on failure.
OSErr SndNewChannel(SndChannel** chan, short synth, long init, SndCallBackProcPtr userRoutine);
// Stops it (at once when quietNow, else after what is queued has played)
// and frees it.
OSErr SndDisposeChannel(SndChannel* chan, bool quietNow);
// Queues a command; queueFull when noWait and the queue is full.
OSErr SndDoCommand(SndChannel* chan, const SndCommand* cmd, bool noWait);
// Quiet, flush, volume and rate commands act at once; a buffer command
// plays at once in place of what plays; a callback command calls at once.
OSErr SndDoImmediate(SndChannel* chan, const SndCommand* cmd);
// siRateMultiplier (a 16.16 value at infoPtr) is the one setting.
OSErr SndSetInfo(SndChannel* chan, OSType selector, const void* infoPtr);
OSErr SndGetInfo(SndChannel* chan, OSType selector, void* infoPtr);
// Frames the channel has played so far.
uint64_t SndPlayedFrames(SndChannel* chan);

// Sound input.
struct SPB;
using SICompletionProcPtr = void (*)(SPB* block);
struct SPB {
  long inRefNum = 0;
  uint32_t count = 0;  // bytes to record; what was recorded on return
  uint32_t milliseconds = 0;  // used when count is 0
  uint32_t bufferLength = 0;
  void* bufferPtr = nullptr;
  SICompletionProcPtr completionRoutine = nullptr;
  void* interruptRoutine = nullptr;
  intptr_t userLong = 0;
  OSErr error = noErr;
  long unused1 = 0;
};

inline constexpr short siReadPermission = 0;
inline constexpr short siWritePermission = 1;

// The name of input device number index (from 1); siBadSoundInDevice past
// the last.
OSErr SPBGetIndexedDevice(short index, std::string* name);
OSErr SPBOpenDevice(const std::string& name, short permission, long* refNum);
OSErr SPBCloseDevice(long refNum);
// srat (unsigned 16.16), ssiz, chan and sowt (short), comp and cont,
// dbin (long: bytes a device buffer holds), gain (16.16, 1.0 = 0x10000).
OSErr SPBGetDeviceInfo(long refNum, OSType selector, void* info);
OSErr SPBSetDeviceInfo(long refNum, OSType selector, const void* info);
// Records count bytes (or milliseconds' worth) into bufferPtr; with async
// it returns at once and calls completionRoutine when done or stopped.
// A synchronous record that no sound reaches for a while ends with
// siHardDriveTooSlow.
OSErr SPBRecord(SPB* block, bool async);
OSErr SPBStopRecording(long refNum);

// Tests: the backend channels and devices open on (null: the process's
// own again). Set before any channel is made; must outlive them.
void SetSoundBackendForTesting(audio::Backend* backend);

}  // namespace platform::sound
