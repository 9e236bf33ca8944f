/*
 * Fits packed 24-bit pictures to a requested size by cropping to its aspect ratio and then
 * shrinking. SetGeometry plans the work for a pair of sizes and grows the buffers; Process applies
 * that plan to each frame, so it needs a SetGeometry that succeeded first. The picture handed back
 * lies in the caller's frame or in a buffer that a later frame overwrites.
 */
#include "video/capture/vlx_zoom_rgb_image.h"

#include <cstring>

bool g_inSettingFlag = false;

int CVlxZoomRGBImage::RGBImageZoom(unsigned char* src, int srcWidth, int srcHeight, unsigned char* dst, int dstWidth,
                                   int dstHeight) {
  if (src == nullptr || dst == nullptr) return -1;
  if (srcWidth == dstWidth && srcHeight == dstHeight) return -1;
  // The weights divide by the destination's sides less one.
  if (srcWidth < 1 || srcHeight < 1 || dstWidth < 2 || dstHeight < 2) return -1;
  const int64_t lx = dstWidth - 1, ly = dstHeight - 1, area = lx * ly;
  const size_t srcRow = size_t(srcWidth) * 3;
  for (int64_t i = 0; i <= ly; ++i) {
    // The outer rows of both pictures coincide, and fy is the distance below row y0 in units of
    // 1/ly. From 4 rows to 3, i = 1 gives 3 / 2: y0 = 1 and fy = 1, halfway between rows 1 and 2.
    const int64_t y0 = i * (srcHeight - 1) / ly, fy = i * (srcHeight - 1) % ly;
    const unsigned char* row0 = src + size_t(y0) * srcRow;
    // At the last row fy is 0 and row0 + srcRow would lie past the picture.
    const unsigned char* row1 = fy != 0 ? row0 + srcRow : row0;
    unsigned char* out = dst + size_t(i) * size_t(dstWidth) * 3;
    for (int64_t j = 0; j <= lx; ++j) {
      const int64_t x0 = j * (srcWidth - 1) / lx, fx = j * (srcWidth - 1) % lx;
      const size_t a = size_t(x0) * 3, b = fx != 0 ? a + 3 : a;
      // The four weights add up to area, so dividing by it restores the byte range, and area / 2
      // rounds to nearest.
      const int64_t w00 = (lx - fx) * (ly - fy), w01 = fx * (ly - fy), w10 = (lx - fx) * fy, w11 = fx * fy;
      for (int c = 0; c < 3; ++c)
        out[j * 3 + c] = static_cast<unsigned char>(
            (w00 * row0[a + c] + w01 * row0[b + c] + w10 * row1[a + c] + w11 * row1[b + c] + area / 2) / area);
    }
  }
  return 0;
}

bool VlxComputeCaptureGeometry(int srcWidth, int srcHeight, int reqWidth, int reqHeight, VlxCaptureGeometry* out) {
  if (srcWidth < 1 || srcHeight < 1 || reqWidth < 1 || reqHeight < 1 || out == nullptr) return false;
  VlxCaptureGeometry g;
  const float sa = float(srcWidth) / float(srcHeight), ra = float(reqWidth) / float(reqHeight);
  if (sa > ra) {
    // 1280x720 asked for as 640x480: cropWidth = 960, cropX = (1281 - 960) / 2 = 160, then a
    // shrink to 640x480.
    g.cropWidth = int(ra * float(srcHeight));
    g.cropHeight = srcHeight;
    g.cropX = (srcWidth + 1 - g.cropWidth) / 2;
  } else if (sa < ra) {
    g.cropWidth = srcWidth;
    // 640x480 asked for as 1280x720 is cut to 640x360 at cropY 60 and stays that size.
    g.cropHeight = int(float(srcWidth) / ra);
    g.cropY = (srcHeight + 1 - g.cropHeight) / 2;
  } else {
    g.cropWidth = srcWidth;
    g.cropHeight = srcHeight;
  }
  g.needsCrop = sa != ra;
  g.needsZoom = g.cropWidth > reqWidth || g.cropHeight > reqHeight;
  g.outWidth = g.needsZoom ? reqWidth : g.cropWidth;
  g.outHeight = g.needsZoom ? reqHeight : g.cropHeight;
  *out = g;
  return true;
}

bool CVlxRGBFrameShaper::SetGeometry(int srcWidth, int srcHeight, int reqWidth, int reqHeight) {
  // A refused size leaves the earlier geometry and source size in force, as nothing is written
  // before the check passes.
  if (!VlxComputeCaptureGeometry(srcWidth, srcHeight, reqWidth, reqHeight, &m_geometry)) return false;
  m_srcWidth = srcWidth;
  m_srcHeight = srcHeight;
  const VlxCaptureGeometry& g = m_geometry;
  if (g.cropWidth != srcWidth && m_crop.size() < size_t(g.cropWidth) * size_t(g.cropHeight) * 3)
    m_crop.resize(size_t(g.cropWidth) * size_t(g.cropHeight) * 3);
  if (g.needsZoom && m_zoom.size() < size_t(reqWidth) * size_t(reqHeight) * 3)
    m_zoom.resize(size_t(reqWidth) * size_t(reqHeight) * 3);
  return true;
}

bool CVlxRGBFrameShaper::Process(const uint8_t* frame, size_t length, const uint8_t** out, size_t* outLength) {
  const VlxCaptureGeometry& g = m_geometry;
  const size_t srcRow = size_t(m_srcWidth) * 3;
  // m_srcWidth is 0 until a geometry has been accepted. This return leaves both outputs untouched,
  // and bytes beyond the picture are ignored.
  if (frame == nullptr || m_srcWidth == 0 || length < srcRow * size_t(m_srcHeight)) return false;
  const uint8_t* picture = frame;
  if (g.needsCrop) {
    if (g.cropWidth == m_srcWidth) {
      picture = frame + size_t(g.cropY) * srcRow;  // only rows go: no copy
    } else {
      const size_t row = size_t(g.cropWidth) * 3;
      for (int y = 0; y < g.cropHeight; ++y)
        std::memcpy(m_crop.data() + size_t(y) * row, frame + size_t(g.cropY + y) * srcRow + size_t(g.cropX) * 3,
                    row);
      picture = m_crop.data();
    }
  }
  if (!g.needsZoom) {
    *out = picture;
    *outLength = size_t(g.cropWidth) * size_t(g.cropHeight) * 3;
    return true;
  }
  // needsZoom means that a side differs, so the refusal of equal sizes cannot occur here; a
  // requested side of 1 does fail.
  if (CVlxZoomRGBImage::RGBImageZoom(const_cast<uint8_t*>(picture), g.cropWidth, g.cropHeight, m_zoom.data(),
                                     g.outWidth, g.outHeight) != 0) {
    *out = nullptr;
    *outLength = 0;
    return false;
  }
  *out = m_zoom.data();
  *outLength = size_t(g.outWidth) * size_t(g.outHeight) * 3;
  return true;
}
