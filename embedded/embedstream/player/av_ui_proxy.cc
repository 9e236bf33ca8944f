/*
 * Carries the movie player's callbacks, the tapped pictures and sound, and host notifications to
 * the stream object's sink as OnNotify calls. The player is looked up through the sink at the time
 * of use, so once the sink is null the callbacks do nothing and the questions get default answers.
 * State changes and the timer refresh atomic snapshots on the main thread, which the picture path
 * reads on deliver threads. A picture passes the format step first, then either goes straight to
 * the sink or, while paused, is copied and sent later by a timer. Two separate mutexes guard the
 * format blocks and the paused copy.
 */
#include "embedded/embedstream/player/av_ui_proxy.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "embedded/embedstream/common/svs_trace.h"
#include "embedded/embedstream/player/av_player.h"
#include "embedded/embedstream/player/dump_images.h"
#include "moviekit/player/qt_video_player.h"

const char* const kMSPauseEmbedPlayer = "MSPauseEmbedPlayer";
const char* const kMSHideOtherEmbedCtrlbar = "MSHideOtherEmbedCtrlbar";
const char* const kPDGetFitStatusNotification = "PDGetFitStatusNotification";
const char* const kPDQueryBNLStatusNotification = "PDQueryBNLStatusNotification";
const char* const kBNLStatusNotification = "BNLStatusNotification";
const char* const kBNLStatusNoticationValueKey = "Status";

namespace {

using embedstream::OnMainThread;

// Means "no picture sent yet". Since 0 can be a real timestamp, a first picture at 0 must not look
// like a repeat of the previous one.
constexpr uint32_t kNoTimestamp = 0xFFFFFFFF;
// Bits of myFormatNotifyStatus, set once the sink has accepted that format; with both accepted the
// value is 3.
constexpr int32_t kAudioBit = 1;
constexpr int32_t kVideoBit = 2;
constexpr auto kFormatWait = std::chrono::milliseconds(10);

// The timer goes on the calling thread's run loop, so a deliver thread must first move to the main
// loop, as ScheduleLatestImage does. The caller has to keep the returned timer to be able to
// cancel it.
platform::ScopedTimer Later(double seconds, std::function<void()> fn) {
  return platform::ScopedTimer(platform::RunLoop::Current(),
                               std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)),
                               platform::Duration(0), std::move(fn), platform::RunLoopMode::kCommon);
}

// The object names the sender: a proxy that observes the same notification compares it with itself
// and skips its own post.
void Post(const char* name, const void* object = nullptr) {
  platform::Notification n;
  n.name = name;
  n.object = object;
  platform::NotificationCenter::Default().Post(n);
}

}  // namespace

AVUIProxy::AVUIProxy(ISVSPlayerNotifySink* sink, int32_t channel_type)
    : myAvApp(sink), myChanelType(channel_type), anchor_(std::make_shared<Anchor>()) {
  // Must be set before anything can be posted to the main loop, because posted tasks reach the
  // proxy only through the anchor.
  anchor_->proxy = this;
  Observe();
  myTimer = std::make_unique<AVTimerProxy>(0.1, this);
  // The extra modes keep the tick going while a modal panel is open or the user is dragging or
  // tracking a control.
  myTimer->addTimerToLoop(platform::RunLoopMode::kModalPanel);
  myTimer->addTimerToLoop(platform::RunLoopMode::kEventTracking);
  myVideoPausedVideo = std::make_unique<tagMSDataStructure>();
  myVideoPausedVideo->dwTimestamp = kNoTimestamp;
  // Allocated once at full size and never resized while in use, because the paused record's pData
  // points into it.
  myPausedBuffer.assign(kPausedBufferBytes, 0);
  myVideoPausedVideo->pData = myPausedBuffer.data();
  // The queries run from the run loop, not inside the constructor. The observers are already
  // registered by then, so a reply can be received.
  if (myChanelType == MM_MEDIASTREAMING_SOURCE) query_fullscreen_later_ = Later(0, [this] { queryFullscreen(); });
  query_bnl_later_ = Later(0, [this] { queryBNLStatus(); });
  embedstream::ReadDumpImagesSetting();
}

