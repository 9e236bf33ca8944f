#include "embedded/embedstream/player/av_player.h"

#include <algorithm>
#include <cmath>

#include "embedded/embedstream/common/svs_trace.h"
#include "embedded/embedstream/player/av_ui_proxy.h"
#include "moviekit/avprovider/av_stream_keys.h"
#include "moviekit/player/movie_statics.h"
#include "moviekit/player/qt_video_player.h"
#include "moviekit/tnd_movie_kit_session.h"
#include "moviekit/util/av_color_view.h"
#include "platform/media/movie.h"
#include "platform/ui/view.h"

const char* const kAVMovieFPSProperty = "kAVMovieFPSProperty";
const char* const kAVMovieStatusProperty = "kAVMovieStatusProperty";
const char* const kAVMediaVolumeProperty = "kAVMediaVolumeProperty";
const char* const kAVMovieCurTimeProperty = "kAVMovieCurTimeProperty";
const char* const kAVMovieDurationProperty = "kAVMovieDurationProperty";
const char* const kAVMovieSizeHeightProperty = "kAVMovieSizeHeightProperty";
const char* const kAVMediaSizeWidthProperty = "kAVMediaSizeWidthProperty";
const char* const kAVMediaMediaTypeProperty = "kAVMediaMediaTypeProperty";
const char* const kAVMediaQVXModeProperty = "kAVMediaQVXModeProperty";
const char* const kAVMovieActiveProperty = "kAVMovieActiveProperty";
const char* const kAVMMPFailoverProcessing = "kAVMMPFailoverProcessing";
const char* const kAVAllowEnterFitMode = "kAVAllowEnterFitMode";
const char* const kAVMovieEmbedMode = "kAVMovieEmbedMode";
const char* const kAVMovieCurrentPresenterRole = "kAVMovieCurrentPresenterRole";

int64_t AVPropertyInt(const AVPropertyValue* v) {
  if (!v) return 0;
  if (const bool* b = std::get_if<bool>(v)) return *b ? 1 : 0;
  if (const int64_t* i = std::get_if<int64_t>(v)) return *i;
  return int64_t(std::get<double>(*v));
}

double AVPropertyFloat(const AVPropertyValue* v) {
  if (!v) return 0;
  if (const double* d = std::get_if<double>(v)) return *d;
  return double(AVPropertyInt(v));
}

bool AVPropertyTrue(const AVPropertyValue* v) { return v && AVPropertyFloat(v) != 0; }

namespace {

using embedstream::SvsTrace;

// Delayed work of the player runs in every run-loop mode.
platform::ScopedTimer Later(double seconds, std::function<void()> fn) {
  return platform::ScopedTimer(platform::RunLoop::Current(),
                               std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)),
                               platform::Duration(0), std::move(fn), platform::RunLoopMode::kCommon);
}

// What a player keeps alive for a moment after it goes, so that run-loop
// work already queued for them finds them.
struct LateRelease {
  std::unique_ptr<TNDMovieKitSession> session;
  std::unique_ptr<QTVideoPlayer> movie_player;
  std::unique_ptr<AVUIProxy> proxy;
  std::unique_ptr<platform::media::Movie> movie;
  ~LateRelease() {
    session.reset();
    if (movie_player) movie_player->setDelegate(nullptr);
    movie_player.reset();
    proxy.reset();
    movie.reset();
  }
};

}  // namespace

int32_t StatusViewTypeForState(bool source, int32_t state, bool failover, int32_t media_type) {
  switch (state) {
    case 0:
    case 1:
    case 3:
    case 6:
      return failover ? 6 : (source ? 103 : 203);
    case 2:
    case 8:
      return source ? 4 : 204;
    case 4:
      return source ? 101 : 1;
    case 5:
      return source ? 102 : 1;
    case 7:
      return source ? 5 : (media_type == 1 ? 2 : 1);
    case 9:
    case 10:
    case 11:
    case 12:
      return state - 3;
    default:
      return 1;
  }
}

int32_t StatusViewTypeForPlayStatus(const AVPropertyValue* status, int32_t media_type) {
  if (!status) return 1;
  switch (AVPropertyInt(status)) {
    case 2:
    case 4:
      return media_type == 1 ? 2 : 1;
    case 3:
      return media_type == 1 ? 200 : 201;
    case 7:
      return 202;
    case 8:
      return 205;
    case 9:
      return 206;
    default:
      return 1;
  }
}

