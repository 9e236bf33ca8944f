/*
 * Answers questions about a movie's tracks, frame rate and display size. The free functions return
 * an error code and write through out pointers; the MovieStatics methods build on them and return
 * plain values, with 0 or false for a null movie. A process-wide dictionary holds attributes by
 * key, and a size stored there under a movie's key takes precedence over the movie's natural size.
 */
#include "moviekit/player/movie_statics.h"

#include "moviekit/util/tnd_log.h"

std::map<std::string, std::any>* gMovieDictionary = nullptr;

namespace {

// A missing argument: reported, never fatal.
bool Missing(const void* p, const char* function, int line, const char* condition) {
  if (p != nullptr) return false;
  TNDNSError2(kMovieKitModule, "%s: MovieStatics:%d: assertion failed: %s", function, line, condition);
  return true;
}

}  // namespace

OSErr MovieGetVideoMediaAndMediaHandler(const platform::media::Movie* inMovie, Media* outMedia,
                                        MediaHandler* outMediaHandler) {
  // The chain stops at the first null argument, so one call reports one at most.
  if (Missing(inMovie, __func__, 98, "inMovie != nil") || Missing(outMedia, __func__, 99, "outMedia != nil") ||
      Missing(outMediaHandler, __func__, 100, "outMediaHandler != nil")) {
    return kMovieStaticsParamErr;
  }
  *outMedia = nullptr;
  *outMediaHandler = nullptr;
  for (const platform::media::MovieTrack& t : inMovie->tracks()) {
    // The first enabled track with a frame rate counts as the video; media and handler both point
    // to it. Finding none is still a success with both null, so callers must test the pointers, as
    // frameRate does.
    if (!t.enabled || !t.has_frame_rate) continue;
    *outMedia = &t;
    *outMediaHandler = &t;
    break;
  }
  return 0;
}

OSErr IsMPEGMediaHandler(MediaHandler inMediaHandler, bool* outIsMPEG) {
  if (Missing(inMediaHandler, __func__, 29, "inMediaHandler != nil") ||
      Missing(outIsMPEG, __func__, 30, "outIsMPEG != nil")) {
    return kMovieStaticsParamErr;
  }
  *outIsMPEG = inMediaHandler->mpeg;
  return 0;
}

OSErr MediaGetStaticFrameRate(Media inMovieMedia, double* outFPS) {
  if (Missing(inMovieMedia, __func__, 40, "inMovieMedia != nil") || Missing(outFPS, __func__, 41, "outFPS != nil")) {
    return kMovieStaticsParamErr;
  }
  *outFPS = 0;
  // Samples divided by the duration in seconds: 300 samples over 6000 units at a time scale of 600
  // last 10 seconds, which gives 30. A track without samples succeeds with a rate of 0.
  const int64_t n = inMovieMedia->sample_count;
  if (n <= 0) return 0;
  const int64_t d = inMovieMedia->display_duration;
  const int32_t s = inMovieMedia->time_scale;
  // Samples without a duration have no rate (rather than a division by 0).
  if (d <= 0) return 0;
  *outFPS = double(s) * double(n) / double(d);
  return 0;
}

OSErr MPEGMediaGetStaticFrameRate(MediaHandler inMPEGMediaHandler, Fixed* outStaticFrameRate) {
  if (Missing(inMPEGMediaHandler, __func__, 74, "inMPEGMediaHandler != nil") ||
      Missing(outStaticFrameRate, __func__, 75, "outStaticFrameRate != nil")) {
    return kMovieStaticsParamErr;
  }
  *outStaticFrameRate = 0;
  // Without an encoded rate the error makes frameRate fall back to counting samples.
  if (!inMPEGMediaHandler->mpeg || inMPEGMediaHandler->encoded_frame_rate == 0) return kMovieStaticsNoInfoErr;
  *outStaticFrameRate = inMPEGMediaHandler->encoded_frame_rate;
  return 0;
}

bool MovieStatics::hasAudio(const platform::media::Movie* movie) { return movie != nullptr && movie->hasAudio(); }

bool MovieStatics::hasVideo(const platform::media::Movie* movie) { return movie != nullptr && movie->hasVideo(); }

bool MovieStatics::hasTrack_type(const platform::media::Movie* movie, uint32_t media_type) {
  if (movie == nullptr) return false;
  // Disabled tracks count here too, unlike in the search for the video track.
  for (const platform::media::MovieTrack& t : movie->tracks())
    if (t.media_type == media_type) return true;
  return false;
}

