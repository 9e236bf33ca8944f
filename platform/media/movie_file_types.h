// The file types movies open from: the extensions that FFmpeg's demuxers
// for movie and sound containers answer to, lower case, without the dot,
// sorted and each once. Only containers this FFmpeg has count; a container
// that names no extensions of its own is known by its usual ones. Still
// pictures, subtitles and text, which FFmpeg also reads, are not movies.
#pragma once

#include <string>
#include <vector>

namespace platform::media {

// Computed once; any thread.
const std::vector<std::string>& MovieFileTypes();

}  // namespace platform::media
