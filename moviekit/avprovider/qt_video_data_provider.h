// The source player's video tap: it sees every new picture of the
// player's movie view (on the drawing thread), makes the renderer on the
// first one at an output size of at most 640 x 480, and feeds it each
// picture with the movie time. The renderer delivers to the player.
#pragma once

#include <memory>

#include "moviekit/avprovider/core_video_fbo.h"
#include "moviekit/player/qt_video_player_delegate.h"
#include "platform/base/export.h"
#include "platform/gfx/size.h"

// The output size for a picture of the given display size.
QVX_EXPORT platform::gfx::Size AVStreamOutputSize(platform::gfx::Size source, double* scale_out = nullptr);

class QVX_EXPORT QTVideoDataProvider_Impl;

class QVX_EXPORT QTVideoDataProvider : public AVVideoDataSource, public AVStreamDataListener {
 public:
  // initWithStreamReceiver:movieView:
  QTVideoDataProvider(AVStreamDataListener* receiver, QTVideoPlayer* player);
  ~QTVideoDataProvider() override;
  QTVideoDataProvider(const QTVideoDataProvider&) = delete;
  QTVideoDataProvider& operator=(const QTVideoDataProvider&) = delete;

  // view:willDisplayImage:
  void view_willDisplayImage(const platform::media::MoviePicture* picture);

  void active() override;
  void deactive() override;
  bool deliverLatestImageAgain() override;
  int32_t invalidImageBufferCount() const override;
  void stopVideoDeliverThreadIfNeed() override;
  void pause() {}
  void resume() {}
  void setReceiver(AVStreamDataListener* receiver) { myAVStreamReceiver = receiver; }
  void newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width, int32_t height,
                                                       int64_t timestamp) override;
  void cleanUp();

  CoreVideoFBO* renderer() const { return myCVFBO.get(); }

 private:
  AVStreamDataListener* myAVStreamReceiver;
  std::unique_ptr<CoreVideoFBO> myCVFBO;
  QTVideoPlayer* myVideoPlayer;
};
