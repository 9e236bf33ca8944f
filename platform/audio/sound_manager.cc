/*
 * Sound channels and sound input over the audio backend. A channel is a queue of commands run by
 * its output unit's callback: Render() takes commands while nothing plays, then resamples the
 * current sound into the unit's format. SndDoImmediate and SndSetInfo bypass that queue. For
 * input, the unit's callback turns float samples into 16-bit ones in the caller's block, and done,
 * under the device's mutex, settles who ends the record: Take(), the timeout or SPBStopRecording.
 * The caller's routines run with no mutex of this code held, since they may call back in.
 */
#include "platform/audio/sound_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_device.h"

namespace platform::sound {

namespace {

constexpr size_t kQueueLength = 128;
constexpr audio::StreamFormat kOutputFormat{48000, 2};

struct Layer {
  std::mutex mu;
  std::unique_ptr<audio::Backend> own;
  audio::Backend* testing = nullptr;
  long nextRefNum = 1;
};

Layer& TheLayer() {
  static Layer* layer = new Layer;  // outlives every channel's thread
  return *layer;
}

// The reference is used after the lock is released. That works for own, which is made once and not
// replaced; a testing backend must outlive its use.
audio::Backend& TheBackend() {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> lock(l.mu);
  if (l.testing) return *l.testing;
  if (!l.own) l.own = audio::OpenBackend("sound", {});
  return *l.own;
}

// 8-bit samples are unsigned around 128, so 192 gives 0.5; 16-bit ones are signed, so 16384 does.
// A channel the sound lacks reads its last one, which puts mono on both sides.
float Sample(const SoundHeader& h, uint32_t frame, uint32_t channel) {
  const uint32_t at = frame * h.numChannels + std::min<uint32_t>(channel, h.numChannels - 1u);
  if (h.sampleSize == 8) return (static_cast<const uint8_t*>(h.samplePtr)[at] - 128) / 128.0f;
  return static_cast<const int16_t*>(h.samplePtr)[at] / 32768.0f;
}

bool Playable(const SoundHeader* h) {
  return h && h->samplePtr && h->numChannels >= 1 && h->numChannels <= 2 && (h->sampleSize == 8 || h->sampleSize == 16) &&
         h->sampleRate > 0 && h->format == kSoundNotCompressed;
}

}  // namespace

struct SndChannelImpl {
  std::mutex mu;
  std::condition_variable idle;
  std::deque<SndCommand> queue;
  SoundHeader sound;  // what plays, while playing
  bool playing = false;
  uint64_t phase = 0;  // into the sound, in 1/(output rate × 65536) frames
  float left = 1, right = 1;
  uint32_t rate = 0x10000;  // the rate multiplier, 16.16
  uint64_t played = 0;
  bool inCallback = false;
  std::unique_ptr<audio::AudioUnit> unit;
  audio::StreamFormat format;

  // With mu held. False for a command the queue does not run.
  void Apply(const SndCommand& c) {
    switch (c.cmd) {
      case quietCmd:
        // A sound cut off here is not counted in played.
        playing = false;
        queue.clear();
        break;
      case flushCmd:
        queue.clear();
        break;
      case volumeCmd:
        // 256 is full volume, with left in the low half: 0x00800100 gives left 1.0 and right 0.5.
        left = static_cast<float>(c.param2 & 0xFFFF) / 256.0f;
        right = static_cast<float>((c.param2 >> 16) & 0xFFFF) / 256.0f;
        break;
      case rateMultiplierCmd:
        rate = static_cast<uint32_t>(c.param2);
        break;
      case bufferCmd: {
        // The header is read when the command runs, so a queued one must live until then. After
        // that Render() has its own copy, but the samples stay the caller's and must last until
        // the sound ends. A header that cannot be played also stops the sound before it.
        const auto* h = reinterpret_cast<const SoundHeader*>(c.param2);
        playing = Playable(h) && h->length > 0;
        if (playing) sound = *h;
        phase = 0;
        break;
      }
      default:
        break;
    }
  }

