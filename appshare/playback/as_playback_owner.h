// What the share context's callbacks reach of the controller that owns the
// context: the shared image to draw into, and the desktop size, pointer and
// cache requests the session records carry. The controller implements it;
// the callbacks find it as the context's owner.
#pragma once

#include <cstdint>

#include "appshare/playback/as_quickdraw.h"
#include "appshare/tshapi/ts_asce.h"
#include "platform/gfx/raster/bitmap32.h"

// The shared 32-bit image and the port drawing into it goes through.
struct ASOffScreen {
  platform::gfx::raster::Bitmap32 bits;
  GrafPort port;
};

class ISharePlayBackOwner {
 public:
  virtual void OnUpdateLocalInfo(int16_t width, int16_t height) = 0;
  // For the drawing callbacks: marks the image changed.
  virtual ASOffScreen* GetOffscreenForPlaybackDraw() = 0;
  virtual int OnRequestCachePdu(uint32_t cachePduId, uint16_t cacheIndex) = 0;
  virtual int OnPointerMove(TSPoint16 position) = 0;
  virtual int ChangeToMonoPointer(TSPoint16 hotSpot, uint16_t width, uint16_t height, const uint8_t* andMask,
                                  const uint8_t* xorMask) = 0;
  virtual int ChangeToColorPointer(TSPoint16 hotSpot, uint16_t width, uint16_t height, int bits,
                                   const uint8_t* mask, const uint8_t* colour) = 0;

 protected:
  ~ISharePlayBackOwner() = default;
};

// The owner of a context (null when it has none). The owner is stored as
// this interface, so the cast back is to the same type.
inline ISharePlayBackOwner* TShOwnerOf(tagTsAsce* context) {
  return context ? static_cast<ISharePlayBackOwner*>(context->owner) : nullptr;
}