// Runs on the main thread, like the tasks that read anchor_->proxy. A task still queued keeps the
// anchor alive through its shared_ptr, finds a null proxy and does nothing with it.
AVUIProxy::~AVUIProxy() {
  cleanUp();
  anchor_->proxy = nullptr;
}

// The handlers capture this, so observers_ must be cleared before the proxy goes away; cleanUp
// does that.
void AVUIProxy::Observe() {
  auto& center = platform::NotificationCenter::Default();
  auto add = [&](const char* name, std::function<void(const platform::Notification&)> fn) {
    observers_.emplace_back(center, name, std::move(fn));
  };
  add("PDDidEnterFitNotification", [this](const platform::Notification&) {
    if (CAVPlayer* p = Player()) p->setFullscreen(true);
  });
  add("PDDidLeaveFitNotification", [this](const platform::Notification&) {
    if (CAVPlayer* p = Player()) p->setFullscreen(false);
  });
  add("PDWillChangeFitModeNotification", [this](const platform::Notification&) {
    CAVPlayer* p = Player();
    if (p && p->videoPlayer()) p->videoPlayer()->willChangeFitMode();
  });
  add("TNDQVXSetVloumeNotification", [this](const platform::Notification& n) {
    // The host's 0 to 1 scale becomes 0 to 255, truncated: 0.5 gives 127. A missing value counts
    // as 0, and values outside the range are clamped.
    const double v = std::clamp(n.Get<double>("TNDQVXSetVloumeNotificationValueKey", 0.0), 0.0, 1.0);
    volumeChange_volume(nullptr, int32_t(v * 255));
  });
  add("TNDQVXSetMutedNotification", [this](const platform::Notification& n) {
    auto it = n.values.find("TNDQVXSetMutedNotificationValueKey");
    bool muted = false;
    // The flag may arrive as a boolean, an integer or a floating-point number. A missing key or
    // another type leaves it false, which takes the unmute path.
    if (it != n.values.end()) {
      if (const bool* b = std::get_if<bool>(&it->second)) muted = *b;
      if (const int64_t* i = std::get_if<int64_t>(&it->second)) muted = *i != 0;
      if (const double* d = std::get_if<double>(&it->second)) muted = *d != 0;
    }
    if (muted) {
      myVolumeBeforeMute = volume();
      volumeChange_volume(nullptr, 0);
    } else {
      volumeChange_volume(nullptr, myVolumeBeforeMute);
    }
  });
  add("MSVideoRenderSizeChanged", [this](const platform::Notification& n) {
    // The sink receives the notification's own map, valid only during the call. It is const here,
    // so the sink must treat it as read-only.
    if (ISVSPlayerNotifySink* s = Sink())
      s->OnNotify(kSVSNotifyRenderSize, const_cast<std::map<std::string, platform::NotificationValue>*>(&n.values));
  });
  add(kMSPauseEmbedPlayer, [this](const platform::Notification& n) {
    if (n.object == this) return;
    // Acts only on a source whose status is 4, the value isPlaying tests for; a listener ignores
    // the request.
    CAVPlayer* p = Player();
    if (myChanelType == MM_MEDIASTREAMING_SOURCE && p && p->videoPlayer() && p->GetStatus() == 4)
      p->videoPlayer()->onStart(this);
  });
  add(kMSHideOtherEmbedCtrlbar, [this](const platform::Notification& n) {
    if (n.object == this) return;
    CAVPlayer* p = Player();
    if (p && p->videoPlayer()) p->videoPlayer()->showEmbedControlbar(false);
  });
  add(kBNLStatusNotification, [this](const platform::Notification& n) {
    // A notice without a usable key returns early and leaves the player's current permission as it
    // was.
    if (n.values.empty()) {
      SVS_WARN("Invalid notication, noticiation is null or userinfo is null");
      return;
    }
    auto it = n.values.find(kBNLStatusNoticationValueKey);
    if (it == n.values.end()) {
      SVS_WARN("Invalid notication, noticiation is not null but allow is null");
      return;
    }
    bool status = false;
    if (const bool* b = std::get_if<bool>(&it->second)) status = *b;
    if (const int64_t* i = std::get_if<int64_t>(&it->second)) status = *i != 0;
    if (const double* d = std::get_if<double>(&it->second)) status = *d != 0;
    // The sense is inverted: a true status forbids entering fit mode, and allowEnterFIT then
    // answers false.
    if (CAVPlayer* p = Player()) p->setAllowEnterFit(!status);
  });
}

