#include "moviekit/avprovider/qt_audio_data_provider.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "moviekit/avprovider/av_stream_keys.h"
#include "moviekit/player/movie_statics.h"
#include "moviekit/player/qt_video_player.h"
#include "moviekit/util/tnd_log.h"
#include "platform/base/notification_center.h"

using platform::audio::AudioBufferList;
using platform::audio::UnitScope;

namespace {
constexpr int kContextWaits = 51;
constexpr auto kContextWait = std::chrono::milliseconds(200);
// How long the deliverer sleeps before it looks at the queue unwoken: well
// under a slice at the movie's usual rates.
constexpr auto kDeliverLook = std::chrono::milliseconds(5);
// Empty looks in a row before the deliverer sleeps until woken: longer than
// the gap between slices while sound plays.
constexpr int kIdleAfterLooks = 10;
}  // namespace

std::shared_ptr<QTAudioDataProvider> QTAudioDataProvider::Create(AVStreamDataListener* receiver,
                                                                 platform::media::Movie* movie,
                                                                 QTVideoPlayer* player) {
  std::shared_ptr<QTAudioDataProvider> self(new QTAudioDataProvider(receiver, movie));
  self->setAURenderCallback();
  // The movie's rate stands where an extraction session would give it.
  if (movie != nullptr)
    if (platform::media::MovieAudioContext* context = movie->audioContext())
      self->myInputASBD.mSampleRate = context->sampleRate();
  self->myClientLoop = &platform::RunLoop::Current();
  self->myPlayer = player;
  self->registerCallbacks();  // may throw; nothing is registered then
  self->myAudioUnit.SetBypass(true);
  self->myAudioDataReadyCondition = std::make_unique<moviekit::ConditionLock>(0);
  self->mySpareBuffers.reserve(kSpareBuffers);
  self->myDeliverThread = std::thread([keep = self] { keep->threadEntryToDeliverAudios(); });
  return self;
}

QTAudioDataProvider::QTAudioDataProvider(AVStreamDataListener* receiver, platform::media::Movie* movie)
    : myCurrentMovie(movie), myStreamReceiver(receiver) {}

QTAudioDataProvider::~QTAudioDataProvider() {
  if (myDeliverThread.joinable()) {
    // The last hold was the thread's own.
    if (myDeliverThread.get_id() == std::this_thread::get_id())
      myDeliverThread.detach();
    else
      cancelDeliverAudioThread();
  }
  cleanUp();
}

void QTAudioDataProvider::setReceiver(AVStreamDataListener* receiver) {
  std::lock_guard<std::recursive_mutex> guard(myRecursiveLock);
  myStreamReceiver.store(receiver);
}

int32_t QTAudioDataProvider::currentPlayingTime() const {
  if (myCurrentMovie == nullptr) return 0;
  const platform::media::TimeValue t = myCurrentMovie->currentTime();
  if (t.scale == 0) return 0;
  return int32_t(float(t.value) / float(t.scale) * 1000.0f);
}

int32_t QTAudioDataProvider::setAURenderCallback() {
  std::lock_guard<std::recursive_mutex> guard(myRecursiveLock);
  const int32_t err = myAudioUnit.SetInputCallback([this](uint32_t bus, uint32_t frames, AudioBufferList& io) {
    return audioUnitInputProc_timestamp_bus_numFrames_buffer(bus, frames, io);
  });
  if (err != 0)
    TNDNSError2(kMovieKitModule, "setAURenderCallback: Unable to set render callback on AU (err=%ld)", long(err));
  return err;
}

