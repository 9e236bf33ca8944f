#include "platform/media/movie_file_types.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cctype>
#include <set>

namespace platform::media {

namespace {

// The containers movies are played from, by demuxer name, with the
// extensions they go by where FFmpeg lists none (or misses common ones).
struct Container {
  const char* demuxer;
  const char* more;
};
constexpr Container kContainers[] = {
    {"mov", "qt"},     {"matroska", ""},       {"avi", ""},     {"flv", ""},      {"ogg", "ogv,oga"},
    {"mp3", ""},       {"aac", ""},            {"flac", ""},    {"dv", ""},       {"m4v", ""},
    {"wav", "wav"},    {"aiff", "aif,aiff,aifc"}, {"caf", "caf"}, {"mpeg", "mpg,mpeg"},
    {"mpegts", "ts,m2ts,mts"}, {"mpegvideo", "m1v,m2v"}, {"asf", "asf,wmv,wma"}, {"ac3", ""},
};

// Still pictures that a movie container's demuxer also names.
constexpr const char* kNotMovies[] = {"avif", "heic", "heif"};

void AddList(const char* list, std::set<std::string>& out) {
  if (list == nullptr) return;
  std::string item;
  for (const char* p = list;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (!item.empty() &&
          std::none_of(std::begin(kNotMovies), std::end(kNotMovies), [&](const char* n) { return item == n; }))
        out.insert(item);
      item.clear();
      if (*p == '\0') break;
    } else {
      item += char(std::tolower(static_cast<unsigned char>(*p)));
    }
  }
}

}  // namespace

const std::vector<std::string>& MovieFileTypes() {
  static const std::vector<std::string> types = [] {
    std::set<std::string> found;
    for (const Container& c : kContainers) {
      const AVInputFormat* f = av_find_input_format(c.demuxer);
      if (f == nullptr) continue;
      AddList(f->extensions, found);
      AddList(c.more, found);
    }
    return std::vector<std::string>(found.begin(), found.end());
  }();
  return types;
}

}  // namespace platform::media