// The null is stored before the clean-up, so callbacks that start from then on stop at their sink
// test. A later non-null sink does not undo the clean-up: the timer, observers and paused buffer
// are set up only in the constructor.
void AVUIProxy::setSink(ISVSPlayerNotifySink* sink) {
  myAvApp.store(sink);
  if (!sink) cleanUp();
}

// May run twice, first from setSink(nullptr) and again from the destructor, so each step must
// accept state that is already empty.
void AVUIProxy::cleanUp() {
  if (myTimer) myTimer->cleanUp();
  myTimer.reset();
  observers_.clear();
  latest_image_later_.Cancel();
  query_fullscreen_later_.Cancel();
  query_bnl_later_.Cancel();
  fit_post_later_.Cancel();
  // Deliver threads copy pictures into this buffer, so it may be freed only under the lock. They
  // test the record for null after taking the same lock.
  std::lock_guard<std::mutex> lock(myPausedLock);
  myVideoPausedVideo.reset();
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<uint8_t>().swap(myPausedBuffer);
}

// The sink writes its player through the pointer. If it writes nothing the result stays null, so
// callers must test it. The answer is not cached, so no stale player pointer is kept here.
CAVPlayer* AVUIProxy::Player() {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return nullptr;
  CAVPlayer* p = nullptr;
  s->OnNotify(kSVSNotifyPlayer, &p);
  return p;
}

void AVUIProxy::queryFullscreen() {
  if (Sink()) Post(kPDGetFitStatusNotification);
}

void AVUIProxy::queryBNLStatus() {
  if (Sink()) Post(kPDQueryBNLStatusNotification);
}

// Clears both bits, so the next picture, and the next sound that brings a description, deliver
// their formats again before being sent.
void AVUIProxy::resetFormatSendStatus() { myFormatNotifyStatus.store(0); }

void AVUIProxy::active() {
  if (CAVPlayer* p = Player()) p->setPropertyWithKey(kAVMovieActiveProperty, true);
}

void AVUIProxy::deactive() {
  if (CAVPlayer* p = Player()) p->setPropertyWithKey(kAVMovieActiveProperty, false);
}

int32_t AVUIProxy::getStatus() {
  CAVPlayer* p = Player();
  return p ? int32_t(AVPropertyInt(p->propertyWithKey(kAVMovieStatusProperty))) : 0;
}

// Reports 1 when the open failed, -1 when it succeeded but the player says its media content is 0,
// and 0 otherwise, including when there is no player.
void AVUIProxy::renderMovie(bool ok) {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return;
  intptr_t result = 1;
  if (ok) {
    CAVPlayer* p = Player();
    result = p && p->mediaContent() == 0 ? -1 : 0;
  }
  // The number itself travels in the pointer argument; the sink must not dereference it.
  s->OnNotify(kSVSNotifyRenderResult, reinterpret_cast<void*>(result));
  queryFullscreen();
}

void AVUIProxy::volumeChange_volume(QTVideoPlayer*, int32_t volume) {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return;
  CAVPlayer* p = Player();
  // Stored before the notification, which carries no value, so a sink that asks a listener's proxy
  // for the volume during the call reads the new one.
  if (myChanelType == MM_MEDIASTREAMING_LISTENER && p) p->setPropertyWithKey(kAVMediaVolumeProperty, int64_t(volume));
  s->OnNotify(kSVSNotifyVolume);
}

