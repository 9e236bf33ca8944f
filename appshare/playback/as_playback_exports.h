// The entry points of the bundle shareplayback, as its user binds them by
// name. The controller behind them is as_playback_ctrl.h.
#pragma once

#include <cstdint>

#include "appshare/playback/as_playback_ctrl.h"
#include "platform/base/export.h"

extern "C" {
// 1 when the controller was made, 0 when one exists; starts the image
// engines either way.
QVX_EXPORT int KQNewInstance(PlaybackHostCallback host);
QVX_EXPORT int KQDeleteInstance();
QVX_EXPORT int AsHandleData(const uint8_t* data, uint32_t length, const uint8_t* companion, uint32_t companionLength,
                            uint8_t* changed);
QVX_EXPORT int AsHandlePduData(const uint8_t* data, uint32_t length, const uint8_t* companion,
                               uint32_t companionLength);
QVX_EXPORT int AsHandlePdu(const uint8_t* packet, uint32_t length, const uint8_t* companion, uint32_t companionLength,
                           uint8_t* handled, uint8_t* changed);
QVX_EXPORT ASOffScreen* AsGetOffScreenData(int* width, int* height);
QVX_EXPORT int32_t AsGetCursorData(const PixMap** first, const PixMap** second);
// Forgets every cached item and held PDU; the image keeps its pixels.
QVX_EXPORT void AsQvx2Clear();
QVX_EXPORT void KQ_TRACE();
}
