// Finds "shareplayback.bundle" beside the application, loads its code and
// reaches its exports by name, each once a load. Each wrapper answers a fixed
// value when the bundle or the export is missing, so the plug-in runs (with
// an empty view) without a decoder.
#pragma once

#include <cstdint>
#include <functional>

#include "appshare/playback/as_playback_ctrl.h"

int LoadSharePlaybackComponent();
int FreeSharePlaybackComponent();

int KQPlaybackNewInstance(PlaybackHostCallback draw);
int KQPlaybackDeleteInstance();
int SharePlaybackHandleData(const uint8_t* data, uint32_t length, const uint8_t* extra, uint32_t extraLength,
                            uint8_t* changed);
int SharePlaybackHandlePdu(const uint8_t* data, uint32_t length, const uint8_t* extra, uint32_t extraLength,
                           uint8_t* handled, uint8_t* changed);
ASOffScreen* SharePlaybackGetOffScreenData(int* width, int* height);
int32_t SharePlaybackGetCursorData(const PixMap** first, const PixMap** second);
int SharePlaybackQvx2Clear();

// Tests: exports come from lookup instead of a bundle (null restores it).
void SetSharePlaybackLookupForTesting(std::function<void*(const char* name)> lookup);