namespace {
// The sink is told first and the listener's status is written afterwards, so during the call the
// dictionary still holds the old status. Of the values passed in, 4 is what isPlaying looks for
// and 2 is what pausedByUser looks for.
void PlayState(ISVSPlayerNotifySink* s, CAVPlayer* p, int32_t channel, int64_t status) {
  s->OnNotify(kSVSNotifyPlayState);
  if (channel == MM_MEDIASTREAMING_LISTENER && p) p->setPropertyWithKey(kAVMovieStatusProperty, status);
}
}  // namespace

void AVUIProxy::onPlay(QTVideoPlayer*) {
  if (ISVSPlayerNotifySink* s = Sink()) PlayState(s, Player(), myChanelType, 4);
  // Refreshes the snapshots at once, so deliver threads need not wait for the next tick to learn
  // of the change.
  PlayingNow();
}
void AVUIProxy::onPause(QTVideoPlayer*) {
  if (ISVSPlayerNotifySink* s = Sink()) PlayState(s, Player(), myChanelType, 3);
  PlayingNow();
}
void AVUIProxy::onStop(QTVideoPlayer*) {
  if (ISVSPlayerNotifySink* s = Sink()) PlayState(s, Player(), myChanelType, 2);
  PlayingNow();
}

void AVUIProxy::onSkip(QTVideoPlayer*) {
  if (ISVSPlayerNotifySink* s = Sink()) s->OnNotify(kSVSNotifySeek);
}

void AVUIProxy::toggleFullscreen(QTVideoPlayer*) {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return;
  s->OnNotify(kSVSNotifyFullscreen);
  if (!Player()) return;
  // Posted from a later turn of the loop. The player is looked up again there, as it may have
  // gone, and its fullscreen state is read at that moment to choose between leaving and entering.
  fit_post_later_ = Later(0, [this] {
    CAVPlayer* p = Player();
    if (p) Post(p->IsFullscreen() ? "PDLeaveFitNotification" : "PDEnterFitNotification");
  });
}

// Forgets the last timestamp, so the same picture gets past the repeat test while playing. It also
// keeps the next picture from being used for a frame-rate estimate.
void AVUIProxy::prepareDeliverLastestImageAgain() { myPreviousVideoTimestamp.store(kNoTimestamp); }

bool AVUIProxy::allowEnterFIT() {
  CAVPlayer* p = Player();
  return p && p->isAllowEnterFit();
}

bool AVUIProxy::allow2Play() {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return false;
  // Starts at 0, so a sink that leaves the question unanswered counts as a refusal.
  int32_t allowed = 0;
  s->OnNotify(kSVSNotifyAllowPlay, &allowed);
  return allowed != 0;
}

void AVUIProxy::hideOtherEmbedCtrlbarWindow() {
  if (Sink()) Post(kMSHideOtherEmbedCtrlbar, this);
}

void AVUIProxy::pauseEmbedPlayer() {
  if (Sink()) Post(kMSPauseEmbedPlayer, this);
}

bool AVUIProxy::isEmbed() {
  CAVPlayer* p = Player();
  return p && AVPropertyTrue(p->propertyWithKey(kAVMovieEmbedMode));
}

bool AVUIProxy::isPresenter() {
  CAVPlayer* p = Player();
  return p && p->isPresenter();
}

bool AVUIProxy::isPlaying() {
  CAVPlayer* p = Player();
  if (!p) return false;
  if (myChanelType == MM_MEDIASTREAMING_LISTENER) return AVPropertyInt(p->propertyWithKey(kAVMovieStatusProperty)) == 4;
  return p->GetStatus() == 4;
}