int32_t QTAudioDataProvider::setAUFormatAndLayout() {
  std::lock_guard<std::recursive_mutex> guard(myRecursiveLock);
  const double rate = myInputASBD.mSampleRate;
  myInputASBD = {};
  myInputASBD.mSampleRate = rate;
  myInputASBD.mFormatID = platform::audio::kAudioFormatLinearPCM;
  myInputASBD.mFormatFlags = platform::audio::kAudioFormatFlagIsSignedInteger | platform::audio::kAudioFormatFlagIsPacked;
  myInputASBD.mBytesPerPacket = 2;
  myInputASBD.mFramesPerPacket = 1;
  myInputASBD.mBytesPerFrame = 2;
  myInputASBD.mChannelsPerFrame = 2;
  myInputASBD.mBitsPerChannel = 16;
  myOutputASBD = myInputASBD;
  myOutputASBD.mChannelsPerFrame = 2;
  int32_t err = myAudioUnit.Uninitialize();
  if (err != 0) {
    TNDNSError2(kMovieKitModule, "setAUFormatAndLayout: Unable to uninitialize AU (err=%ld)", long(err));
    return err;
  }
  struct ScopeSet {
    UnitScope scope;
    const platform::audio::AudioStreamBasicDescription* format;
    const platform::audio::AudioChannelLayout* layout;
    const char* message;
  };
  const ScopeSet sets[] = {
      {UnitScope::kInput, &myInputASBD, &myInputChannelLayout,
       "setAUFormatAndLayout: Unable to set input layout (err=%ld)"},
      {UnitScope::kOutput, &myOutputASBD, &myOutputChannelLayout,
       "setAUFormatAndLayout: Unable to set output layout (err=%ld)"},
  };
  for (const ScopeSet& set : sets) {
    if (myAudioUnit.SetStreamFormat(set.scope, *set.format) == 0 && myAudioUnit.ChannelLayoutSize(set.scope) != 0) {
      err = myAudioUnit.SetChannelLayout(set.scope, *set.layout);
      if (err != 0) TNDNSError2(kMovieKitModule, set.message, long(err));
    }
  }
  err = myAudioUnit.Initialize();
  if (err != 0) TNDNSError2(kMovieKitModule, "setAUFormatAndLayout: Unable to initialize AU (err=%ld)", long(err));
  return err;
}

int32_t QTAudioDataProvider::registerCallbacks() {
  const bool has_audio = MovieStatics::hasAudio(myCurrentMovie);
  myInputChannelLayout = {};
  myOutputChannelLayout = {};
  myInputChannelLayout.mChannelLayoutTag = platform::audio::kChannelLayoutTagStereo;
  myOutputChannelLayout.mChannelLayoutTag = platform::audio::kChannelLayoutTagStereo;
  setAUFormatAndLayout();
  platform::media::MovieAudioContext* context = myCurrentMovie ? myCurrentMovie->audioContext() : nullptr;
  for (int i = 0; context == nullptr && has_audio && myCurrentMovie && i < kContextWaits; ++i) {
    platform::RunLoop::Current().RunFor(kContextWait);
    context = myCurrentMovie->audioContext();
  }
  if (context != nullptr) {
    myAudioContext = context;
    myInsertOwner = shared_from_this();
    return context->registerInsert(this);
  }
  if (!has_audio) return 0;
  throw AVRegisterAudioRenderFailedException("- (OSStatus) registerCallbacks, create audioContext failed.");
}

int32_t QTAudioDataProvider::unregisterCallbacks() {
  std::lock_guard<std::recursive_mutex> guard(myRecursiveLock);
  if (myAudioContext == nullptr) return 0;
  const int32_t err = myAudioContext->registerInsert(nullptr);
  myAudioContext = nullptr;
  return err;
}

void QTAudioDataProvider::finalize() {
  std::shared_ptr<QTAudioDataProvider> hold;
  lock();
  myAudioContext = nullptr;
  hold = std::move(myInsertOwner);
  unlock();
  // Released outside the lock, which goes with the provider.
}

bool QTAudioDataProvider::growScratch(uint32_t bytes) {
  if (myRealPCMBufferSize >= bytes && myShortPCMBuffer.mData != nullptr) return true;
  std::free(myShortPCMBuffer.mData);
  myShortPCMBuffer.mData = std::malloc(bytes);
  if (myShortPCMBuffer.mData == nullptr) {
    myRealPCMBufferSize = 0;
    TNDNSError2(kMovieKitModule, "No Memory leave, myShortPCMBuffer.mData = nil");
    return false;
  }
  myRealPCMBufferSize = bytes;
  return true;
}

