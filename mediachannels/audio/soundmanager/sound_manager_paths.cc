/*
 * Validates sound records, derives buffer sizes and rates, decides which of two buffers plays
 * next, packs a wave format into little-endian bytes and back, and steers an input gain from
 * observed peaks. State lives in the records passed in or in the two classes, with no globals and
 * no locking here. The size lookups that fill a reference set it to 0 before their checks, so a
 * refused call leaves 0 behind. The gain controller works through Update, which may apply a
 * proposal at once or leave it flagged for Adjust; both finish an applied change with Reset.
 */
#include "mediachannels/audio/soundmanager/sound_manager_paths.h"

#include <algorithm>
#include <cmath>

bool CheckValididity(const SoundInfo* info, bool strict) {
  if (!info) return false;
  // These two conditions hold in both modes, so a record without a done callback fails the loose
  // check too.
  if (!info->doneCallback || info->queued < 0) return false;
  if (strict) return info->channels > 0 && info->sampleSize > 0 && info->bytesPerFrame > 0 && info->bufferSize > 0;
  return info->channels >= 0 && info->sampleSize >= 0 && info->bytesPerFrame >= 0 && info->bufferSize >= 0;
}

int SetSoundBufferSize(SoundInfo* info, int bytes) {
  if (!IsValid(info)) return kSoundInfoInvalid;
  if (bytes < 0) return kSoundOutOfRange;
  info->bufferSize = bytes;
  return 0;
}

int CheckDoubleBufferArgs(const void* soundChannel, const SoundInfo* info) {
  if (!soundChannel) return kSoundBadChannel;
  if (!info) return kSoundParamErr;
  return 0;
}

int DoubleBufferBytes(const SoundInfo* info, int& bytes) {
  bytes = 0;
  if (!IsValid(info)) return kSoundInfoInvalid;
  // The upper bound is tested before the addition because a signed overflow in the sum would be
  // undefined.
  if (info->bufferSize < 0 || info->bufferSize > INT32_MAX - 20) return kSoundOutOfRange;
  bytes = info->bufferSize + 20;
  return 0;
}

int PlaySampleRate(bool pcmMode, int pcmType) {
  if (pcmMode && pcmType == 3) return 44100;
  if (pcmMode && pcmType == 2) return 22050;
  return 8000;
}

// On entry current names the buffer that has just finished; on a hand-over it moves to the one
// that plays now.
DoubleBufferAction OnDoubleBufferPlayed(DoubleBufferState& s) {
  if (s.done) return DoubleBufferAction::kNothing;
  const int played = s.current & 1;
  const int other = 1 - played;
  s.ready[played] = false;
  if (s.ready[other]) {
    s.current = other;
    return s.last[other] ? DoubleBufferAction::kCleanUp : DoubleBufferAction::kRefillPlayed;
  }
  // Neither buffer is ready: both get marked and current stays put, so the next call finds the
  // other one ready. With current 1, that call switches to 0.
  s.ready[0] = s.ready[1] = true;
  return DoubleBufferAction::kSilenceAndRefill;
}

int RecordMode(int channels, double rate, int current) {
  static constexpr double kRates[] = {8000.0, 11127.27, 22254.55, 44100.0, 48000.0};
  for (int i = 0; i < 5; ++i) {
    // Mono modes start at 1 and the others at 6. Stereo at 22254.55 has i = 2 and gives mode 8.
    // The tolerance spares callers an exact match on a fractional rate.
    if (std::fabs(rate - kRates[i]) < 0.01) return (channels == 1 ? 1 : 6) + i;
  }
  return current;
}

int RecordBufferLength(int mode, int& bytes) {
  // Five mono lengths, then the same rates in stereo at twice the bytes, in the order of kRates.
  // Changing one table means changing the other.
  static constexpr int kLengths[] = {960, 1320, 2640, 5280, 5760, 1920, 2640, 5280, 10560, 11520};
  bytes = 0;
  if (mode < 1 || mode > 10) return kSoundOutOfRange;
  bytes = kLengths[mode - 1];
  return 0;
}