  // On the unit's thread.
  void Render(SndChannel* chan, float* out, size_t frames) {
    std::unique_lock<std::mutex> lock(mu);
    const uint32_t outChannels = format.channels;
    for (size_t i = 0; i < frames; ++i) {
      // Commands run between two output frames until one starts a sound, so queued sounds follow
      // each other without a gap, and a callBackCmd behind a sound runs once that has been
      // rendered to its end.
      while (!playing && !queue.empty()) {
        SndCommand c = queue.front();
        queue.pop_front();
        if (c.cmd == callBackCmd) {
          SndCallBackProcPtr fn = chan->callBack.load();
          if (!fn) continue;
          inCallback = true;
          // The routine may queue commands on this channel, and mu is not recursive. The loop then
          // tests playing and queue afresh, as both may have changed.
          lock.unlock();
          fn(chan, &c);
          lock.lock();
          inCallback = false;
        } else {
          Apply(c);
        }
      }
      if (!playing) {
        idle.notify_all();
        return;  // the rest stays silent
      }
      // A rate of 0 pauses: the sound keeps its place and the queue waits behind it.
      if (rate == 0) return;
      // Integer steps, so that rates in whole ratios land on every frame.
      const uint64_t unit = uint64_t(format.sample_rate) << 16;
      const uint32_t at = static_cast<uint32_t>(phase / unit);
      // The last frame has no successor and is blended with itself.
      const uint32_t next = std::min(at + 1, sound.length - 1);
      const float frac = static_cast<float>(double(phase % unit) / double(unit));
      for (uint32_t ch = 0; ch < outChannels; ++ch) {
        const uint32_t src = outChannels == 1 ? 0 : ch;
        float v = Sample(sound, at, src) * (1 - frac) + Sample(sound, next, src) * frac;
        if (outChannels == 1 && sound.numChannels == 2) v = (v + Sample(sound, at, 1)) / 2;
        out[i * outChannels + ch] = v * (outChannels == 1 ? left : (ch == 0 ? left : right));
      }
      // One source frame is one unit of phase. Both factors are 16.16, so the shift takes one
      // scale off. A 24000 Hz sound at rate 0x10000 into 48000 Hz moves half a unit, so each
      // source frame lasts two output frames.
      phase += (uint64_t(sound.sampleRate) * rate) >> 16;
      if (phase >= uint64_t(sound.length) * unit) {
        played += sound.length;
        playing = false;
      }
    }
  }
};

OSErr SndNewChannel(SndChannel** chan, short synth, long, SndCallBackProcPtr userRoutine) {
  if (!chan) return paramErr;
  *chan = nullptr;
  if (synth != sampledSynth) return notEnoughHardwareErr;
  auto c = std::make_unique<SndChannel>();
  c->callBack = userRoutine;
  c->impl = new SndChannelImpl;
  // The callback keeps this pointer; release() hands the caller the same object, so it stays good
  // until SndDisposeChannel.
  SndChannel* raw = c.get();
  audio::UnitOptions options;
  options.format = kOutputFormat;
  c->impl->unit = TheBackend().OpenOutput("", options, [raw](float* out, size_t frames) { raw->impl->Render(raw, out, frames); });
  if (!c->impl->unit) {
    delete c->impl;
    return notEnoughHardwareErr;
  }
  // The unit may have settled for another format than asked. Render() converts to this one, so it
  // must be set before Start().
  c->impl->format = c->impl->unit->format();
  if (c->impl->format.channels < 1 || !c->impl->unit->Start()) {
    c->impl->unit.reset();
    delete c->impl;
    return notEnoughHardwareErr;
  }
  *chan = c.release();
  return noErr;
}

OSErr SndDisposeChannel(SndChannel* chan, bool quietNow) {
  if (!chan || !chan->impl) return badChannel;
  SndChannelImpl& s = *chan->impl;
  if (!quietNow) {
    // What is queued plays out, for as long as it lasts and a little more.
    std::unique_lock<std::mutex> lock(s.mu);
    s.idle.wait_for(lock, std::chrono::seconds(10), [&] { return !s.playing && s.queue.empty(); });
  }
  // The unit's callback uses both objects deleted below, so it is stopped first.
  s.unit->Stop();
  s.unit->Close();
  delete chan->impl;
  delete chan;
  return noErr;
}

OSErr SndDoCommand(SndChannel* chan, const SndCommand* cmd, bool noWait) {
  if (!chan || !chan->impl) return badChannel;
  if (!cmd) return paramErr;
  SndChannelImpl& s = *chan->impl;
  std::lock_guard<std::mutex> lock(s.mu);
  // Only a full queue with noWait is refused: waiting inside a callback
  // would hold up the very thread that empties the queue.
  if (s.queue.size() >= kQueueLength && noWait) return queueFull;
  s.queue.push_back(*cmd);
  return noErr;
}

OSErr SndDoImmediate(SndChannel* chan, const SndCommand* cmd) {
  if (!chan || !chan->impl) return badChannel;
  if (!cmd) return paramErr;
  // Runs at once on the caller's thread, past whatever is queued, and without mu so that the
  // routine may use the channel.
  if (cmd->cmd == callBackCmd) {
    if (SndCallBackProcPtr fn = chan->callBack.load()) {
      SndCommand c = *cmd;
      fn(chan, &c);
    }
    return noErr;
  }
  std::lock_guard<std::mutex> lock(chan->impl->mu);
  chan->impl->Apply(*cmd);
  return noErr;
}

OSErr SndSetInfo(SndChannel* chan, OSType selector, const void* infoPtr) {
  if (!chan || !chan->impl) return badChannel;
  if (!infoPtr) return paramErr;
  if (selector != siRateMultiplier) return siUnknownInfoType;
  uint32_t fixed = 0;
  // Four bytes of 16.16, at any alignment; 0x8000 is half speed. A sound already playing changes
  // speed too.
  std::memcpy(&fixed, infoPtr, sizeof fixed);
  std::lock_guard<std::mutex> lock(chan->impl->mu);
  chan->impl->rate = fixed;
  return noErr;
}

OSErr SndGetInfo(SndChannel* chan, OSType selector, void* infoPtr) {
  if (!chan || !chan->impl) return badChannel;
  if (!infoPtr) return paramErr;
  if (selector != siRateMultiplier) return siUnknownInfoType;
  std::lock_guard<std::mutex> lock(chan->impl->mu);
  const uint32_t fixed = chan->impl->rate;
  std::memcpy(infoPtr, &fixed, sizeof fixed);
  return noErr;
}

// Counts source frames, adding a sound's whole length when it ends, so the number moves in steps.
uint64_t SndPlayedFrames(SndChannel* chan) {
  if (!chan || !chan->impl) return 0;
  std::lock_guard<std::mutex> lock(chan->impl->mu);
  return chan->impl->played;
}

// Sound input.

namespace {

struct InputDevice {
  std::string uid;
  uint32_t rate = 48000;
  int16_t channels = 2;
  int16_t sampleSize = 16;
  int16_t continuous = 0;
  int16_t littleEndian = 1;
  uint32_t gain = 0x10000;  // 16.16, 1.0 nominal
  OSType compression = kSoundNotCompressed;