bool AVUIProxy::pausedByUser() {
  CAVPlayer* p = Player();
  if (!p) return false;
  if (myChanelType == MM_MEDIASTREAMING_LISTENER) return AVPropertyInt(p->propertyWithKey(kAVMovieStatusProperty)) == 2;
  return p->GetStatus() == 2;
}

float AVUIProxy::currentTime() {
  CAVPlayer* p = Player();
  if (!p) return 0;
  if (myChanelType == MM_MEDIASTREAMING_LISTENER) return float(AVPropertyFloat(p->propertyWithKey(kAVMovieCurTimeProperty)));
  return p->GetCurrentPos();
}

float AVUIProxy::duration() {
  CAVPlayer* p = Player();
  if (!p) return 0;
  if (myChanelType == MM_MEDIASTREAMING_LISTENER)
    return float(AVPropertyFloat(p->propertyWithKey(kAVMovieDurationProperty)));
  return p->GetDuration();
}

double AVUIProxy::fps() {
  CAVPlayer* p = Player();
  if (!p) return 0;
  if (myChanelType == MM_MEDIASTREAMING_LISTENER) return AVPropertyFloat(p->propertyWithKey(kAVMovieFPSProperty));
  return p->fps();
}

// Only a listener keeps its volume in the dictionary; a source gets 0 here, as it does from
// mediaType.
int32_t AVUIProxy::volume() {
  CAVPlayer* p = Player();
  if (!p || myChanelType != MM_MEDIASTREAMING_LISTENER) return 0;
  return int32_t(AVPropertyInt(p->propertyWithKey(kAVMediaVolumeProperty)));
}

int32_t AVUIProxy::mediaType() {
  CAVPlayer* p = Player();
  if (!p || myChanelType != MM_MEDIASTREAMING_LISTENER) return 0;
  return int32_t(AVPropertyInt(p->propertyWithKey(kAVMediaMediaTypeProperty)));
}

// Both dimensions must be known. A listener missing either one, and any source, gets 480 by 360.
platform::gfx::Size AVUIProxy::mediaSize() {
  CAVPlayer* p = Player();
  if (p && myChanelType == MM_MEDIASTREAMING_LISTENER) {
    const AVPropertyValue* w = p->propertyWithKey(kAVMediaSizeWidthProperty);
    const AVPropertyValue* h = p->propertyWithKey(kAVMovieSizeHeightProperty);
    if (w && h) return {double(AVPropertyInt(w)), double(AVPropertyInt(h))};
  }
  return {480, 360};
}

// Off the main thread this only returns the last snapshot, because the player may not be asked
// there. On the main thread it asks the player and stores the playing state, the presence of a
// movie player and the frame rate.
bool AVUIProxy::PlayingNow() {
  if (!OnMainThread()) return playing_seen_.load();
  CAVPlayer* p = Player();
  const bool playing = isPlaying();
  playing_seen_.store(playing);
  player_seen_.store(p && p->videoPlayer());
  fps_seen_.store(fps());
  return playing;
}

tagMSVIDEOFORMATEX AVUIProxy::videoFormat() const {
  std::lock_guard<std::mutex> lock(myFormatLock);
  return myVideoFormat;
}

// Main thread only. The format is copied under the lock and sent after releasing it, so a deliver
// thread is not held up by the sink. The bit is set only when the sink answers 0; after any other
// answer the next sound with a description tries again.
void AVUIProxy::deliverAudioFormatOnMainThread() {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return;
  if (myFormatNotifyStatus.load() & kAudioBit) {
    SVS_WARN("deliverAudioFormatOnMainThread already send out audio format");
    return;
  }
  tMSAUDIOFORMATEX format;
  {
    std::lock_guard<std::mutex> lock(myFormatLock);
    format = myAudioFormat;
  }
  if (s->OnNotify(kSVSNotifyAudioFormat, &format) == 0) myFormatNotifyStatus.fetch_or(kAudioBit);
}