uint32_t QTAudioDataProvider::mergeMultiChanel_AudioBufferList_frameCount(uint32_t buffer_count,
                                                                          AudioBufferList* list, uint32_t frames) {
  if (myPlayer == nullptr || myPlayer->qtView() == nullptr || list == nullptr || frames == 0) return 0;
  const float factor = float(myPlayer->volume()) / 100.0f;
  // Left and right in one buffer each, both of the size the sample type
  // implies; anything else is not read.
  const uint64_t float_bytes = uint64_t(frames) * 4;
  const uint64_t short_bytes = uint64_t(frames) * 2;
  const auto& l = list->mBuffers[0];
  const auto& r = list->mBuffers[1];
  const bool two = buffer_count == 2 && list->mNumberBuffers == 2 && l.mData != nullptr && r.mData != nullptr;
  const bool is_float = two && l.mDataByteSize == float_bytes && r.mDataByteSize == float_bytes;
  const bool is_short = two && l.mDataByteSize == short_bytes && r.mDataByteSize == short_bytes;
  if (!is_float && !is_short) {
    TNDNSInfo2(kMovieKitModule, "- (long) mergeMultiChanel:... error, no this type audio format");
    return 0;
  }
  const uint64_t byte_count = uint64_t(buffer_count) * frames * 2;
  if (byte_count > UINT32_MAX || !growScratch(uint32_t(byte_count))) return 0;
  auto* out = static_cast<int16_t*>(myShortPCMBuffer.mData);
  if (is_float) {
    auto* left = static_cast<float*>(l.mData);
    auto* right = static_cast<float*>(r.mData);
    for (size_t i = 0; i < frames; ++i) {
      // min and max in this order are the processor's own, so the loop
      // vectorises; a not-a-number sample becomes full scale, not an
      // undefined conversion.
      const float a = std::max(-1.0f, std::min(1.0f, left[i]));
      const float b = std::max(-1.0f, std::min(1.0f, right[i]));
      out[2 * i] = int16_t(a * 32767);
      out[2 * i + 1] = int16_t(b * 32767);
      left[i] = a * factor;
      right[i] = b * factor;
    }
  } else {
    auto* left = static_cast<int16_t*>(l.mData);
    auto* right = static_cast<int16_t*>(r.mData);
    for (size_t i = 0; i < frames; ++i) {
      out[2 * i] = left[i];
      out[2 * i + 1] = right[i];
      left[i] = int16_t(float(left[i]) * factor);
      right[i] = int16_t(float(right[i]) * factor);
    }
  }
  myShortPCMBuffer.mDataByteSize = uint32_t(byte_count);
  return uint32_t(byte_count);
}

int32_t QTAudioDataProvider::audioUnitInputProc_timestamp_bus_numFrames_buffer(uint32_t, uint32_t,
                                                                                AudioBufferList& io) {
  std::lock_guard<std::recursive_mutex> guard(myRecursiveLock);
  if (myPullBuffer == nullptr || myPullBuffer->mNumberBuffers != io.mNumberBuffers ||
      io.mNumberBuffers > platform::audio::kMaxListBuffers) {
    TNDNSError2(kMovieKitModule, "myAudioUnitInputProc: nil input bufferlist or incompatible output bufferlist");
    return 0;
  }
  for (uint32_t i = 0; i < io.mNumberBuffers; ++i) {
    io.mBuffers[i].mData = myPullBuffer->mBuffers[i].mData;
    io.mBuffers[i].mDataByteSize = myPullBuffer->mBuffers[i].mDataByteSize;
  }
  return 0;
}

int32_t QTAudioDataProvider::insertProcessDataCallback_timestamp_numFrames_inData_outData(
    int64_t time_ms, uint32_t frames, const AudioBufferList& in_const, AudioBufferList& out) {
  std::lock_guard<std::recursive_mutex> guard(myRecursiveLock);
  // The volume belongs to the movie's thread; put it back there.
  if (myCurrentMovie && myClientLoop && myCurrentMovie->volume() <= 0.00001f && !myVolumeFixPending.exchange(true)) {
    std::weak_ptr<QTAudioDataProvider> weak = weak_from_this();
    myClientLoop->PostTask([weak] {
      auto self = weak.lock();
      if (!self) return;
      self->myVolumeFixPending.store(false);
      if (self->myCurrentMovie && self->myCurrentMovie->volume() <= 0.00001f) {
        self->myCurrentMovie->setVolume(1.0f);
        TNDNSWarning2(kMovieKitModule,
                      "error when insertProcessDataCallback, current movie's volume is 0, set it to 1.0");
      }
    });
  }
  // The conversion scales the input in place for the local output.
  AudioBufferList& in = const_cast<AudioBufferList&>(in_const);
  if (myStreamReceiver.load() != nullptr && myAudioDataReadyCondition) {
    moviekit::ConditionLock& cond = *myAudioDataReadyCondition;
    // Converted before the queue is taken, so the deliverer never waits on
    // the conversion nor this thread on the deliverer.
    const uint32_t bytes = mergeMultiChanel_AudioBufferList_frameCount(in.mNumberBuffers, &in, frames);
    cond.lock();
    if (bytes != 0) {
      Entry entry;
      // Bounded: a stalled listener costs the oldest sound, not memory.
      if (myAudioQueue.size() >= kAudioQueueCap) {
        entry.data.swap(myAudioQueue.front().data);
        myAudioQueue.pop_front();
        ++myDroppedRun;
      } else if (!mySpareBuffers.empty()) {
        entry.data.swap(mySpareBuffers.back());
        mySpareBuffers.pop_back();
      }
      // Only a copy under the lock: a delivered entry's buffer, reused.
      const auto* src = static_cast<const uint8_t*>(myShortPCMBuffer.mData);
      entry.data.assign(src, src + bytes);
      entry.frames = frames;
      entry.time_stamp = uint32_t(int32_t(time_ms));
      myAudioQueue.push_back(std::move(entry));
    }
    const size_t queued = myAudioQueue.size() + myTakenWaiting.load();
    if (queued >= kMaxAudioPackages) {
      TNDNSWarning2(kMovieKitModule, "current audio packages is >= MAX_AUDIO_PACKAGES, send out notification to fbo, im so busy");
      platform::Notification n;
      n.name = kAVAuioDeliverThreadTooBusy;
      n.object = myCurrentMovie;
      platform::NotificationCenter::Default().Post(n);
    }
    // While entries come, the deliverer looks on its own every few
    // milliseconds; it is called early only for a queue that grows faster
    // than that, or by the first entry once it sleeps until woken. A shorter
    // queue leaves the call as it stands, so slices that come in a burst do
    // not have the deliverer back for each one.
    if (queued >= kWakeDelivererAt)
      cond.unlockWithCondition(1);
    else if (bytes != 0 && myDelivererIdle.load())
      cond.unlockWithConditionQuietly(1);
    else
      cond.unlockQuietly();
  }
  myPullBuffer = &in;
  const int32_t err = myAudioUnit.Render(0, frames, out);
  myPullBuffer = nullptr;
  if (err != 0) TNDNSInfo2(kMovieKitModule, "err = AudioUnitRender errno = %d", int(err));
  return err;
}

