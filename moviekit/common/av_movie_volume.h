// The exported names of the pop-up volume panel.
#pragma once

#include "platform/base/export.h"

extern "C" {
QVX_EXPORT extern const char* const kAVMovieVolumeNotification;
QVX_EXPORT extern const char* const kAVMovieVolumeKey;
}