void AVUIProxy::deliverVideoFormatOnMainThread() {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return;
  if (myFormatNotifyStatus.load() & kVideoBit) {
    SVS_WARN("deliverVideoFormatOnMainThread already send out video format");
    return;
  }
  // videoFormat takes myFormatLock itself, and the mutex is not recursive, so the lock must not be
  // held here.
  tagMSVIDEOFORMATEX format = videoFormat();
  if (s->OnNotify(kSVSNotifyVideoFormat, &format) == 0) myFormatNotifyStatus.fetch_or(kVideoBit);
}

// A true result says the delivery ran, not that the sink accepted the format: the sample then
// still goes out, and the next one tries the format again.
bool AVUIProxy::ScheduleFormat(bool video) {
  if (OnMainThread()) {
    video ? deliverVideoFormatOnMainThread() : deliverAudioFormatOnMainThread();
    return true;
  }
  std::shared_ptr<Anchor> anchor = anchor_;
  uint64_t before;
  {
    std::lock_guard<std::mutex> lock(anchor->mutex);
    // Read before the task is posted. If the task finishes before the wait starts, the count
    // already differs and the wait ends at once instead of missing the signal.
    before = video ? anchor->video_runs : anchor->audio_runs;
  }
  platform::RunLoop::Main().PostTask([anchor, video] {
    // The delivery runs without the anchor's mutex. The count goes up even when the proxy is gone,
    // so a waiting thread wakes in either case.
    if (AVUIProxy* p = anchor->proxy) video ? p->deliverVideoFormatOnMainThread() : p->deliverAudioFormatOnMainThread();
    std::lock_guard<std::mutex> lock(anchor->mutex);
    ++(video ? anchor->video_runs : anchor->audio_runs);
    anchor->delivered.notify_all();
  });
  std::unique_lock<std::mutex> lock(anchor->mutex);
  // A delivery left over from an earlier picture or sound of the same kind also ends the wait,
  // which is fine because the format has been handed over by then.
  return anchor->delivered.wait_for(lock, kFormatWait,
                                    [&] { return (video ? anchor->video_runs : anchor->audio_runs) != before; });
}

void AVUIProxy::ScheduleLatestImage(double delay) {
  if (OnMainThread()) {
    latest_image_later_ = Later(delay, [this] { _deliverLatestImage(); });
    return;
  }
  std::shared_ptr<Anchor> anchor = anchor_;
  platform::RunLoop::Main().PostTask([anchor, delay] {
    // The sink is tested again on the main thread, so that no new timer is started after cleanUp
    // has cancelled them.
    if (AVUIProxy* p = anchor->proxy)
      if (p->Sink()) p->latest_image_later_ = Later(delay, [p] { p->_deliverLatestImage(); });
  });
}

void AVUIProxy::CountPicture() {
  // fetch_add answers the old count, hence the plus one. The log line appears for pictures 1, 201,
  // 401 and so on.
  const uint32_t n = myTotalVideoSended.fetch_add(1) + 1;
  if (n % 200 == 1) SVS_INFO("AVUIProxy sended video count = %u", n);
}

void AVUIProxy::DumpImage(const uint8_t* data, int32_t width, int32_t height, uint32_t timestamp, bool paused) {
  if (embedstream::DumpImagesEnabled()) embedstream::DumpPicture(data, width, height, timestamp, paused);
}

void AVUIProxy::_deliverLatestImage() {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return;
  // Held through the OnNotify call, because the sample points into myPausedBuffer and a deliver
  // thread could otherwise overwrite it. Code the sink runs during the call must not take this
  // lock again, as cleanUp would.
  std::lock_guard<std::mutex> lock(myPausedLock);
  // A length of 0 means playback resumed after the timer was set, so there is nothing left to
  // send.
  if (!myVideoPausedVideo || myVideoPausedVideo->dwLength == 0) return;
  // Lets the playing path recognise this picture as a repeat if it arrives again with the same
  // timestamp on resume.
  myPreviousVideoTimestamp.store(myVideoPausedVideo->dwTimestamp);
  tagMSDataStructure copy = *myVideoPausedVideo;
  s->OnNotify(kSVSNotifySample, &copy);
  CountPicture();
  // Takes myFormatLock while myPausedLock is held. Keep that order: taking the two the other way
  // round elsewhere could deadlock.
  const tagMSVIDEOFORMATEX f = videoFormat();
  DumpImage(myVideoPausedVideo->pData, f.wWidth, f.wHeight, myVideoPausedVideo->dwTimestamp, true);
}

