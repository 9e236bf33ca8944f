/*
 * Reads the listener, type and player from the parameters and, for a usable pair of type and
 * player, creates a provider that reports to this session. Pictures and sound then pass from the
 * provider through the session to the listener. A session without a provider or listener stays
 * valid, and its calls do nothing.
 */
#include "moviekit/tnd_movie_kit_session.h"

#include "moviekit/avprovider/qt_av_stream_provider.h"
#include "moviekit/util/tnd_log.h"

namespace {
// Gives the fallback both for a missing key and for a value of another type, so a wrong entry
// never throws. Callers name T outright, since a fallback of nullptr or 0 would deduce the wrong
// type.
template <typename T>
T Param(const MovieKitParams& params, const char* key, T fallback) {
  auto it = params.find(key);
  if (it == params.end()) return fallback;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return fallback;
}
}  // namespace

TNDMovieKitSession::TNDMovieKitSession(const MovieKitParams& params) {
  // Stored before the provider is made, because the provider is handed this session and what it
  // delivers needs the listener.
  myAVStreamReceiver = Param<AVStreamDataListener*>(params, kAVStreamListenerKey, nullptr);
  const int64_t type = Param<int64_t>(params, kMovieKitSessionTypeKey, 0);
  QTVideoPlayer* player = Param<QTVideoPlayer*>(params, kQuickTimeQTVideoPlayerKey, nullptr);
  // A missing or wrongly typed entry reads as 0 and is refused here too.
  if (type != 1) {
    TNDNSError2(kMovieKitModule, "TNDMovieKitSession: unknown session type %lld, no stream is tapped",
                static_cast<long long>(type));
    return;
  }
  if (player != nullptr) myRealAVStreamProvider = std::make_unique<QTAVStreamProvider>(player, this);
}

// The provider holds a pointer to this session, so it goes while the session is still whole. The
// destructor must stay in this file, where the provider's type is complete.
TNDMovieKitSession::~TNDMovieKitSession() { myRealAVStreamProvider.reset(); }

void TNDMovieKitSession::stopAudioDeliverThreadIfNeed() {
  if (myRealAVStreamProvider) myRealAVStreamProvider->stopAudioDeliverThreadIfNeed();
}

void TNDMovieKitSession::newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width,
                                                                         int32_t height, int64_t timestamp) {
  if (myAVStreamReceiver)
    myAVStreamReceiver->newImageArrive_imageWidth_imageHeight_timestamp(pixels, width, height, timestamp);
}

void TNDMovieKitSession::newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(
    void*, const platform::audio::AudioBufferList* list, uint32_t frames,
    const platform::audio::AudioStreamBasicDescription* asbd, uint32_t timestamp) {
  // The incoming sender is dropped and the listener sees this session as the sender instead.
  if (myAVStreamReceiver)
    myAVStreamReceiver->newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(this, list, frames, asbd,
                                                                                         timestamp);
}
