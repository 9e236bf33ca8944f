// The source player's sound tap: an insert on the movie's sound path that
// passes each slice through an effect unit in bypass (so the local output
// keeps playing, at the user's volume), queues an interleaved stereo
// 16-bit copy at full level with the movie time, and hands the queue,
// oldest first, to its receiver on a deliver thread of its own. The
// deliverer looks every few milliseconds and takes a few entries at a
// time; the render thread wakes it only for a queue of 16, not per slice,
// and it comes back at once only while another batch waits.
// When 50 or more entries wait (those taken but not yet handed on count)
// it tells the picture renderer to drop a picture; past 500 queued the
// oldest entries are dropped.
//
// The insert owns the provider once registered (its finalize releases
// it); the deliver thread keeps it alive until it has ended. Creation,
// cancelling and release on the client's thread; the insert's callbacks
// on the movie's audio render thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "moviekit/avprovider/condition_lock.h"
#include "moviekit/player/qt_video_player_delegate.h"
#include "platform/audio/audio_buffers.h"
#include "platform/audio/effect_unit.h"
#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/media/movie.h"

class QVX_EXPORT QTAudioDataProvider : public platform::media::MovieAudioInsert,
                                       public std::enable_shared_from_this<QTAudioDataProvider> {
 public:
  static constexpr size_t kMaxAudioPackages = 50;
  static constexpr size_t kAudioQueueCap = 500;
  // A queue this long wakes the deliverer at once.
  static constexpr size_t kWakeDelivererAt = 16;
  // The most the deliverer takes from the queue at a time.
  static constexpr size_t kDeliverBatch = 16;

  // initWithStreamReceiver:Movie:movieView:. May throw
  // AVRegisterAudioRenderFailedException.
  static std::shared_ptr<QTAudioDataProvider> Create(AVStreamDataListener* receiver, platform::media::Movie* movie,
                                                     QTVideoPlayer* player);
  ~QTAudioDataProvider() override;

  void setReceiver(AVStreamDataListener* receiver);
  void setAudioContext(platform::media::MovieAudioContext* context) { myAudioContext = context; }
  void lock() { myRecursiveLock.lock(); }
  void unlock() { myRecursiveLock.unlock(); }
  int32_t currentPlayingTime() const;
  // Whether an insert holds the provider.
  bool ownedByInsert() const { return myInsertOwner != nullptr; }

  int32_t setAUFormatAndLayout();
  int32_t setAURenderCallback();
  int32_t registerCallbacks();
  int32_t unregisterCallbacks();

  uint32_t mergeMultiChanel_AudioBufferList_frameCount(uint32_t buffer_count, platform::audio::AudioBufferList* list,
                                                       uint32_t frames);
  int32_t audioUnitInputProc_timestamp_bus_numFrames_buffer(uint32_t bus, uint32_t frames,
                                                            platform::audio::AudioBufferList& io);
  int32_t insertProcessDataCallback_timestamp_numFrames_inData_outData(int64_t time_ms, uint32_t frames,
                                                                       const platform::audio::AudioBufferList& in,
                                                                       platform::audio::AudioBufferList& out);
  int32_t insertResetCallback_maxFrames_outLatency_outTailTime(double sample_rate, uint32_t max_frames,
                                                               double* latency, double* tail_time);

  // The insert's callbacks.
  int32_t process(uint32_t frames, int64_t time_ms, const platform::audio::AudioBufferList& in,
                  platform::audio::AudioBufferList& out) override {
    return insertProcessDataCallback_timestamp_numFrames_inData_outData(time_ms, frames, in, out);
  }
  int32_t reset(double sample_rate, uint32_t max_frames, double* latency, double* tail_time) override {
    return insertResetCallback_maxFrames_outLatency_outTailTime(sample_rate, max_frames, latency, tail_time);
  }
  void finalize() override;

  void cancelDeliverAudioThread();

  // For tests: the description handed with every buffer, the unit, the
  // queue length and the largest slice.
  const platform::audio::AudioStreamBasicDescription& inputASBD() const { return myInputASBD; }
  platform::audio::PassThroughEffectUnit& audioUnit() { return myAudioUnit; }
  size_t queuedCount();
  // The deliverer sleeps until the next entry wakes it.
  bool delivererIdle() const { return myDelivererIdle.load(); }
  uint32_t maxFrames() const { return myMaxFrames; }
  platform::media::MovieAudioContext* audioContext() const { return myAudioContext; }

 private:
  struct Entry {
    std::vector<uint8_t> data;
    uint32_t frames = 0;
    uint32_t time_stamp = 0;
  };

  QTAudioDataProvider(AVStreamDataListener* receiver, platform::media::Movie* movie);
  void threadEntryToDeliverAudios();
  void cleanUp();
  bool growScratch(uint32_t bytes);
  void reportDroppedRun();

  platform::media::Movie* myCurrentMovie;
  platform::audio::AudioChannelLayout myInputChannelLayout{};
  platform::audio::AudioChannelLayout myOutputChannelLayout{};
  platform::audio::AudioStreamBasicDescription myInputASBD{};
  platform::audio::AudioStreamBasicDescription myOutputASBD{};
  platform::media::MovieAudioContext* myAudioContext = nullptr;
  platform::audio::PassThroughEffectUnit myAudioUnit;
  double myLatency = 0;
  double myTailTime = 0;
  uint32_t myMaxFrames = 0;
  std::atomic<AVStreamDataListener*> myStreamReceiver;
  uint32_t myRealPCMBufferSize = 0;
  platform::audio::AudioBuffer myShortPCMBuffer{2, 0, nullptr};
  const platform::audio::AudioBufferList* myPullBuffer = nullptr;
  std::recursive_mutex myRecursiveLock;
  QTVideoPlayer* myPlayer = nullptr;
  std::deque<Entry> myAudioQueue;
  std::unique_ptr<moviekit::ConditionLock> myAudioDataReadyCondition;
  std::atomic<bool> myExitAudioDiliverThread{false};
  std::atomic<bool> myThreadExited{false};
  std::thread myDeliverThread;
  // The insert's hold on the provider.
  std::shared_ptr<QTAudioDataProvider> myInsertOwner;
  // Where the movie's volume is put back (the movie's own thread).
  platform::RunLoop* myClientLoop = nullptr;
  std::atomic<bool> myVolumeFixPending{false};
  uint64_t myDroppedRun = 0;
  // Taken by the deliverer and not yet handed to the receiver.
  std::atomic<size_t> myTakenWaiting{0};
  // The deliverer found the queue empty for several looks and sleeps until
  // woken: the next entry wakes it.
  std::atomic<bool> myDelivererIdle{false};
  // Delivered entries' buffers, kept for the next slices (queue lock): as
  // many as a queue that has not yet warned holds.
  static constexpr size_t kSpareBuffers = kMaxAudioPackages;
  std::vector<std::vector<uint8_t>> mySpareBuffers;
};
