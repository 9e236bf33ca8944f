// Shrinking and aspect cropping of packed 24-bit pictures (three bytes per
// pixel, rows without padding), for cameras that deliver RGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/export.h"

// True while a camera settings dialog runs; there is none here, so it stays
// false.
QVX_EXPORT extern bool g_inSettingFlag;

class CVlxZoomRGBImage {
 public:
  // Bilinear, integer arithmetic. 0 done; -1 for a null buffer, equal
  // sizes, or a side below 2 (or below 1 for the source).
  static int RGBImageZoom(unsigned char* src, int srcWidth, int srcHeight, unsigned char* dst, int dstWidth,
                          int dstHeight);
};

// How a source picture becomes the requested size: cropped to the requested
// aspect ratio, centred, then shrunk when still larger. Never enlarged.
struct VlxCaptureGeometry {
  bool needsCrop = false;
  bool needsZoom = false;
  int cropX = 0;
  int cropY = 0;
  int cropWidth = 0;
  int cropHeight = 0;
  int outWidth = 0;  // the requested size when zooming, else the crop size
  int outHeight = 0;
};
// False for a side below 1.
bool VlxComputeCaptureGeometry(int srcWidth, int srcHeight, int reqWidth, int reqHeight, VlxCaptureGeometry* out);

// Applies a geometry to 24-bit frames, in buffers that grow only.
class CVlxRGBFrameShaper {
 public:
  bool SetGeometry(int srcWidth, int srcHeight, int reqWidth, int reqHeight);
  const VlxCaptureGeometry& geometry() const { return m_geometry; }
  // The shaped picture, pointing into the frame (only rows cropped) or into
  // a buffer of the shaper; false for a frame shorter than the source.
  bool Process(const uint8_t* frame, size_t length, const uint8_t** out, size_t* outLength);

 private:
  int m_srcWidth = 0;
  int m_srcHeight = 0;
  VlxCaptureGeometry m_geometry;
  std::vector<uint8_t> m_crop;
  std::vector<uint8_t> m_zoom;
};
