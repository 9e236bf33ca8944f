#include "moviekit/common/av_movie_volume.h"

extern "C" {
const char* const kAVMovieVolumeNotification = "AVMovieVolumeNotification";
const char* const kAVMovieVolumeKey = "AVMovieVolumetKey";
}
