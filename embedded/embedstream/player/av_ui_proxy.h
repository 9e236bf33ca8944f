// The stream player's proxy: the movie player's delegate and the tap
// session's listener. It turns the framework's callbacks into OnNotify
// codes for the stream object, answers the framework's property questions
// from the player's dictionary (a listener) or from the player (a source),
// and watches the host's volume, mute, fit-mode and render-size
// notifications and the other stream objects' pause and hide requests.
//
// Pictures and sound arrive on the framework's deliver threads. There the
// proxy touches only its format blocks, the paused copy and its counters,
// and asks the object to send the sample (code 7); the format deliveries
// (codes 5 and 6) and the paused-picture re-delivery are tasks on the main
// run loop. Before the first sample of a kind the deliver thread waits, at
// most 10 ms, for the main thread to deliver the format, so the format
// comes first whenever the main loop is free; a picture whose format is
// still waiting for the main loop after that is not sent (the next one
// is). Everything else runs on the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "embedded/embedstream/common/svs_notify_sink.h"
#include "embedded/embedstream/common/svs_records.h"
#include "moviekit/av_timer_proxy.h"
#include "moviekit/player/qt_video_player_delegate.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"

class CAVPlayer;

// Notification names and keys the proxy posts and observes.
extern const char* const kMSPauseEmbedPlayer;
extern const char* const kMSHideOtherEmbedCtrlbar;
extern const char* const kPDGetFitStatusNotification;
extern const char* const kPDQueryBNLStatusNotification;
extern const char* const kBNLStatusNotification;
extern const char* const kBNLStatusNoticationValueKey;

class AVUIProxy : public QTVideoPlayerDelegate, public TimerProxyListener {
 public:
  static constexpr size_t kPausedBufferBytes = 2400000;

  // initWithPlayer:chanelType:.
  AVUIProxy(ISVSPlayerNotifySink* sink, int32_t channel_type);
  ~AVUIProxy() override;
  AVUIProxy(const AVUIProxy&) = delete;
  AVUIProxy& operator=(const AVUIProxy&) = delete;

  // Null also cleans up.
  void setSink(ISVSPlayerNotifySink* sink);
  void cleanUp();
  void queryFullscreen();
  void queryBNLStatus();
  void resetFormatSendStatus();
  void active();
  void deactive() override;
  int32_t getStatus();

  // The movie player's delegate.
  void renderMovie(bool ok) override;
  void volumeChange_volume(QTVideoPlayer* player, int32_t volume) override;
  void onPlay(QTVideoPlayer* player) override;
  void onPause(QTVideoPlayer* player) override;
  void onStop(QTVideoPlayer* player) override;
  void onSkip(QTVideoPlayer* player) override;
  void toggleFullscreen(QTVideoPlayer* player) override;
  void prepareDeliverLastestImageAgain() override;
  bool allowEnterFIT() override;
  bool allow2Play() override;
  void hideOtherEmbedCtrlbarWindow() override;
  void pauseEmbedPlayer() override;
  bool isEmbed() override;
  bool isPresenter() override;
  bool isPlaying() override;
  bool pausedByUser() override;
  float currentTime() override;
  float duration() override;
  int32_t volume() override;
  double fps() override;
  int32_t mediaType() override;
  platform::gfx::Size mediaSize() override;

  // The tap.
  void newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width, int32_t height,
                                                       int64_t timestamp) override;
  void newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(
      void* sender, const platform::audio::AudioBufferList* list, uint32_t frames,
      const platform::audio::AudioStreamBasicDescription* asbd, uint32_t timestamp) override;

  void onTimer() override;
  void deliverAudioFormatOnMainThread();
  void deliverVideoFormatOnMainThread();
  void _deliverLatestImage();

  // What the proxy holds, for the player and for tests.
  int32_t formatNotifyStatus() const { return myFormatNotifyStatus.load(); }
  uint32_t previousVideoTimestamp() const { return myPreviousVideoTimestamp.load(); }
  float estimatedFPS() const { return myFPS.load(); }
  uint32_t totalVideoSended() const { return myTotalVideoSended.load(); }
  tagMSVIDEOFORMATEX videoFormat() const;
  bool timerRunning() const { return myTimer != nullptr; }

 private:
  CAVPlayer* Player();
  ISVSPlayerNotifySink* Sink() const { return myAvApp.load(); }
  // The main thread's view of the playing state, for the deliver threads.
  bool PlayingNow();
  // True when the delivery has run (on the main thread, or there within
  // the wait).
  bool ScheduleFormat(bool video);
  void ScheduleLatestImage(double delay);
  void DumpImage(const uint8_t* data, int32_t width, int32_t height, uint32_t timestamp, bool paused);
  void CountPicture();
  void Observe();

  // Shared with tasks posted to the main loop: they run only while the
  // proxy lives, and the deliver threads wait on it for their format.
  struct Anchor {
    AVUIProxy* proxy = nullptr;  // main thread only
    std::mutex mutex;
    std::condition_variable delivered;
    uint64_t audio_runs = 0;
    uint64_t video_runs = 0;
  };

  std::atomic<ISVSPlayerNotifySink*> myAvApp;
  int32_t myChanelType;
  std::atomic<int32_t> myFormatNotifyStatus{0};
  std::atomic<uint32_t> myPreviousVideoTimestamp{0xFFFFFFFF};
  int32_t myVolumeBeforeMute = 0;
  mutable std::mutex myFormatLock;
  tMSAUDIOFORMATEX myAudioFormat{};
  tagMSVIDEOFORMATEX myVideoFormat{};
  std::unique_ptr<AVTimerProxy> myTimer;
  std::mutex myPausedLock;
  std::unique_ptr<tagMSDataStructure> myVideoPausedVideo;
  std::vector<uint8_t> myPausedBuffer;
  std::atomic<float> myFPS{0};
  std::atomic<uint32_t> myTotalVideoSended{0};
  std::shared_ptr<Anchor> anchor_;
  // Snapshots the main thread keeps for the deliver threads.
  std::atomic<bool> playing_seen_{false};
  std::atomic<bool> player_seen_{false};
  std::atomic<double> fps_seen_{0};
  platform::ScopedTimer latest_image_later_;
  platform::ScopedTimer query_fullscreen_later_, query_bnl_later_, fit_post_later_;
  std::vector<platform::ScopedObserver> observers_;
};
