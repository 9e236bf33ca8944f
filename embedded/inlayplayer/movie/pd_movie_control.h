// The thin wrapper of a movie that the movie player drives: play, pause,
// stop, seeks in milliseconds or whole seconds, and the state it reports
// to the player's event sink. Every operation does nothing (or answers 0)
// without a movie. Owns neither the movie nor the player.
#pragma once

#include <cstdint>

#include "embedded/inlayplayer/player_base.h"

namespace platform::media {
class Movie;
}

class CMoovCtrlView;

class CPDMovieControl {
 public:
  CPDMovieControl(platform::media::Movie* movie, CMoovCtrlView* player);
  ~CPDMovieControl();

  bool InitializeQT(IQTEventSink* sink);
  void Terminate() { m_pEventSink = nullptr; }
  void Play();
  void Pause();
  bool Stop();
  void OnStateChange(VIDEO_STATUS s);
  void Seek(long ms);
  void GoToTime(long seconds);
  void GoToStartTime() { GoToTime(0); }
  void GoToEndTime() { GoToTime(GetDuration()); }
  // Whole seconds.
  long GetCurrentPosition() const;
  long GetDuration() const;
  long GetMovieTimeScale() const;
  bool IsPlaying() const;
  float GetVolume() const;
  void SetVolume(float v);
  void SetMuted(bool muted);
  platform::media::Movie* GetMovie() const { return m_pMovie; }
  VIDEO_STATUS State() const { return m_nState; }

 private:
  CMoovCtrlView* m_pCtrlView;
  platform::media::Movie* m_pMovie;
  IQTEventSink* m_pEventSink = nullptr;
  VIDEO_STATUS m_nState = VIDEO_STATUS_NONE;
};

// A movie time as whole seconds: value / scale, truncated, 0 for scale 0.
long MovieTimeToSeconds(int64_t value, int32_t scale);
// Milliseconds as a value in the time scale: scale × ms / 1000 in 64 bits.
int64_t MillisecondsToMovieTime(long ms, int32_t scale);