int32_t QTAudioDataProvider::insertResetCallback_maxFrames_outLatency_outTailTime(double sample_rate,
                                                                                  uint32_t max_frames,
                                                                                  double* latency,
                                                                                  double* tail_time) {
  std::lock_guard<std::recursive_mutex> guard(myRecursiveLock);
  int32_t err = 0;
  if (sample_rate == myInputASBD.mSampleRate && max_frames == myMaxFrames) {
    err = myAudioUnit.Reset();
    if (err != 0) {
      TNDNSError2(kMovieKitModule, "myInsertResetCallback(%p): Unable to reset AU (err=%ld)", static_cast<void*>(this),
                  long(err));
      return err;
    }
  } else {
    err = myAudioUnit.Uninitialize();
    if (err != 0) {
      TNDNSError2(kMovieKitModule, "myInsertResetCallback(%p): Unable to uninitialize AU (err=%ld)",
                  static_cast<void*>(this), long(err));
      return err;
    }
    if (sample_rate != myInputASBD.mSampleRate) {
      myInputASBD.mSampleRate = sample_rate;
      myOutputASBD.mSampleRate = sample_rate;
      if ((err = myAudioUnit.SetStreamFormat(UnitScope::kInput, myInputASBD)) != 0)
        TNDNSError2(kMovieKitModule, "myInsertResetCallback(%p): Unable to set input stream format on AU (err=%ld)",
                    static_cast<void*>(this), long(err));
      if ((err = myAudioUnit.SetStreamFormat(UnitScope::kOutput, myOutputASBD)) != 0)
        TNDNSError2(kMovieKitModule, "myInsertResetCallback(%p): Unable to set output stream format on AU (err=%ld)",
                    static_cast<void*>(this), long(err));
    }
    if (max_frames != myMaxFrames) {
      myMaxFrames = std::max<uint32_t>(max_frames, 512);
      if ((err = myAudioUnit.SetMaximumFramesPerSlice(myMaxFrames)) != 0)
        TNDNSError2(kMovieKitModule,
                    "myInsertResetCallback(%p): Unable to set max render frames on AU (err=%ld), inMaxFrames=%ld",
                    static_cast<void*>(this), long(err), long(max_frames));
    }
    err = myAudioUnit.Initialize();
    if (err != 0) {
      TNDNSError2(kMovieKitModule, "myInsertResetCallback(%p): Unable to initialize AU", static_cast<void*>(this));
      return err;
    }
  }
  myLatency = 0;
  myLatency = myAudioUnit.Latency();
  myTailTime = 0;
  myTailTime = myAudioUnit.TailTime();
  if (latency) *latency = myLatency;
  if (tail_time) *tail_time = myTailTime;
  return 0;
}