CAVPlayer::CAVPlayer(ISVSPlayerNotifySink* sink, MM_MEDIASTREAMING_CHANNLE_TYPE type) : CPlayerBase(sink, type) {
  setAllowEnterFit(true);
}

CAVPlayer::~CAVPlayer() {
  unmute_later_.Cancel();
  status_view_later_.Cancel();
  if (movie_player_) movie_player_->willDie();
  if (session_) session_->stopAudioDeliverThreadIfNeed();
  if (proxy_) {
    proxy_->cleanUp();
    proxy_->setSink(nullptr);
  }
  auto late = std::make_shared<LateRelease>();
  late->session = std::move(session_);
  late->movie_player = std::move(movie_player_);
  late->proxy = std::move(proxy_);
  late->movie = std::move(movie_);
  if (late->movie_player) late->movie_player->setDelegate(nullptr);
  platform::RunLoop::Current().AddTimer(std::chrono::milliseconds(200), platform::Duration(0),
                                        [late]() mutable { late.reset(); });
}

bool CAVPlayer::Play() {
  if (!movie_player_) return false;
  if (!movie_player_->isPlaying()) {
    movie_player_->onStart(nullptr);
    return true;
  }
  SVS_WARN("Current movie is in playing, dont need to start");
  return false;
}

bool CAVPlayer::Pause() {
  if (!movie_player_) return false;
  if (movie_player_->isPlaying()) {
    movie_player_->onStart(nullptr);
    return true;
  }
  SVS_WARN("Current movie is in paused, dont need to pause");
  return false;
}

bool CAVPlayer::Stop() {
  if (!movie_player_) return false;
  if (movie_player_->currentTime() != 0 || movie_player_->isPlaying()) {
    movie_player_->onStop(nullptr);
    return true;
  }
  SVS_WARN("Current movie is in stoped, dont need to start");
  return false;
}

bool CAVPlayer::Seek(float position) {
  if (!movie_player_) return false;
  if (movie_player_->duration() != 0) {
    movie_player_->seek(position);
    return true;
  }
  SVS_WARN("Current movie is invalid, duration is zero");
  return false;
}

int32_t CAVPlayer::GetStatus() {
  if (!movie_player_) {
    SVS_WARN("Video player is NULL now");
    return 1;
  }
  if (movie_player_->isPlaying()) return 4;
  if (movie_player_->pausedByUser()) return 3;
  return 2;
}

void CAVPlayer::SetVolume(int32_t volume) {
  if (movie_player_) movie_player_->onChangeVolume(std::min(volume, 100));
}

int32_t CAVPlayer::GetVolume() {
  if (!movie_player_) return 0;
  if (m_nStreamType == MM_MEDIASTREAMING_LISTENER) return proxy_ ? proxy_->volume() : 0;
  return movie_player_->volume();
}

void CAVPlayer::SetQVXMode(bool mode) {
  if (movie_player_ && m_nStreamType == MM_MEDIASTREAMING_LISTENER) movie_player_->setQVXMode(mode);
}

float CAVPlayer::GetDuration() {
  if (!movie_player_) return 0;
  if (m_nStreamType == MM_MEDIASTREAMING_LISTENER) return proxy_ ? proxy_->duration() : 0;
  return float(movie_player_->duration());
}

float CAVPlayer::GetCurrentPos() {
  if (!movie_player_) return 0;
  if (m_nStreamType == MM_MEDIASTREAMING_LISTENER) return proxy_ ? proxy_->currentTime() : 0;
  return movie_player_->currentTime();
}

double CAVPlayer::fps() {
  if (!movie_player_) return 0;
  if (m_nStreamType == MM_MEDIASTREAMING_LISTENER) return proxy_ ? proxy_->fps() : 0;
  return movie_player_->fps();
}

void CAVPlayer::setFullscreen(bool full) {
  m_bFullscreen = full;
  if (movie_player_) movie_player_->setFullscreen(full);
}

bool CAVPlayer::deactive() {
  if (!movie_player_) return false;
  movie_player_->deactive();
  setPropertyWithKey(kAVMovieActiveProperty, false);
  return true;
}

bool CAVPlayer::active() {
  if (!movie_player_) return false;
  movie_player_->attachToSuperView(m_pParentView);
  movie_player_->active();
  setPropertyWithKey(kAVMovieActiveProperty, true);
  return true;
}

