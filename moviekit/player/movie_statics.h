// Movie queries the player stands on: audio and video presence, the
// display size with anamorphic and standard-definition corrections, and
// the static frame rate, over four plain functions that walk a movie's
// tracks as the movie toolbox did. A process-wide attribute store keeps
// what the player learnt about a movie (its display size) under a key of
// the movie's identity.
//
// The four functions report a missing argument (function, source, line,
// condition) through the framework's error log and answer -50 with their
// outputs untouched; they never stop the process. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>

#include "platform/base/export.h"
#include "platform/gfx/size.h"
#include "platform/media/movie.h"
#include "platform/media/movie_track.h"

// The toolbox's handles: a movie's media and its handler both name a track.
using Media = const platform::media::MovieTrack*;
using MediaHandler = const platform::media::MovieTrack*;
using OSErr = int16_t;
using Fixed = int32_t;  // 16.16

inline constexpr OSErr kMovieStaticsParamErr = -50;
// The handler has no public information of that kind.
inline constexpr OSErr kMovieStaticsNoInfoErr = -2012;

// A QuickDraw rectangle.
struct QDRect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
  friend bool operator==(const QDRect&, const QDRect&) = default;
};

extern "C" {
QVX_EXPORT OSErr MovieGetVideoMediaAndMediaHandler(const platform::media::Movie* inMovie, Media* outMedia,
                                                  MediaHandler* outMediaHandler);
QVX_EXPORT OSErr IsMPEGMediaHandler(MediaHandler inMediaHandler, bool* outIsMPEG);
QVX_EXPORT OSErr MediaGetStaticFrameRate(Media inMovieMedia, double* outFPS);
QVX_EXPORT OSErr MPEGMediaGetStaticFrameRate(MediaHandler inMPEGMediaHandler, Fixed* outStaticFrameRate);
}

// The attribute store; null until the first store.
QVX_EXPORT extern std::map<std::string, std::any>* gMovieDictionary;

class QVX_EXPORT MovieStatics {
 public:
  static bool hasAudio(const platform::media::Movie* movie);
  static bool hasVideo(const platform::media::Movie* movie);
  static bool hasTrack_type(const platform::media::Movie* movie, uint32_t media_type);
  static double frameRate(const platform::media::Movie* movie);
  static void natureSize_size(const platform::media::Movie* movie, QDRect* out);
  static void natureSize_outSize(const platform::gfx::Size* in, platform::gfx::Size* out);
  static void updateMovieAttribute_key(std::any value, const std::string& key);
  // Empty for an unknown key, an empty key or an empty store.
  static std::any attributeForKey(const std::string& key);
  // The store's key of a movie: its whole pointer value in decimal.
  static std::string keyForMovie(const platform::media::Movie* movie);
  // Drops the store (reset hook).
  static void ResetForTesting();
};
