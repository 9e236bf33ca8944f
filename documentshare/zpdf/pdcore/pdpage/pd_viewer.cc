/*
 * Holds the one installed viewer and the default behaviour of two of its services.
 */
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"

#include <cmath>

#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"

namespace {
PDViewer* g_viewer = nullptr;
}

tagPDPoint PDViewer::ConvertPixelToTwip(long x, long y) {
  // A zoom of zero or less counts as 1. At zoom 2, pixel 100 becomes 100 * 15 / 2 = 750 twips.
  const double zoom = DvGetZoomFactor() > 0 ? DvGetZoomFactor() : 1.0;
  return {static_cast<int32_t>(std::lround(static_cast<double>(x) * 15 / zoom)),
          static_cast<int32_t>(std::lround(static_cast<double>(y) * 15 / zoom))};
}

void PDViewer::SendPDSnapshot(unsigned long image) { DeleteGCObject(image); }

void PDSetViewer(PDViewer* viewer) { g_viewer = viewer; }
PDViewer* PDGetViewer() { return g_viewer; }