int32_t CAVPlayer::mediaContent() {
  if (!movie_player_) return 0;
  const int32_t t = movie_player_->mediaType();
  return t >= 0 && t <= 2 ? t : 3;
}

void CAVPlayer::CreateUI() {
  if (!proxy_) proxy_ = std::make_unique<AVUIProxy>(m_pSink, int32_t(m_nStreamType));
  if (!movie_player_) {
    movie_player_ = QTVideoPlayer::newInstance();
    movie_player_->setPlayerFitMode(1);
    movie_player_->setPlayerType(m_nStreamType == MM_MEDIASTREAMING_LISTENER ? 2 : 1);
    movie_player_->setDelegate(proxy_.get());
  }
}

int32_t CAVPlayer::RenderFileName(const std::string& path) {
  if (movie_ || (movie_player_ && movie_player_->movie())) return 0;
  // The loop turns below; the object may release the player meanwhile.
  retain();
  std::unique_ptr<platform::media::Movie> movie = platform::media::Movie::Open(path);
  if (!movie) {
    release();
    SVS_WARN("errCode = %d userInfo:%s", 1, path.c_str());
    // The movie layer gives no error object: a file that does not open is
    // reported as failure, never as success.
    return 1;
  }
  movie->setRate(0);
  QTVideoPlayer::enterCrashSection();
  const bool has_video = movie->hasVideo();

  // Wait for the natural size.
  for (int rounds = 0;;) {
    QDRect r;
    MovieStatics::natureSize_size(movie.get(), &r);
    if (r.right != 0 && rounds >= 9) break;
    if (r.right == 0 && r.bottom != 0 && rounds > 8) break;
    if (rounds > 80) break;
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(100));
    ++rounds;
    if (!has_video) break;
  }

  int32_t result = 0;
  if (has_video) {
    // Probe for a picture from the middle on, halving what is left.
    const platform::media::TimeValue d = movie->duration();
    const platform::media::TimeValue start = movie->currentTime();
    int64_t t = d.value / 2;
    bool image = false;
    while (t < d.value) {
      movie->setCurrentTime({t, d.scale});
      if (movie->currentNativePicture()) {
        image = true;
        break;
      }
      t = int64_t(std::llround(double(t + d.value) * 0.5));
    }
    movie->setCurrentTime(start);
    if (!image) {
      SVS_WARN(
          "CAVPlayer::RenderFileName could not get currentFrameImage for video, QuickTime could not play %s. Might "
          "be old video format.",
          path.c_str());
      result = 1;
    }
  }
  QTVideoPlayer::leaveCrashSection();
  if (release() == 0) throw AVInstanceDestoriedException("Invalid this");
  if (result != 0) return result;

  retain();
  try {
    setMovie(std::move(movie));
  } catch (...) {
    release();
    throw;
  }
  if (release() == 0) throw AVInstanceDestoriedException("Invalid this");
  return 0;
}

bool CAVPlayer::setMovie(std::unique_ptr<platform::media::Movie> movie) {
  if (movie_player_ && movie_player_->movie()) return true;
  CreateUI();
  if (!movie) {
    SVS_WARN("Movie  is NULL or empty");
    return false;
  }
  if (!movie_player_->setMovie(movie.get())) {
    SVS_WARN("setMovie failed, movie = %s", movie->url().c_str());
    return false;
  }
  movie_ = std::move(movie);
  if (!session_) {
    session_ = std::make_unique<TNDMovieKitSession>(
        MovieKitParams{{kAVStreamListenerKey, static_cast<AVStreamDataListener*>(proxy_.get())},
                       {kMovieKitSessionTypeKey, int64_t(1)},
                       {kQuickTimeQTVideoPlayerKey, movie_player_.get()}});
  }
  if (!movie_player_->containerView()->superview() && m_pParentView) {
    platform::ui::View* parent = m_pParentView;
    m_pParentView = nullptr;
    parentViewChanged(parent);
  }
  return true;
}

void CAVPlayer::onSVSStateChanged(int32_t state) {
  const bool source = m_nStreamType == MM_MEDIASTREAMING_SOURCE;
  int32_t type = StatusViewTypeForState(source, state, isFailoverProcessing(), proxy_ ? proxy_->mediaType() : 0);
  if (!movie_player_) return;
  if (AVPropertyTrue(propertyWithKey(kAVMediaQVXModeProperty)) && type != 2) type = 1;
  movie_player_->setStatusViewType(type);
  if (state != SVS_REGISTERED) return;
  if (source) {
    movie_player_->deliverLatestImageAgain();
  } else {
    unmute_later_ = Later(0.1, [this] {
      if (movie_player_) movie_player_->onUnMute();
    });
  }
}