// Called on a deliver thread or the main thread. The pixels belong to the caller, so a picture
// that is not sent at once must be copied before returning.
void AVUIProxy::newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* data, int32_t w, int32_t h,
                                                                int64_t timestamp) {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return;
  const uint32_t ts = uint32_t(timestamp);
  const bool main = OnMainThread();
  const bool playing = PlayingNow();
  const double rate = main ? fps() : fps_seen_.load();
  {
    std::lock_guard<std::mutex> lock(myFormatLock);
    // An estimated rate stands in until the movie gives one.
    const float fallback = myFPS.load() > 0 ? myFPS.load() : 1.0f;
    // Rewritten for each picture, so the block follows the current size. The sink is not told
    // again until resetFormatSendStatus clears the bit.
    myVideoFormat = VideoFormatWriter(w, h, rate > 0 ? float(rate) : fallback).Write();
  }
  if (!(myFormatNotifyStatus.load() & kVideoBit) && !ScheduleFormat(true)) {
    // The session could not read a picture ahead of its format.
    SVS_INFO("video format still waits for the main thread, picture[%u] not sent", ts);
    return;
  }
  // Tested after the format step, so even a call without usable pixels can get the format
  // delivered.
  if (!data || w <= 0 || h <= 0) return;
  // Rows of 24-bit pixels are padded to a multiple of 4 bytes. A width of 5 gives (120 + 31) / 32
  // = 4 words, or 16 bytes per row; 480 by 360 gives 1440 * 360 = 518400 bytes.
  const uint32_t length = uint32_t(h) * ((uint32_t(w) * 24 + 31) / 32) * 4;
  tagMSDataStructure sample = MediaSampleWriter(ts, data, length, MM_MEDIASTREAMING_VIDEO, &myVideoFormat, 36).Write();

  if (playing && ts == myPreviousVideoTimestamp.load()) return;
  if (!playing) {
    const bool has_player = main ? (Player() && Player()->videoPlayer()) : player_seen_.load();
    if (!has_player) return;
    // Off the main thread the renderer is handing over its one ready
    // picture and holds its lock: asking it would wait on ourselves.
    const int32_t pending = main ? Player()->videoPlayer()->invalidImageBufferCount() : 1;
    // Only a single pending picture is held back and sent by the timer. With another count,
    // possible only on the main thread, the picture goes on to the direct send below.
    if (pending == 1) {
      std::lock_guard<std::mutex> lock(myPausedLock);
      tagMSDataStructure* copy = myVideoPausedVideo.get();
      if (!copy) return;
      // A paused redraw may repeat the timestamp with different pixels, so the bytes are compared
      // too. The length test comes first, which keeps memcmp inside the stored picture.
      if (copy->dwLength == length && copy->nMediaType == MM_MEDIASTREAMING_VIDEO && copy->dwFormatSize == 36 &&
          copy->dwTimestamp == ts && std::memcmp(copy->pData, data, length) == 0) {
        SVS_DEBUG("same data[mediaData.dwTimestamp = %d], ingore this!", int(ts));
        return;
      }
      // Bounds the copy below. A picture over 2400000 bytes, such as 1280 by 720 with 2764800, is
      // neither kept nor sent while paused.
      if (length > myPausedBuffer.size()) return;
      std::memcpy(myPausedBuffer.data(), data, length);
      *copy = sample;
      // The assignment above also copied the caller's pixel pointer, which is not ours to keep;
      // point the record back at our own buffer.
      copy->pData = myPausedBuffer.data();
      copy->bFlag = 1;
      ScheduleLatestImage(0.1);
      return;
    }
  } else {
    // Playing again: emptying the record turns a timer still pending into a no-op. pData is left
    // alone, since the buffer is used again at the next pause.
    std::lock_guard<std::mutex> lock(myPausedLock);
    if (tagMSDataStructure* copy = myVideoPausedVideo.get()) {
      copy->nMediaType = -1;
      copy->dwLength = 0;
      copy->dwFormatSize = 0;
      copy->dwTimestamp = 0;
      copy->pFormat = nullptr;
      copy->bFlag = 0;
    }
  }

  const uint32_t previous = myPreviousVideoTimestamp.load();
  // Estimates the rate once, from two pictures in playing order, when the movie gives none.
  // Timestamps 1000 and 1040 give 1000 / 40 = 25 frames per second. Requiring previous < ts avoids
  // a division by zero and unsigned wrap-around after a seek backwards.
  if (rate == 0 && myFPS.load() == 0 && previous != kNoTimestamp && previous < ts && playing) {
    const float estimate = float(1000.0 / double(ts - previous));
    myFPS.store(estimate);
    {
      std::lock_guard<std::mutex> lock(myFormatLock);
      myVideoFormat.wFrameRate = estimate;
    }
    SVS_WARN("fps = 0, reset myVideoFormat.wFrameRate = %d", int(estimate));
    if (main) {
      deliverVideoFormatOnMainThread();
    } else {
      std::shared_ptr<Anchor> anchor = anchor_;
      platform::RunLoop::Main().PostTask([anchor] {
        if (AVUIProxy* p = anchor->proxy) p->deliverVideoFormatOnMainThread();
      });
    }
  }
  // Stored before the send, so a request during the call to deliver the picture again is not
  // overwritten.
  myPreviousVideoTimestamp.store(ts);
  DumpImage(data, w, h, ts, false);
  s->OnNotify(kSVSNotifySample, &sample);
  CountPicture();
}

