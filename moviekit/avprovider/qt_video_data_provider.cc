/*
 * Hooks a player's movie view and feeds each picture to a renderer built when the first one comes,
 * together with the movie time in milliseconds and whether the movie is playing. The control
 * methods only pass through to that renderer, so before the first picture they do nothing, or
 * return false or 0. cleanUp undoes the hook and may run more than once.
 */
#include "moviekit/avprovider/qt_video_data_provider.h"

#include "moviekit/player/movie_statics.h"
#include "moviekit/player/qt_video_player.h"

platform::gfx::Size AVStreamOutputSize(platform::gfx::Size source, double* scale_out) {
  double scale = 1;
  if (int(source.width) > 640 || int(source.height) > 480) {
    // Pictures taller than 4:3 are fitted by height, the others by width: 1920 x 1080 has the
    // ratio 0.5625 and scales by 1/3 to 640 x 360, while 1000 x 1000 scales by 0.48 to 480 x 480.
    // Smaller pictures keep scale 1 and are not enlarged.
    scale = source.height / source.width > 0.75 ? 480 / source.height : 640 / source.width;
  }
  if (scale_out) *scale_out = scale;
  return platform::gfx::Size{source.width * scale, source.height * scale};
}

QTVideoDataProvider::QTVideoDataProvider(AVStreamDataListener* receiver, QTVideoPlayer* player)
    : myAVStreamReceiver(receiver), myVideoPlayer(player) {
  if (myVideoPlayer == nullptr) return;
  myVideoPlayer->setQTVideoDataProvider(this);
  // The hook holds a bare this, so it must be cleared before the object goes; the destructor does
  // that through cleanUp.
  if (AVMovieView* view = myVideoPlayer->qtView())
    view->setPictureHook([this](const platform::media::MoviePicture& picture) { view_willDisplayImage(&picture); });
}

QTVideoDataProvider::~QTVideoDataProvider() { cleanUp(); }

void QTVideoDataProvider::view_willDisplayImage(const platform::media::MoviePicture* picture) {
  if (picture == nullptr || myVideoPlayer == nullptr) return;
  AVMovieView* view = myVideoPlayer->qtView();
  platform::media::Movie* movie = view ? view->movie() : nullptr;
  if (!myCVFBO) {
    const platform::gfx::Size extent{double(picture->width), double(picture->height)};
    platform::gfx::Size source;
    MovieStatics::natureSize_outSize(&extent, &source);
    myCVFBO = std::make_unique<CoreVideoFBO>(&source, AVStreamOutputSize(source));
    myCVFBO->setMovie(movie);
    myCVFBO->setDelegate(myVideoPlayer);
    myCVFBO->updateFBO();
  }
  int64_t stamp = 0;
  bool playing = false;
  if (movie != nullptr) {
    const platform::media::TimeValue t = movie->currentTime();
    // A value of 1500 at scale 600 gives 2500. A zero scale leaves the stamp at 0 instead of
    // dividing by it.
    if (t.scale != 0) stamp = int64_t(float(t.value) / float(t.scale) * 1000.0f);
    playing = movie->rate() != 0;
  }
  myCVFBO->renderCoreImageToFBO_moviePlaying_curTime(picture, playing, stamp);
}

void QTVideoDataProvider::active() {
  if (myCVFBO) myCVFBO->active();
}
void QTVideoDataProvider::deactive() {
  if (myCVFBO) myCVFBO->deactive();
}
bool QTVideoDataProvider::deliverLatestImageAgain() { return myCVFBO && myCVFBO->deliverLatestImageAgain(); }
int32_t QTVideoDataProvider::invalidImageBufferCount() const {
  return myCVFBO ? myCVFBO->invalidImageBufferCount() : 0;
}
void QTVideoDataProvider::stopVideoDeliverThreadIfNeed() {
  if (myCVFBO) myCVFBO->cancelDeliverImageThread();
}

void QTVideoDataProvider::newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width,
                                                                              int32_t height, int64_t timestamp) {
  if (myAVStreamReceiver)
    myAVStreamReceiver->newImageArrive_imageWidth_imageHeight_timestamp(pixels, width, height, timestamp);
}

void QTVideoDataProvider::cleanUp() {
  if (myCVFBO) myCVFBO->cancelDeliverImageThread();
  myCVFBO.reset();
  if (myVideoPlayer == nullptr) return;
  // Cleared only while the player still names this object, so a provider registered later keeps
  // its place.
  if (myVideoPlayer->getQTVideoDataProvider() == this) myVideoPlayer->setQTVideoDataProvider(nullptr);
  if (AVMovieView* view = myVideoPlayer->qtView()) view->setPictureHook({});
  // With the player null, a second cleanUp returns early and view_willDisplayImage ignores any
  // further picture.
  myVideoPlayer = nullptr;
}
