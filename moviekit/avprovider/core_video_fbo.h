// Turns the pictures a movie view is about to show into packed RGB24
// pictures of a fixed size (at most 640 x 480, rows padded to 4, top row
// first) and hands them, one at a time and on a thread of its own, to its
// delegate. 32 slots of 990000 bytes are allocated up front and reused;
// while the movie plays a picture the deliverer is not ready for is
// dropped, and one picture is dropped after audio fell behind.
//
// Capture runs on the drawing thread; active, deactive,
// deliverLatestImageAgain and destruction on the player's thread. The
// delegate is called with the pool locked.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "moviekit/avprovider/condition_lock.h"
#include "moviekit/avprovider/cs_av_operation.h"
#include "moviekit/player/qt_video_player_delegate.h"
#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/size.h"
#include "platform/media/movie.h"
#include "platform/media/picture_scaler.h"

class AVTimerProxy;

struct _RGBBuffer {
  uint8_t* mRGBBuffer = nullptr;
  uint8_t mHasImage = 0;
  uint8_t mDelivered = 0;
  int64_t mSequence = 0;
  int64_t mTimeStamp = 0;
};

class QVX_EXPORT CoreVideoFBO : public CSAVOperationDelegate {
 public:
  static constexpr int kBufferCount = 32;
  static constexpr size_t kBufferBytes = 990000;

  // initCVFBOWithSize:outSize: (only the output size is used).
  CoreVideoFBO(const platform::gfx::Size* source_size, platform::gfx::Size out_size);
  ~CoreVideoFBO() override;
  CoreVideoFBO(const CoreVideoFBO&) = delete;
  CoreVideoFBO& operator=(const CoreVideoFBO&) = delete;

  void setMovie(platform::media::Movie* movie);
  void setDelegate(AVStreamDataListener* delegate) { myCaptureDelegate.store(delegate); }
  bool canUsingFBO() const { return mybCanUseFBO; }
  void onTimer() {}
  void updateFBO() { mybCanUseFBO = true; }
  platform::gfx::Size outSize() const { return myOutSize; }

  void renderCoreImageToFBO_moviePlaying_curTime(const platform::media::MoviePicture* picture, bool playing,
                                                 int64_t cur_time);

  void active();
  void deactive();
  bool deliverLatestImageAgain();
  int32_t invalidImageBufferCount();
  uint32_t getReadyBufferCount();
  // How many slots hold data now.
  int allocatedBufferCount();

  // Draws the newest delivered picture, fitted into rect, into the current
  // context (black when there is none); the picture is marked flipped, so
  // it stands upright in a flipped view. Nothing without a current context.
  void drawLatestImage(const platform::gfx::Rect& rect);

  void cancelDeliverImageThread();
  void operationComplete_ret(CSAVOperation* operation, const std::any* ret) override;

 private:
  _RGBBuffer* getReadyBuffer();
  _RGBBuffer* getIdleBuffer();
  _RGBBuffer* getIdleBuffer(uint32_t time_stamp);
  _RGBBuffer* newestDeliveredBuffer();
  void prepareVideoBuffers();
  void destoryVideoBuffers();
  void eraseAllUselessImageBuffers();
  void threadEntryToDeliverImages();
  void audioDeliverTooBusy();

  platform::media::Movie* myMovie = nullptr;
  platform::gfx::Size myOutSize;
  int64_t myVideoImageTotalCount = 0;
  _RGBBuffer* myVideoBuffer[kBufferCount] = {};
  std::atomic<AVStreamDataListener*> myCaptureDelegate{nullptr};
  std::unique_ptr<AVTimerProxy> myCaptureSetTimer;
  std::unique_ptr<moviekit::ConditionLock> myImageReadyCondition;
  std::atomic<bool> mybExitImageDiliverThread{false};
  std::atomic<bool> mybThreadExited{false};
  std::atomic<int32_t> myIgnoreVideoCount{0};
  std::unique_ptr<CSAVOperation> myDeliverImageTherad;
  bool mybCanUseFBO = true;
  bool mybFBONeedsUpdate = false;
  platform::media::PictureScaler myScaler;
  bool myActiveStatus = true;
  // The playing state of the latest capture, which the deliver thread
  // reads in place of the movie's rate.
  std::atomic<bool> myMoviePlaying{false};
  platform::NotificationCenter::ObserverId myBusyObserver = 0;
};
