/*
 * Sits between a player's two taps and one listener: both providers are built with this object as
 * their receiver, and what they deliver is passed on unchanged, except that the audio sender
 * becomes this object. The video tap is owned outright, while the sound tap is reached through a
 * weak pointer, so calls for it do nothing once it is gone.
 */
#include "moviekit/avprovider/qt_av_stream_provider.h"

#include "moviekit/player/qt_video_player.h"

QTAVStreamProvider::QTAVStreamProvider(QTVideoPlayer* player, AVStreamDataListener* listener)
    : myStreamReceiver(listener) {
  myVideoProvider = std::make_unique<QTVideoDataProvider>(this, player);
  std::shared_ptr<QTAudioDataProvider> audio;
  try {
    audio = QTAudioDataProvider::Create(this, player ? player->movie() : nullptr, player);
  } catch (...) {
    // This class's destructor does not run when its constructor throws. The tap is unhooked here,
    // and the video provider's own destructor then finds nothing left to undo.
    myVideoProvider->cleanUp();
    throw;
  }
  myAudioProvider = audio;
  // Without this strong reference a provider that no insert holds would die with the local
  // pointer.
  if (!audio->ownedByInsert()) myUnownedAudioProvider = audio;
}

QTAVStreamProvider::~QTAVStreamProvider() {
  myVideoProvider->cleanUp();
  myVideoProvider->setReceiver(nullptr);
  myVideoProvider.reset();
  // The locked pointer keeps the provider alive across both calls, even if the insert lets go of
  // it in between.
  if (auto audio = myAudioProvider.lock()) {
    audio->cancelDeliverAudioThread();
    audio->setReceiver(nullptr);
  }
  myUnownedAudioProvider.reset();
}

void QTAVStreamProvider::pause() { myVideoProvider->pause(); }
void QTAVStreamProvider::resume() { myVideoProvider->resume(); }

void QTAVStreamProvider::stopAudioDeliverThreadIfNeed() {
  if (auto audio = myAudioProvider.lock()) audio->cancelDeliverAudioThread();
}

void QTAVStreamProvider::stopVideoDeliverThreadIfNeed() { myVideoProvider->stopVideoDeliverThreadIfNeed(); }

void QTAVStreamProvider::newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width,
                                                                         int32_t height, int64_t timestamp) {
  if (myStreamReceiver)
    myStreamReceiver->newImageArrive_imageWidth_imageHeight_timestamp(pixels, width, height, timestamp);
}

void QTAVStreamProvider::newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(
    void*, const platform::audio::AudioBufferList* list, uint32_t frames,
    const platform::audio::AudioStreamBasicDescription* asbd, uint32_t timestamp) {
  if (myStreamReceiver)
    myStreamReceiver->newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(this, list, frames, asbd,
                                                                                       timestamp);
}
