// Joins a player's video tap and sound tap and forwards what they deliver
// to its receiver (the session). The video provider is its own; the sound
// provider belongs to the movie's insert once registered, and to this
// object while no insert holds it.
#pragma once

#include <memory>

#include "moviekit/avprovider/qt_audio_data_provider.h"
#include "moviekit/avprovider/qt_video_data_provider.h"
#include "platform/base/export.h"

class QVX_EXPORT QTAVStreamProvider : public AVStreamDataListener {
 public:
  // initWithQuickTime:streamListener:. May throw
  // AVRegisterAudioRenderFailedException.
  QTAVStreamProvider(QTVideoPlayer* player, AVStreamDataListener* listener);
  ~QTAVStreamProvider() override;
  QTAVStreamProvider(const QTAVStreamProvider&) = delete;
  QTAVStreamProvider& operator=(const QTAVStreamProvider&) = delete;

  void pause();
  void resume();
  void stopAudioDeliverThreadIfNeed();
  void stopVideoDeliverThreadIfNeed();
  void setReceiver(AVStreamDataListener* receiver) { myStreamReceiver = receiver; }

  void newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width, int32_t height,
                                                       int64_t timestamp) override;
  void newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(
      void* sender, const platform::audio::AudioBufferList* list, uint32_t frames,
      const platform::audio::AudioStreamBasicDescription* asbd, uint32_t timestamp) override;

  QTVideoDataProvider* videoProvider() const { return myVideoProvider.get(); }
  std::shared_ptr<QTAudioDataProvider> audioProvider() const { return myAudioProvider.lock(); }

 private:
  AVStreamDataListener* myStreamReceiver;
  std::unique_ptr<QTVideoDataProvider> myVideoProvider;
  std::weak_ptr<QTAudioDataProvider> myAudioProvider;
  std::shared_ptr<QTAudioDataProvider> myUnownedAudioProvider;
};