void QTAudioDataProvider::threadEntryToDeliverAudios() {
  moviekit::ConditionLock& cond = *myAudioDataReadyCondition;
  // Taken a few at a time, so the render thread seldom finds the queue's
  // lock held.
  std::vector<Entry> batch;
  batch.reserve(kDeliverBatch);
  int emptyLooks = 0;
  while (!myExitAudioDiliverThread.load()) {
    if (emptyLooks >= kIdleAfterLooks) {
      // Nothing came for a while: sleep until an entry calls us, so a
      // provider without sound costs no wakes. Marked idle under the lock,
      // so the insert sees the mark together with the queue it left.
      cond.lock();
      const bool idle = myAudioQueue.empty() && !myExitAudioDiliverThread.load();
      if (idle) {
        myDelivererIdle.store(true);
        cond.unlockWithCondition(0);
        cond.lockWhenCondition(1);
        myDelivererIdle.store(false);
      }
    } else if (!cond.lockWhenCondition(1, kDeliverLook)) {
      // The look's time: whatever waits is taken, called for or not.
      cond.lock();
    }
    // The last entries' buffers go back for the insert's next slices.
    for (Entry& done : batch) {
      if (done.data.capacity() == 0 || mySpareBuffers.size() >= kSpareBuffers) continue;
      done.data.clear();
      mySpareBuffers.push_back(std::move(done.data));
    }
    batch.clear();
    if (myExitAudioDiliverThread.load()) {
      cond.unlockWithCondition(0);
      break;
    }
    while (!myAudioQueue.empty() && batch.size() < kDeliverBatch) {
      batch.push_back(std::move(myAudioQueue.front()));
      myAudioQueue.pop_front();
    }
    emptyLooks = batch.empty() ? emptyLooks + 1 : 0;
    myTakenWaiting.store(batch.size());
    reportDroppedRun();
    // Back at once only for more than another batch; fewer wait for the
    // next look or call.
    cond.unlockWithCondition(myAudioQueue.size() >= kWakeDelivererAt ? 1 : 0);
    for (Entry& entry : batch) {
      if (myExitAudioDiliverThread.load()) break;
      // Still waiting until its receiver has it.
      myTakenWaiting.fetch_sub(1);
      AudioBufferList list;
      list.mNumberBuffers = 1;
      list.mBuffers[0] = platform::audio::AudioBuffer{2, uint32_t(entry.data.size()), entry.data.data()};
      if (AVStreamDataListener* receiver = myStreamReceiver.load())
        receiver->newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(this, &list, entry.frames,
                                                                                   &myInputASBD, entry.time_stamp);
    }
  }
  TNDNSInfo2(kMovieKitModule, "- (void) threadEntryToDeliverAudios exit, self = %p", static_cast<void*>(this));
  myThreadExited.store(true);
}

// With the queue's lock held: one warning for a run of drops, once the
// queue moves again.
void QTAudioDataProvider::reportDroppedRun() {
  if (myDroppedRun == 0) return;
  TNDNSWarning2(kMovieKitModule, "audio queue is full, dropped the %llu oldest packages",
                static_cast<unsigned long long>(myDroppedRun));
  myDroppedRun = 0;
}

void QTAudioDataProvider::cancelDeliverAudioThread() {
  myExitAudioDiliverThread.store(true);
  if (myAudioDataReadyCondition && !myAudioDataReadyCondition->dropped()) {
    myAudioDataReadyCondition->lock();
    myAudioDataReadyCondition->unlockWithCondition(1);
    if (myDeliverThread.joinable() && myDeliverThread.get_id() != std::this_thread::get_id()) myDeliverThread.join();
    myAudioDataReadyCondition->drop();
  }
  TNDNSInfo2(kMovieKitModule, "- (void) cancelDeliverAudioThread exit, self = %p", static_cast<void*>(this));
}

size_t QTAudioDataProvider::queuedCount() {
  if (!myAudioDataReadyCondition) return 0;
  myAudioDataReadyCondition->lock();
  const size_t n = myAudioQueue.size();
  myAudioDataReadyCondition->unlock();
  return n;
}

void QTAudioDataProvider::cleanUp() {
  std::lock_guard<std::recursive_mutex> guard(myRecursiveLock);
  myAudioUnit.Uninitialize();
  std::free(myShortPCMBuffer.mData);
  myShortPCMBuffer.mData = nullptr;
  myRealPCMBufferSize = 0;
  myAudioQueue.clear();
  unregisterCallbacks();
}
