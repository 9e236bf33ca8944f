/*
 * Chooses a capture format by filtering the camera's list against the minimum size and rate of a
 * capture class and taking the closest match. SetCameraList must succeed before
 * GetCameraCaptureParam, which searches the stored list through SearchCameraParam and
 * xFilterCaptureParamBest and then compares the result with m_current. A new list leaves m_current
 * alone, so a change is reported only when the chosen format itself differs.
 */
#include "video/SvcClientEngine/vlx_camera_list_analyzer.h"

#include <cmath>
#include <cstring>

#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxCameraListAnalyzer";

// Keeps the type inside the 16 entries of m_nPriorityColorSpace before it is used as an index.
bool HasPriority(int32_t type) { return type >= 0 && type <= 15; }

}  // namespace

// Types 2 and 5 rank highest, then 3; type 0 ranks below all the others.
const int CVlxCameraListAnalyzer::m_nPriorityColorSpace[16] = {-1, 0, 2, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

CVlxCameraListAnalyzer* CVlxCameraListAnalyzer::xCreate(IVlxEncodeControllerForEngine* controller) {
  return new CVlxCameraListAnalyzer(controller);
}

int32_t CVlxCameraListAnalyzer::xDestroy(CVlxCameraListAnalyzer*& analyzer) {
  delete analyzer;
  analyzer = nullptr;
  return VLX_S_OK;
}

// Compares the raw bytes in order, so the same formats listed in another order count as a
// different camera. Two empty lists match without looking at the pointer.
bool CVlxCameraListAnalyzer::xCheckIfSameCamera(int count, const VlxCameraCapability* list) const {
  if (count < 0 || static_cast<size_t>(count) != m_list.size()) return false;
  if (count == 0) return true;
  return list != nullptr && std::memcmp(list, m_list.data(), sizeof(VlxCameraCapability) * m_list.size()) == 0;
}

int32_t CVlxCameraListAnalyzer::SetCameraList(int count, const VlxCameraCapability* list, bool& same) {
  if (count <= 0 || list == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(nCapNum)");
    return VLX_E_INVALIDARG;
  }
  if (xCheckIfSameCamera(count, list)) {
    same = true;
    return VLX_S_OK;
  }
  m_list.assign(list, list + count);
  same = false;
  m_bInitialized = true;
  return VLX_S_OK;
}

// The distance is the extra width plus the extra height. For a minimum of 640x360, 640x480 scores
// 0 + 120 = 120 and beats 800x600 with 160 + 240 = 400.
int CVlxCameraListAnalyzer::xFilterCaptureParamBest(int count, const VlxCameraCapability* list, uint32_t minWidth,
                                                    uint32_t minHeight, float minFps) {
  if (count <= 0 || list == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(nCapNum)");
    return -1;
  }
  int best = -1;
  uint64_t bestDistance = 0;
  for (int i = 0; i < count; ++i) {
    const VlxCameraCapability& c = list[i];
    // Skipping smaller sizes first also keeps the unsigned subtractions below from wrapping.
    if (c.dwWidth < minWidth || c.dwHeight < minHeight) continue;
    // The top rate has an upper limit too, so a format listed with a maximum of 60 is passed over
    // whatever its size.
    if (!(minFps <= c.fMaxFps && c.fMaxFps <= 30.0f)) continue;
    const uint64_t distance = uint64_t{c.dwWidth - minWidth} + uint64_t{c.dwHeight - minHeight};
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      continue;
    }
    if (distance != bestDistance) continue;
    const VlxCameraCapability& b = list[best];
    // On equal distance the earlier format stays if either type has no table entry.
    if (!HasPriority(c.eVideoType) || !HasPriority(b.eVideoType)) continue;
    if (m_nPriorityColorSpace[c.eVideoType] > m_nPriorityColorSpace[b.eVideoType] || c.fMaxFps > b.fMaxFps) best = i;
  }
  return best;
}