void AVUIProxy::newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(
    void*, const platform::audio::AudioBufferList* list, uint32_t,
    const platform::audio::AudioStreamBasicDescription* asbd, uint32_t timestamp) {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return;
  // Without a description the format step is skipped and the sound goes out with no format
  // attached.
  if (asbd) {
    {
      std::lock_guard<std::mutex> lock(myFormatLock);
      myAudioFormat =
          AudioFormatWriter(uint16_t(asbd->mChannelsPerFrame), asbd->mSampleRate, asbd->mBytesPerPacket).Write();
    }
    if (!(myFormatNotifyStatus.load() & kAudioBit) && !ScheduleFormat(false)) {
      // As for pictures: the session cannot read sound ahead of its format.
      SVS_INFO("audio format still waits for the main thread, sound[%u] not sent", timestamp);
      return;
    }
  }
  if (!list || list->mNumberBuffers == 0) return;
  // Only the first buffer is sent; any further buffers in the list are ignored.
  const auto& b = list->mBuffers[0];
  tagMSDataStructure sample = MediaSampleWriter(timestamp, static_cast<const uint8_t*>(b.mData), b.mDataByteSize,
                                                MM_MEDIASTREAMING_AUDIO, asbd ? &myAudioFormat : nullptr,
                                                asbd ? 24 : 0)
                                  .Write();
  s->OnNotify(kSVSNotifySample, &sample);
}

// The snapshots are refreshed before the sink is told, so they stay current even if its tick
// handler throws. The exception stops here and does not reach the run loop that fired the timer.
void AVUIProxy::onTimer() {
  ISVSPlayerNotifySink* s = Sink();
  if (!s) return;
  PlayingNow();
  try {
    s->OnNotify(kSVSNotifyTick);
  } catch (...) {
    SVS_ERROR("Catch a exception onTimer");
  }
}
