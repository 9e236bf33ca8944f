// A movie as the players use it: open a file or file URL, play and stop at a
// rate, go to a time, volume and mute, natural size, and the picture of
// the current time. Time runs on the platform clock (ProcessClock) while
// the movie plays; a timer on the run loop of the thread that opened it
// moves the time on and delivers the time-change, end and rate-change
// events there, so a test's manual clock drives all of it. Each movie
// decodes its pictures on one thread of its own, stopped by a flag and
// joined when the movie goes. Loops are off: play stops at the end.
//
// Everything but the decode thread is for the opening thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_buffers.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/gfx/size.h"
#include "platform/media/movie_file.h"

namespace platform::audio {
class Backend;
}

namespace platform::media {

class Movie;

// A decoded picture as native words 0xFFRRGGBB (opaque), rows from the top.
struct MoviePicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> words;
};

// Where movies opened from now on play their sound: a backend (borrowed;
// it must outlive those movies) and the loop its paced units time
// themselves on (null: a thread of their own). Null backend: no sound.
// The host sets it when it starts the layer and clears it when it stops.
void SetMovieAudioOutput(audio::Backend* backend, RunLoop* loop);
// The same for a device played as the layer's sound server is: a movie's
// unit runs only while it plays (its stop drops what the device holds),
// and the latency it reports counts on any clock (tests).
void SetMovieServerOutputForTesting(audio::Backend* backend, RunLoop* loop);

// Starting the layer gives movies the sound server (or, without one, the
// null device) unless an output was set; stopping closes what starting
// opened. Both for the thread that opens movies; counted, so nested
// starts need as many stops.
void StartMovieLayer(const std::string& client_name);
void StopMovieLayer();
// Closes what the layer opened and clears the output (tests).
void ResetMovieLayerForTesting();

// Events of a movie; all methods default to nothing. Not owned.
class MovieDelegate {
 public:
  virtual ~MovieDelegate() = default;
  virtual void movieTimeDidChange(Movie&) {}
  virtual void movieDidEnd(Movie&) {}
  virtual void movieRateDidChange(Movie&) {}
};

// A tap on a movie's sound before it reaches the output. Its callbacks
// run on the movie's audio render thread: reset before the first slice
// and whenever the rate or the largest slice grows, process for every
// slice (two buffers of planar float samples, left and right, at the
// movie's rate; what it leaves in out is played), finalize once when the
// insert is replaced or the movie goes. Not owned by the movie.
class MovieAudioInsert {
 public:
  virtual ~MovieAudioInsert() = default;
  // time_ms: the movie time of the slice's first frame.
  virtual int32_t process(uint32_t frames, int64_t time_ms, const audio::AudioBufferList& in,
                          audio::AudioBufferList& out) = 0;
  virtual int32_t reset(double sample_rate, uint32_t max_frames, double* latency, double* tail_time) = 0;
  virtual void finalize() = 0;
};

// The movie's sound path, when it has one.
class MovieAudioContext {
 public:
  virtual ~MovieAudioContext() = default;
  virtual double sampleRate() const = 0;
  // Replaces the insert; the one replaced is finalized. Null removes it
  // without finalizing (its owner is going). Any thread but the render
  // thread.
  virtual int32_t registerInsert(MovieAudioInsert* insert) = 0;
};

class Movie {
 public:
  using Factory = std::function<std::unique_ptr<Movie>(const std::string& url)>;

  // The factory's movie, or one over FFmpeg; null when the file cannot be
  // read.
  static std::unique_ptr<Movie> Open(const std::string& path_or_url);
  // Null restores the FFmpeg movies. For tests that need a movie of their
  // own (a long one, one whose open runs the loop).
  static void SetFactoryForTesting(Factory factory);

  virtual ~Movie() = default;

  virtual const std::string& url() const = 0;
  virtual TimeValue duration() const = 0;
  virtual TimeValue currentTime() const = 0;
  // Clamped to 0 .. duration; sends a time change.
  virtual void setCurrentTime(TimeValue t) = 0;
  virtual int32_t timeScale() const = 0;
  // Sample aspect applied; zero for sound only.
  virtual gfx::Size naturalSize() const = 0;
  virtual bool hasVideo() const = 0;
  virtual bool hasAudio() const = 0;
  // Its tracks; none unless the movie knows them.
  virtual const std::vector<MovieTrack>& tracks() const;

  // Rate 1 from the current time (from the start when at the end).
  virtual void play() = 0;
  // Rate 0; the time stays. Playing through the sound server, whose
  // stream goes with the stop, it stays at the sound being heard (the
  // picture shown); at its end the stream stays until its sound is heard.
  virtual void stop() = 0;
  virtual void gotoBeginning() = 0;
  virtual float rate() const = 0;
  virtual void setRate(float rate) = 0;
  // 0 to 1; any thread may read it.
  virtual float volume() const = 0;
  virtual void setVolume(float volume) = 0;
  virtual bool muted() const = 0;
  virtual void setMuted(bool muted) = 0;

  virtual void setDelegate(MovieDelegate* delegate) = 0;
  // Null without sound or without a sound output.
  virtual MovieAudioContext* audioContext() { return nullptr; }
  // The picture of the current time, waiting for the decode thread when it
  // is not ready yet; empty without a picture stream. While it plays with
  // sound on an output that reports a latency, the picture of the sound
  // being heard: that much behind the time.
  virtual gfx::Image currentPicture();
  // The same without a conversion (what a view draws); null without a
  // picture. The picture is shared and never changes. Both come at the
  // natural size, or at the size setPictureSize asked for.
  virtual std::shared_ptr<const MoviePicture> currentNativePicture() = 0;
  // The size in pixels its pictures are drawn at: those decoded from now
  // on come scaled to it as they are decoded (the current one is decoded
  // again), rather than at the natural size; an empty size asks for the
  // natural size again. A movie may ignore it (the default does).
  virtual void setPictureSize(gfx::Size) {}
};

// A movie opened on a thread of its own, for an address whose server may
// answer slowly or not at all: the opening thread's loop runs on meanwhile
// (its views draw, its events are answered). done runs once, on the loop
// of the thread that started the open, with the movie, or null when it did
// not open; never inside Start. The open begins on the loop's next turn.
// Going before done runs abandons the open: done never runs, and the reads
// being waited on end at once. The test factory, when set, makes the movie
// on the loop. For the starting thread.
class MovieOpening {
 public:
  using Done = std::function<void(std::unique_ptr<Movie> movie)>;
  static std::unique_ptr<MovieOpening> Start(const std::string& path_or_url, Done done);
  ~MovieOpening();
  MovieOpening(const MovieOpening&) = delete;
  MovieOpening& operator=(const MovieOpening&) = delete;

  struct State;

 private:
  explicit MovieOpening(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace platform::media
