// Keeps the formats the open camera offers and picks the one to capture for
// a capture class, remembering the current choice so that the capture only
// changes when the choice does. No lock; used under the controller's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "video/SvcClientEngine/vlx_encode_control_types.h"

class CVlxCameraListAnalyzer {
 public:
  static CVlxCameraListAnalyzer* xCreate(IVlxEncodeControllerForEngine* controller);
  static int32_t xDestroy(CVlxCameraListAnalyzer*& analyzer);

  int32_t SetCameraList(int count, const VlxCameraCapability* list, bool& same);
  // Reads only its arguments.
  int32_t SearchCameraParam(int count, const VlxCameraCapability* list, VlxCaptureType type,
                            VlxCameraCapability* out) const;
  int32_t GetCameraCaptureParam(VlxCaptureType type, VlxCameraCapability* out, bool& changed);
  int32_t GetDenoiseType(bool& out, const VlxCameraCapability* cap) const;
  bool xCheckIfSameCamera(int count, const VlxCameraCapability* list) const;

  // Index of the nearest qualifying format, or -1.
  static int xFilterCaptureParamBest(int count, const VlxCameraCapability* list, uint32_t minWidth,
                                     uint32_t minHeight, float minFps);

  const VlxCameraCapability& CurrentCapability() const { return m_current; }
  void SetCurrentCapability(const VlxCameraCapability& cap) { m_current = cap; }
  bool IsInitialized() const { return m_bInitialized; }

  // Tie-break priority of pixel types 0 to 15 (higher wins).
  static const int m_nPriorityColorSpace[16];

 private:
  explicit CVlxCameraListAnalyzer(IVlxEncodeControllerForEngine* controller) : m_pController(controller) {}

  std::vector<VlxCameraCapability> m_list;
  IVlxEncodeControllerForEngine* m_pController;  // kept, not used
  bool m_bInitialized = false;
  VlxCameraCapability m_current{1, 120, 90, 15.0f, 15.0f};
};
