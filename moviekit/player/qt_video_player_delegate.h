// What the movie player asks of and tells its delegate (the stream
// object's proxy): the listener's playback state and picture size, the
// source's pictures, and the user's play, seek, volume and full-screen
// actions. Every method has a harmless default; responds() says whether
// the delegate takes the optional messages the player only sends when it
// does. Never owned by the player.
#pragma once

#include <cstdint>

#include "platform/audio/audio_buffers.h"
#include "platform/gfx/size.h"

class QTVideoPlayer;

// What a tapped source delivers: pictures as 24-bit RGB rows, top row
// first; sound as interleaved stereo 16-bit samples in one buffer. Time
// stamps are movie milliseconds. Called on the deliver threads.
class AVStreamDataListener {
 public:
  virtual ~AVStreamDataListener() = default;
  virtual void newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width, int32_t height,
                                                               int64_t timestamp) {
    (void)pixels, (void)width, (void)height, (void)timestamp;
  }
  virtual void newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(
      void* sender, const platform::audio::AudioBufferList* list, uint32_t frames,
      const platform::audio::AudioStreamBasicDescription* asbd, uint32_t timestamp) {
    (void)sender, (void)list, (void)frames, (void)asbd, (void)timestamp;
  }
};

class AVPlayerActionListener {
 public:
  virtual ~AVPlayerActionListener() = default;
  virtual bool allowEnterFIT() { return true; }
  virtual bool allow2Play() { return true; }
  virtual void renderMovie(bool rendered) { (void)rendered; }
  virtual void onPlay(QTVideoPlayer* player) { (void)player; }
  virtual void onPause(QTVideoPlayer* player) { (void)player; }
  virtual void onStop(QTVideoPlayer* player) { (void)player; }
  virtual void onSkip(QTVideoPlayer* player) { (void)player; }
  virtual void volumeChange_volume(QTVideoPlayer* player, int32_t volume) { (void)player, (void)volume; }
  virtual void toggleFullscreen(QTVideoPlayer* player) { (void)player; }
  virtual void pauseEmbedPlayer() {}
  virtual void prepareDeliverLastestImageAgain() {}
  virtual void hideOtherEmbedCtrlbarWindow() {}
  virtual void deactive() {}
};

class AVMediaProperties {
 public:
  virtual ~AVMediaProperties() = default;
  virtual bool isEmbed() { return false; }
  virtual bool isPresenter() { return false; }
  virtual bool isPlaying() { return false; }
  virtual bool pausedByUser() { return false; }
  virtual float currentTime() { return 0; }
  virtual float duration() { return 0; }
  virtual int32_t volume() { return 100; }
  virtual double fps() { return 0; }
  virtual int32_t mediaType() { return 0; }
  virtual platform::gfx::Size mediaSize() { return {}; }
};

class QTVideoPlayerDelegate : public AVStreamDataListener, public AVPlayerActionListener, public AVMediaProperties {
 public:
  // The messages the player sends only to a delegate that takes them.
  enum class Method { kAllowEnterFIT, kPauseEmbedPlayer, kPrepareDeliverLastestImageAgain, kHideOtherEmbedCtrlbarWindow };
  virtual bool responds(Method method) const {
    (void)method;
    return true;
  }
};

// The source's video provider as the player drives it.
class AVVideoDataSource {
 public:
  virtual ~AVVideoDataSource() = default;
  virtual void active() {}
  virtual void deactive() {}
  // True when the latest picture went out again.
  virtual bool deliverLatestImageAgain() { return false; }
  virtual int32_t invalidImageBufferCount() const { return 0; }
  virtual void stopVideoDeliverThreadIfNeed() {}
};