  std::mutex mu;
  std::condition_variable changed;
  std::unique_ptr<audio::AudioUnit> unit;
  SPB* block = nullptr;  // the record running
  // Both in bytes; want is even, so filled reaches it exactly.
  uint32_t filled = 0, want = 0;
  // True when no record runs; Take() leaves the block alone then.
  bool done = true;

  // On the backend's thread.
  void Take(const float* in, size_t frames) {
    SPB* finished = nullptr;
    {
      std::lock_guard<std::mutex> lock(mu);
      if (!block || done) return;
      auto* dst = static_cast<uint8_t*>(block->bufferPtr);
      const float g = gain / 65536.0f;
      for (size_t i = 0; i < frames * size_t(channels) && filled + 2 <= want; ++i, filled += 2) {
        const float v = std::clamp(in[i] * g, -1.0f, 1.0f);
        // 0.5 becomes 16384. 1.0 would be 32768, one more than 16 bits hold, hence the second
        // clamp.
        const auto s = static_cast<int16_t>(std::clamp(std::lrint(v * 32768.0f), -32768L, 32767L));
        std::memcpy(dst + filled, &s, 2);
      }
      if (filled + 2 > want) {
        done = true;
        block->count = filled;
        block->error = noErr;
        if (block->completionRoutine) finished = block;
        changed.notify_all();
      }
    }
    if (finished) finished->completionRoutine(finished);
  }