double MovieStatics::frameRate(const platform::media::Movie* movie) {
  if (movie == nullptr) return 0;
  Media media = nullptr;
  MediaHandler handler = nullptr;
  MovieGetVideoMediaAndMediaHandler(movie, &media, &handler);
  if (media == nullptr || handler == nullptr) return 0;
  bool mpeg = false;
  if (IsMPEGMediaHandler(handler, &mpeg) != 0) return 0;
  if (mpeg) {
    Fixed rate = 0;
    // Fixed has 16 fraction bits: 1638400 / 65536 is 25.0.
    if (MPEGMediaGetStaticFrameRate(handler, &rate) == 0) return double(rate) / 65536.0;
  }
  double fps = 0;
  if (MediaGetStaticFrameRate(media, &fps) != 0) return 0;
  return fps;
}

namespace {

// The display height of anamorphic and standard-definition frames.
int CorrectedHeight(int width, int height) {
  // The width stays and the height is fitted to 16:9, so 1440 by 1080 becomes 1440 by 810 and 960
  // by 720 becomes 960 by 540. The divisions are exact for these widths.
  if ((width == 1440 && height == 1080) || (width == 1280 && height == 1080) || (width == 960 && height == 720))
    return width * 9 / 16;
  // Fitted to 4:3: each of the three heights becomes 540.
  if (width == 720 && (height == 576 || height == 480 || height == 486)) return width * 3 / 4;
  return height;
}

}  // namespace

void MovieStatics::natureSize_size(const platform::media::Movie* movie, QDRect* out) {
  if (movie == nullptr || out == nullptr) return;
  QDRect r;
  std::any stored = attributeForKey(keyForMovie(movie));
  // The pointer form of any_cast gives null both for a missing entry and for a value of another
  // type, so either case falls back to the natural size instead of throwing.
  if (const auto* size = std::any_cast<platform::gfx::Size>(&stored)) {
    r.bottom = static_cast<int16_t>(static_cast<int>(size->height));
    r.right = static_cast<int16_t>(static_cast<int>(size->width));
  } else {
    const platform::gfx::Size n = movie->naturalSize();
    r.bottom = static_cast<int16_t>(static_cast<int>(n.height));
    r.right = static_cast<int16_t>(static_cast<int>(n.width));
  }
  // Runs on the truncated sizes, and on a stored size as well as a natural one. For instance, a
  // stored 720 by 576 comes out as 720 by 540.
  r.bottom = static_cast<int16_t>(CorrectedHeight(r.right, r.bottom));
  *out = r;
}

void MovieStatics::natureSize_outSize(const platform::gfx::Size* in, platform::gfx::Size* out) {
  if (in == nullptr || out == nullptr) return;
  *out = *in;
  // Taken before the height is changed. The rules are those of CorrectedHeight and must change
  // with them, but the comparison is on doubles: a width of 720.5 is left alone here, while
  // natureSize_size truncates it to 720 first.
  const double w = out->width, h = out->height;
  if ((w == 1440 && h == 1080) || (w == 1280 && h == 1080) || (w == 960 && h == 720)) {
    out->height = w * 9 / 16;
  } else if (w == 720 && (h == 576 || h == 480 || h == 486)) {
    out->height = w * 3 / 4;
  }
}

void MovieStatics::updateMovieAttribute_key(std::any value, const std::string& key) {
  // Created by the first write; until then attributeForKey finds a null dictionary and returns an
  // empty value.
  if (gMovieDictionary == nullptr) gMovieDictionary = new std::map<std::string, std::any>;
  (*gMovieDictionary)[key] = std::move(value);
}

std::any MovieStatics::attributeForKey(const std::string& key) {
  if (key.empty() || gMovieDictionary == nullptr) return {};
  auto it = gMovieDictionary->find(key);
  // The caller gets a copy; changing it does not alter the stored attribute.
  return it != gMovieDictionary->end() ? it->second : std::any{};
}

std::string MovieStatics::keyForMovie(const platform::media::Movie* movie) {
  // The address in decimal, so the key stands for this movie object and not for its content. A
  // size must be stored under this key for natureSize_size to find it.
  return std::to_string(reinterpret_cast<uintptr_t>(movie));
}

void MovieStatics::ResetForTesting() {
  delete gMovieDictionary;
  // Null again, so the next update starts a new dictionary instead of using the deleted one.
  gMovieDictionary = nullptr;
}