void CAVPlayer::playerStatusChanged() {
  if (m_nStreamType == MM_MEDIASTREAMING_SOURCE) return;
  int32_t type = StatusViewTypeForPlayStatus(propertyWithKey(kAVMovieStatusProperty), proxy_ ? proxy_->mediaType() : 0);
  if (!movie_player_) return;
  if (AVPropertyTrue(propertyWithKey(kAVMediaQVXModeProperty)) && type != 2) type = 1;
  status_view_later_ = Later(0.2, [this, type] {
    if (movie_player_) movie_player_->setStatusViewType(type);
  });
}

void CAVPlayer::setFrame(const platform::gfx::Rect&) {
  if (movie_player_) movie_player_->superFrameSizeChanged();
}

void CAVPlayer::parentViewChanged(platform::ui::View* view) {
  if (view == m_pParentView) return;
  if (m_pParentView && movie_player_ && movie_player_->containerView()->superview())
    movie_player_->containerView()->RemoveFromSuperview();
  m_pParentView = view;
  if (movie_player_) movie_player_->attachToSuperView(view);
}

platform::ui::View* CAVPlayer::getListenRenderView() {
  return movie_player_ ? static_cast<platform::ui::View*>(movie_player_->renderView()) : nullptr;
}

void CAVPlayer::SetDuration(float seconds) {
  if (movie_player_) movie_player_->setDuration(seconds);
}

bool CAVPlayer::isActive() { return AVPropertyTrue(propertyWithKey(kAVMovieActiveProperty)); }

bool CAVPlayer::isPlaying() { return movie_player_ && movie_player_->isPlaying(); }

bool CAVPlayer::isFailoverProcessing() { return AVPropertyTrue(propertyWithKey(kAVMMPFailoverProcessing)); }

void CAVPlayer::setFailoverStatus(bool flag) { setPropertyWithKey(kAVMMPFailoverProcessing, flag); }

bool CAVPlayer::isAllowEnterFit() {
  const AVPropertyValue* v = propertyWithKey(kAVAllowEnterFitMode);
  return !v || AVPropertyTrue(v);
}

void CAVPlayer::setAllowEnterFit(bool flag) {
  if (flag == isAllowEnterFit()) return;
  setPropertyWithKey(kAVAllowEnterFitMode, flag);
}

void CAVPlayer::videoSizeChanged() {
  if (movie_player_) movie_player_->repositionPlayer(nullptr);
}

const AVPropertyValue* CAVPlayer::propertyWithKey(const std::string& key) {
  auto it = properties_.find(key);
  return it == properties_.end() ? nullptr : &it->second;
}

void CAVPlayer::setPropertyWithKey(const std::string& key, AVPropertyValue value) {
  properties_[key] = value;
  if (key == kAVMediaMediaTypeProperty && movie_player_) movie_player_->setMediaType(int32_t(AVPropertyInt(&value)));
}

void CAVPlayer::onPDDataFinish() {
  if (proxy_) proxy_->queryFullscreen();
}

bool CAVPlayer::isPresenter() {
  if (!movie_player_ || !proxy_) return false;
  const AVPropertyValue* v = propertyWithKey(kAVMovieCurrentPresenterRole);
  return !v || AVPropertyTrue(v);
}

void CAVPlayer::SetPresenter(bool presenter) {
  if (!movie_player_ || !proxy_) return;
  setPropertyWithKey(kAVMovieCurrentPresenterRole, presenter);
  movie_player_->roleChanged(presenter);
}

void CAVPlayer::showEmbedControlbar(bool show) {
  if (movie_player_) movie_player_->showEmbedControlbar(show);
}

bool CAVPlayer::movieOpened() { return movie_player_ && movie_player_->movie(); }

void CAVPlayer::resetFormatSendStatus() {
  if (proxy_) proxy_->resetFormatSendStatus();
}

void CAVPlayer::startPlay() {
  if (movie_player_ && movie_player_->notAllowPlayStaus()) movie_player_->onStart(movie_player_.get());
}

void CAVPlayer::setSink(ISVSPlayerNotifySink* sink) {
  if (proxy_) proxy_->setSink(sink);
}
