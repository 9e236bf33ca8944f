/*
 * Passes the player's commands on to a movie and reports play states to one event sink. Play,
 * pause and stop act on the movie first, then go through OnStateChange, which records the state
 * and tells the sink. Seek and the position and duration getters convert the movie's scaled times
 * with the two free functions. Position, rate and volume are read from the movie at each call;
 * only the state is kept here.
 */
#include "embedded/inlayplayer/movie/pd_movie_control.h"

#include "embedded/inlayplayer/movie/moov_ctrl_view.h"
#include "platform/media/movie.h"

long MovieTimeToSeconds(int64_t value, int32_t scale) {
  // Scale 0 would divide by zero. 1500 at scale 600 is 2.5 seconds and gives 2.
  if (scale == 0) return 0;
  return static_cast<long>(value / scale);
}

int64_t MillisecondsToMovieTime(long ms, int32_t scale) {
  // Multiplying first keeps the part of a second: 1500 ms at scale 600 gives 900, where 1500 /
  // 1000 first would give 600.
  return static_cast<int64_t>(scale) * static_cast<int64_t>(ms) / 1000;
}

CPDMovieControl::CPDMovieControl(platform::media::Movie* movie, CMoovCtrlView* player)
    : m_pCtrlView(player), m_pMovie(movie) {}

CPDMovieControl::~CPDMovieControl() {
  m_pMovie = nullptr;
  m_pCtrlView = nullptr;
}

bool CPDMovieControl::InitializeQT(IQTEventSink* sink) {
  m_pEventSink = sink;
  return true;
}

void CPDMovieControl::Play() {
  if (m_pMovie == nullptr) return;
  m_pMovie->play();
  OnStateChange(VIDEO_STATUS_PLAYING);
  if (m_pCtrlView != nullptr) m_pCtrlView->Show();
}

void CPDMovieControl::Pause() {
  if (m_pMovie == nullptr) return;
  m_pMovie->stop();
  OnStateChange(VIDEO_STATUS_PAUSED);
}

bool CPDMovieControl::Stop() {
  if (m_pMovie == nullptr) return false;
  m_pMovie->gotoBeginning();
  m_pMovie->stop();
  OnStateChange(VIDEO_STATUS_STOPPED);
  return true;
}

void CPDMovieControl::OnStateChange(VIDEO_STATUS s) {
  if (m_pMovie == nullptr) return;
  const VIDEO_STATUS previous = m_nState;
  // Set before the sink is called, so a sink that asks State() gets the new one.
  m_nState = s;
  if (m_pEventSink != nullptr) {
    m_pEventSink->OnPlayStateChange(previous, s);
    m_pEventSink->UpdateMovieStatus();
  }
}

void CPDMovieControl::Seek(long ms) {
  if (m_pMovie == nullptr) return;
  const int32_t scale = m_pMovie->timeScale();
  m_pMovie->setCurrentTime(platform::media::TimeValue{MillisecondsToMovieTime(ms, scale), scale});
}

void CPDMovieControl::GoToTime(long seconds) {
  if (m_pMovie == nullptr) return;
  const int32_t scale = m_pMovie->timeScale();
  m_pMovie->setCurrentTime(platform::media::TimeValue{static_cast<int64_t>(scale) * seconds, scale});
}

long CPDMovieControl::GetCurrentPosition() const {
  if (m_pMovie == nullptr) return 0;
  const auto t = m_pMovie->currentTime();
  return MovieTimeToSeconds(t.value, t.scale);
}

long CPDMovieControl::GetDuration() const {
  if (m_pMovie == nullptr) return 0;
  const auto t = m_pMovie->duration();
  return MovieTimeToSeconds(t.value, t.scale);
}

long CPDMovieControl::GetMovieTimeScale() const { return m_pMovie != nullptr ? m_pMovie->timeScale() : 0; }
// Goes by the movie's rate, not m_nState, so it can differ from State().
bool CPDMovieControl::IsPlaying() const { return m_pMovie != nullptr && m_pMovie->rate() != 0; }
float CPDMovieControl::GetVolume() const { return m_pMovie != nullptr ? m_pMovie->volume() : 0; }

void CPDMovieControl::SetVolume(float v) {
  if (m_pMovie != nullptr) m_pMovie->setVolume(v);
}

void CPDMovieControl::SetMuted(bool muted) {
  if (m_pMovie != nullptr) m_pMovie->setMuted(muted);
}