// A class without a match falls to the next smaller one by changing cls, so the following test
// runs. For Large, a camera offering just 640x480 at 30 fails 1280x720 and is taken by Medium. If
// Small fails too, or the type is none of the three, the first entry is used, so a valid call
// still yields a format.
int32_t CVlxCameraListAnalyzer::SearchCameraParam(int count, const VlxCameraCapability* list, VlxCaptureType type,
                                                  VlxCameraCapability* out) const {
  if (count <= 0 || list == nullptr || out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(nCapNum)");
    return VLX_E_INVALIDARG;
  }
  int index = -1;
  int cls = type;
  if (cls == VlxCaptureType_Large) {
    index = xFilterCaptureParamBest(count, list, 1280, 720, 15.0f);
    if (index < 0) cls = VlxCaptureType_Medium;
  }
  if (cls == VlxCaptureType_Medium) {
    index = xFilterCaptureParamBest(count, list, 640, 360, 24.0f);
    if (index < 0) cls = VlxCaptureType_Small;
  }
  if (cls == VlxCaptureType_Small) index = xFilterCaptureParamBest(count, list, 320, 180, 24.0f);
  if (index < 0) {
    VLX_WARNING_TRACE("[Encode Control] CVlxCameraListAnalyzer::SearchCameraParam, wrong capture type, eType = "
                      << static_cast<int>(type));
    index = 0;
  }
  VLX_INFO_TRACE("[Encode Control] CVlxCameraListAnalyzer::SearchCameraParam, idx = " << index);
  *out = list[index];
  return VLX_S_OK;
}

// Returns 1 with out and changed untouched when there is no list or no output. Otherwise out is
// filled even if the choice is unchanged.
int32_t CVlxCameraListAnalyzer::GetCameraCaptureParam(VlxCaptureType type, VlxCameraCapability* out, bool& changed) {
  if (!m_bInitialized) {
    VLX_WARNING_TRACE("[Encode Control] CVlxCameraListAnalyzer::GetCameraCaptureParam()"
                      << " m_bInitialized = " << static_cast<int>(m_bInitialized));
    return 1;
  }
  if (m_list.empty() || out == nullptr) {
    VLX_WARNING_TRACE("[Encode Control] CVlxCameraListAnalyzer::xGetCameraCaptureParam()"
                      << ", m_nCaptureNumber = " << static_cast<int>(m_list.size())
                      << ", m_pCameraCapabilityList = " << static_cast<const void*>(m_list.data())
                      << ", pCap = " << static_cast<const void*>(out));
    return 1;
  }
  SearchCameraParam(static_cast<int>(m_list.size()), m_list.data(), type, out);
  // The rates are compared with a tolerance of 0.001, so rounding differences do not count as a
  // new format.
  if (out->dwWidth == m_current.dwWidth && out->dwHeight == m_current.dwHeight &&
      out->eVideoType == m_current.eVideoType && std::fabs(out->fMinFps - m_current.fMinFps) < 0.001f &&
      std::fabs(out->fMaxFps - m_current.fMaxFps) < 0.001f) {
    changed = false;
    return VLX_S_OK;
  }
  changed = true;
  m_current = *out;
  VLX_INFO_TRACE("[Encode Control] CVlxCameraListAnalyzer::xGetCameraCaptureParam()"
                 << ", bUpdateCapture = " << 1 << ", capture width = " << m_current.dwWidth
                 << ", capture height = " << m_current.dwHeight << ", capture fps = " << m_current.fMaxFps
                 << ", type = " << static_cast<int>(type));
  return VLX_S_OK;
}

int32_t CVlxCameraListAnalyzer::GetDenoiseType(bool& out, const VlxCameraCapability* cap) const {
  if (cap == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pCapParam)");
    return VLX_E_INVALIDARG;
  }
  // Both limits must be met: 1280x720 gives true, 960x720 gives false.
  out = cap->dwWidth >= 1280 && cap->dwHeight >= 720;
  return VLX_S_OK;
}