int32_t DeviceGainFixed(int percent, bool builtIn) {
  const double scale = builtIn ? 2.0 / 3.0 : 1.0;
  // The cast cuts off the fraction. 50 percent on another device gives (0.5 + 0.5) × 65536 =
  // 65536.
  return static_cast<int32_t>((scale * percent / 100.0 + 0.5) * 65536.0);
}

const char* GetErrorText() { return "Mixer Error."; }

bool CKQFormatWave::SetFormat(int ch, int rate, int bits) {
  if ((ch != 1 && ch != 2) || (bits != 8 && bits != 16) || rate <= 0) return false;
  formatTag = 1;
  channels = static_cast<uint16_t>(ch);
  samplesPerSec = static_cast<uint32_t>(rate);
  blockAlign = static_cast<uint16_t>(ch * ((bits + 7) / 8));
  // Reads blockAlign, so it must follow that assignment: 22050 Hz in 16-bit stereo gives 22050 × 4
  // = 88200.
  avgBytesPerSec = samplesPerSec * blockAlign;
  bitsPerSample = static_cast<uint16_t>(bits);
  extraSize = 0;
  return true;
}

namespace {
uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t U32(std::span<const uint8_t> b, size_t at) { return U16(b, at) | (uint32_t(U16(b, at + 2)) << 16); }
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, uint16_t(v));
  Put16(p + 2, uint16_t(v >> 16));
}
}  // namespace

bool CKQFormatWave::SetFormat(std::span<const uint8_t> b) {
  if (b.size() < 18) return false;
  formatTag = U16(b, 0);
  channels = U16(b, 2);
  samplesPerSec = U32(b, 4);
  avgBytesPerSec = U32(b, 8);
  blockAlign = U16(b, 12);
  bitsPerSample = U16(b, 14);
  extraSize = U16(b, 16);
  return true;
}

std::array<uint8_t, CKQFormatWave::kRecordSize> CKQFormatWave::Bytes() const {
  // The zero fill supplies the two padding bytes at offsets 18 and 19, which no Put call writes.
  std::array<uint8_t, kRecordSize> out{};
  Put16(&out[0], formatTag);
  Put16(&out[2], channels);
  Put32(&out[4], samplesPerSec);
  Put32(&out[8], avgBytesPerSec);
  Put16(&out[12], blockAlign);
  Put16(&out[14], bitsPerSample);
  Put16(&out[16], extraSize);
  return out;
}

void CGainController::Update(int newPeak, int timeTag) {
  // Comes before the tag test, so a louder peak counts even when its time tag repeats.
  peak = std::max(peak, newPeak);
  if (timeTag == lastTag) return;
  lastTag = timeTag;
  if (++changes % 3 != 0) return;
  int gain = 0;
  GetGain(gain);
  if (peak > 16000) {
    // The product is taken in 64 bits before dividing. Gain 50 at peak 32000 gives 25, a drop of
    // 25, which passes the threshold of 5.
    proposed = std::min(99, static_cast<int>(int64_t(gain) * 16000 / peak));
    changeProposed = gain - proposed > 5;
  } else if (peak > 0 && peak < 6000) {
    proposed = std::min(99, static_cast<int>(int64_t(gain) * 6000 / peak));
    changeProposed = proposed - gain > 5;
  }
  if (enabled && changeProposed) {
    SetGain(proposed);
    Reset();
  }
}

int CGainController::Adjust() {
  if (!changeProposed) return 0;
  SetGain(proposed);
  Reset();
  return 1;
}

// lastTag is kept, so a repeat of the latest tag still does not count as a change after a reset.
void CGainController::Reset() {
  peak = 0;
  changes = 0;
  proposed = 0;
  changeProposed = false;
}
