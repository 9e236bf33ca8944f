// The one playback controller behind the bundle's entry points: it owns
// the share context (its first member: callbacks reach the controller
// through the context's owner), the inflate work buffer, the shared
// off-screen image and the pointer, and walks the three framings of a
// recorded share record (record, PDU block, packet) into the dispatcher.
// Single-threaded; one controller per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "appshare/playback/as_mac_pointer.h"
#include "appshare/playback/as_playback_owner.h"
#include "appshare/playback/as_quickdraw.h"
#include "appshare/tshapi/ts_asce.h"
#include "platform/gfx/raster/bitmap32.h"

// kind 1: a missing cached item (a = cache PDU id, b = cache index);
// kind 2: the host's drawing port (into p).
using PlaybackHostCallback = int (*)(int kind, int a, int b, void* p);

// The PDU types playback passes on; every other one is skipped.
bool IsPlayBackNeededPdu(uint8_t type);
// Reverse the first length bytes of buffer in place; the second only on a
// little-endian host (on a big-endian one the bytes are already in order).
void SwapByte(uint8_t* buffer, size_t length);
void SwapOnlyForeLittleEndian(uint8_t* buffer, size_t length);

class CSharePlayBackCtrl final : public ISharePlayBackOwner {
 public:
  static constexpr uint32_t kWorkBufferSize = 500512;
  static constexpr uint32_t kInitialWidth = 1920, kInitialHeight = 1200;

  explicit CSharePlayBackCtrl(PlaybackHostCallback host);
  ~CSharePlayBackCtrl();
  CSharePlayBackCtrl(const CSharePlayBackCtrl&) = delete;
  CSharePlayBackCtrl& operator=(const CSharePlayBackCtrl&) = delete;

  int Initialize();

  // Keeps an image of the same size (and its pixels); otherwise a new one
  // erased to dark cyan. 0 when it cannot be made (no image then).
  int CreateOffScreen(uint32_t width, uint32_t height, int depth);
  void CloseOffScreen();
  void OnUpdateLocalInfo(int16_t width, int16_t height) override;
  ASOffScreen* GetOffScreen(int* width, int* height);
  // For the drawing callbacks: marks the image changed.
  ASOffScreen* GetOffscreenForPlaybackDraw() override;

  // The pointer's top-left corner as (x << 16) | (y & 0xFFFF) with its two
  // pixel maps, or -1 (outs untouched) before a shape and a position.
  int32_t GetCursorData(const PixMap** first, const PixMap** second);
  int OnGetDrawViewPort(void** port);
  int OnRequestCachePdu(uint32_t cachePduId, uint16_t cacheIndex) override;
  int OnPointerMove(TSPoint16 position) override;
  int ChangeToMonoPointer(TSPoint16 hotSpot, uint16_t width, uint16_t height, const uint8_t* andMask,
                          const uint8_t* xorMask) override;
  int ChangeToColorPointer(TSPoint16 hotSpot, uint16_t width, uint16_t height, int bits, const uint8_t* mask,
                           const uint8_t* colour) override;

  // changed: 0 nothing, 1 the pointer, 2 the image; the largest wins.
  void HandleAsData(const uint8_t* data, uint32_t length, const uint8_t* companion, uint32_t companionLength,
                    uint8_t* changed);
  void HandleASPduData(const uint8_t* block, uint32_t length, const uint8_t* companion, uint32_t companionLength,
                       uint8_t* changed);
  void HandleASPdu(const uint8_t* packet, uint32_t length, const uint8_t* companion, uint32_t companionLength,
                   uint8_t* handled, uint8_t* changed);

  tagTsAsce context;
  PlaybackHostCallback hostCallback = nullptr;
  uint8_t* workBuffer = nullptr;
  uint32_t workBufferSize = 0;
  uint32_t imageWidth = 0, imageHeight = 0;
  std::unique_ptr<ASOffScreen> offScreen;
  CASMacPointer pointer;
  uint8_t pointerChanged = 0;
  uint8_t imageChanged = 0;
};

extern CSharePlayBackCtrl* g_sharePlayBackCtrl;

// Tests: no controller, as before the first KQNewInstance.
void ResetSharePlayBackForTesting();