  // With no record running on its thread any more.
  void StopUnit() {
    std::unique_ptr<audio::AudioUnit> u;
    {
      std::lock_guard<std::mutex> lock(mu);
      // Taken under the lock but stopped outside it: Take() needs mu, so a Stop() that waits for a
      // running callback would hang if mu were held.
      u = std::move(unit);
    }
    if (u) {
      u->Stop();
      u->Close();
    }
  }
};

std::map<long, std::unique_ptr<InputDevice>>& Devices() {
  static auto* devices = new std::map<long, std::unique_ptr<InputDevice>>;
  return *devices;
}

// The pointer is used without the layer's lock, so it is good only until SPBCloseDevice erases the
// entry.
InputDevice* Find(long refNum) {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> lock(l.mu);
  auto it = Devices().find(refNum);
  return it == Devices().end() ? nullptr : it->second.get();
}

std::vector<audio::DeviceInfo> Inputs() {
  std::vector<audio::DeviceInfo> out;
  for (audio::DeviceInfo& d : TheBackend().Devices())
    if (d.has_input) out.push_back(std::move(d));
  return out;
}

}  // namespace

OSErr SPBGetIndexedDevice(short index, std::string* name) {
  if (!name) return paramErr;
  const std::vector<audio::DeviceInfo> inputs = Inputs();
  // Indexes start at 1. The list is asked for anew on each call, so an index can name another
  // device once devices come or go.
  if (index < 1 || size_t(index) > inputs.size()) return siBadSoundInDevice;
  *name = inputs[size_t(index) - 1].name;
  return noErr;
}

OSErr SPBOpenDevice(const std::string& name, short, long* refNum) {
  if (!refNum) return paramErr;
  *refNum = 0;
  std::string uid;
  if (name.empty()) {
    uid = TheBackend().DefaultInputUid();
  } else {
    for (const audio::DeviceInfo& d : Inputs())
      if (d.name == name) {
        uid = d.uid;
        break;
      }
  }
  // Covers a name that no input has as well as a missing default.
  if (uid.empty()) return siBadSoundInDevice;
  auto device = std::make_unique<InputDevice>();
  device->uid = uid;
  // Locked after the backend calls above, since TheBackend() takes the same mutex.
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> lock(l.mu);
  *refNum = l.nextRefNum++;
  Devices()[*refNum] = std::move(device);
  return noErr;
}

OSErr SPBCloseDevice(long refNum) {
  InputDevice* d = Find(refNum);
  if (!d) return siBadSoundInDevice;
  // The record and its unit must be gone before the erase, as the input callback holds the bare
  // device pointer.
  SPBStopRecording(refNum);
  d->StopUnit();
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> lock(l.mu);
  Devices().erase(refNum);
  return noErr;
}

OSErr SPBGetDeviceInfo(long refNum, OSType selector, void* info) {
  InputDevice* d = Find(refNum);
  if (!d) return siBadSoundInDevice;
  if (!info) return paramErr;
  std::lock_guard<std::mutex> lock(d->mu);
  // Writes as many bytes as the value is wide, so info must fit the selector: 2 for the channel
  // count, 4 for the rate, a long for the buffer size, which is 19200 at 48000 Hz in stereo.
  auto put = [info](auto v) { std::memcpy(info, &v, sizeof v); };
  if (selector == siSampleRate) put(static_cast<uint32_t>(d->rate << 16));
  else if (selector == siNumberChannels) put(d->channels);
  else if (selector == siSampleSize) put(d->sampleSize);
  else if (selector == siContinuous) put(d->continuous);
  else if (selector == siLittleEndian) put(d->littleEndian);
  else if (selector == siCompressionType) put(d->compression);
  else if (selector == siInputGain) put(d->gain);
  else if (selector == siDeviceBufferInfo) put(static_cast<long>(d->rate / 10 * uint32_t(d->channels) * 2));  // 100 ms
  else return siUnknownInfoType;
  return noErr;
}

OSErr SPBSetDeviceInfo(long refNum, OSType selector, const void* info) {
  InputDevice* d = Find(refNum);
  if (!d) return siBadSoundInDevice;
  if (!info) return paramErr;
  std::lock_guard<std::mutex> lock(d->mu);
  // Each selector's value has its own width.
  const bool wide = selector == siSampleRate || selector == siCompressionType || selector == siInputGain;
  int16_t s = 0;
  uint32_t u = 0;
  if (wide) std::memcpy(&u, info, sizeof u);
  else std::memcpy(&s, info, sizeof s);
  if (selector == siSampleRate) {
    // Whole hertz are kept: 22050.5 becomes 22050. Less than 1 Hz is refused, as SPBRecord divides
    // by the rate.
    if ((u >> 16) == 0) return paramErr;
    d->rate = u >> 16;
  } else if (selector == siNumberChannels) {
    if (s != 1 && s != 2) return paramErr;
    d->channels = s;
  } else if (selector == siSampleSize) {
    if (s != 16) return paramErr;  // the device records 16-bit samples only
  } else if (selector == siContinuous) {
    d->continuous = s;
  } else if (selector == siLittleEndian) {
    if (s != 1) return paramErr;  // native order is little-endian here
  } else if (selector == siCompressionType) {
    if (u != kSoundNotCompressed) return siInvalidCompression;
  } else if (selector == siInputGain) {
    // Take() reads the gain on each call, so a running record changes too.
    d->gain = u;
  } else {
    return siUnknownInfoType;
  }
  return noErr;
}

OSErr SPBRecord(SPB* block, bool async) {
  if (!block) return paramErr;
  InputDevice* d = Find(block->inRefNum);
  if (!d) return siBadSoundInDevice;
  if (!block->bufferPtr) return siNoBufferSpecified;
  d->StopUnit();  // an earlier record's unit
  uint32_t want = block->count;
  {
    std::lock_guard<std::mutex> lock(d->mu);
    if (!d->done) return siDeviceBusyErr;
    // A count from the caller wins over the milliseconds. 500 ms at 48000 Hz in stereo are 24000
    // frames, or 96000 bytes.
    if (want == 0) want = static_cast<uint32_t>(uint64_t(block->milliseconds) * d->rate / 1000) * uint32_t(d->channels) * 2;
    // Never past the buffer the block names.
    if (block->bufferLength > 0) want = std::min(want, block->bufferLength);
    want &= ~1u;
    d->block = block;
    d->filled = 0;
    d->want = want;
    d->done = want == 0;
    // Until here count was the request; from now on it is the result.
    block->count = 0;
    block->error = noErr;
  }
  if (want == 0) {
    if (async && block->completionRoutine) block->completionRoutine(block);
    return noErr;
  }
  audio::UnitOptions options;
  options.format = {d->rate, uint32_t(d->channels)};
  auto unit = TheBackend().OpenInput(d->uid, options, [d](const float* in, size_t frames) { d->Take(in, frames); });
  // Take() stores samples as they come, with no change of rate or channels, so the unit must match
  // exactly.
  if (!unit || unit->format() != options.format || !unit->Start()) {
    std::lock_guard<std::mutex> lock(d->mu);
    // With done left false the next SPBRecord would find the device busy.
    d->done = true;
    d->block = nullptr;
    return siBadSoundInDevice;
  }
  {
    std::lock_guard<std::mutex> lock(d->mu);
    d->unit = std::move(unit);
  }
  if (async) return noErr;
  // A device that delivers nothing must not hold the caller for ever.
  const auto limit = std::chrono::milliseconds(5000 + 4000ull * want / (d->rate * uint32_t(d->channels) * 2));
  bool finished;
  {
    std::unique_lock<std::mutex> lock(d->mu);
    finished = d->changed.wait_for(lock, limit, [d] { return d->done; });
    if (!finished) {
      // Set under the lock, so that a late Take() cannot write into a block the caller has back.
      d->done = true;
      block->count = d->filled;
      block->error = siHardDriveTooSlow;
    }
    d->block = nullptr;
  }
  d->StopUnit();
  return finished ? noErr : siHardDriveTooSlow;
}

OSErr SPBStopRecording(long refNum) {
  InputDevice* d = Find(refNum);
  if (!d) return siBadSoundInDevice;
  SPB* stopped = nullptr;
  {
    std::lock_guard<std::mutex> lock(d->mu);
    if (!d->done && d->block) {
      d->done = true;
      d->block->count = d->filled;
      d->block->error = abortErr;
      stopped = d->block;
      d->changed.notify_all();
    }
    // Nothing running is no error: the call still returns noErr.
    d->block = nullptr;
  }
  d->StopUnit();
  if (stopped && stopped->completionRoutine) stopped->completionRoutine(stopped);
  return noErr;
}

// The backend is not owned. Null brings back the layer's own one; units already open stay where
// they were opened.
void SetSoundBackendForTesting(audio::Backend* backend) {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> lock(l.mu);
  l.testing = backend;
}

}  // namespace platform::sound
