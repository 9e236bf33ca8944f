// The tap a stream object opens on a source player: built from a
// dictionary (listener, session type, player), it forwards the player's
// pictures and sound to the listener. Type 1 is the only type; any other
// is logged and gives a session that delivers nothing, as does one
// without a player. Client's thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "moviekit/avprovider/av_stream_keys.h"
#include "moviekit/player/qt_video_player_delegate.h"
#include "platform/base/export.h"

class QTAVStreamProvider;

using MovieKitParamValue = std::variant<int64_t, AVStreamDataListener*, QTVideoPlayer*>;
using MovieKitParams = std::map<std::string, MovieKitParamValue>;

class QVX_EXPORT TNDMovieKitSession : public AVStreamDataListener {
 public:
  // initWithParams:. May throw AVRegisterAudioRenderFailedException.
  explicit TNDMovieKitSession(const MovieKitParams& params);
  ~TNDMovieKitSession() override;
  TNDMovieKitSession(const TNDMovieKitSession&) = delete;
  TNDMovieKitSession& operator=(const TNDMovieKitSession&) = delete;

  void stopAudioDeliverThreadIfNeed();
  void newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width, int32_t height,
                                                       int64_t timestamp) override;
  void newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(
      void* sender, const platform::audio::AudioBufferList* list, uint32_t frames,
      const platform::audio::AudioStreamBasicDescription* asbd, uint32_t timestamp) override;

  QTAVStreamProvider* streamProvider() const { return myRealAVStreamProvider.get(); }

 private:
  AVStreamDataListener* myAVStreamReceiver = nullptr;
  std::unique_ptr<QTAVStreamProvider> myRealAVStreamProvider;
};
