/*
 * Builds ladders of encode levels, where a level fixes the size, frame rate and bitrate of the
 * spatial layers. A subclass supplies anchors (one reference point per mode) and, through
 * xGenerateCfg, one config per resolution; GenerateParamList expands the configs into m_pParamList
 * and derives the maximum and default levels. The query methods read those results, so the ladder
 * must be generated first: the factory does this for meeting sources, while a video sharing
 * generator waits for SetSourceResolution. A level number indexes the whole ladder, and the
 * searches rely on total bitrate not falling as it rises. There is no locking here, so the owner
 * must serialise calls.
 */
#include "video/SvcClientEngine/vlx_encode_param_generator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxEncodeParamGenerator";

// Columns are width, height, anchor, minimum and maximum fps, then first bitrate, last bitrate and
// step. Bitrates here are totals over the layers: 184000 for 320x180 is 64000 for the base layer
// plus 120000 for the top. Rows must stay in rising order, because a level's number is its
// position in the expanded table.
constexpr VlxCameraConfigRow kSvcRows[] = {
    {160, 90, 0, 6.0f, 12.0f, 44000, 84000, 20000},       {320, 180, 1, 6.0f, 18.0f, 184000, 304000, 30000},
    {480, 270, 2, 12.0f, 18.0f, 484000, 644000, 40000},   {640, 360, 2, 12.0f, 30.0f, 644000, 884000, 40000},
    {960, 540, 3, 12.0f, 18.0f, 1514000, 1934000, 70000}, {1280, 720, 3, 15.0f, 30.0f, 1934000, 2734000, 80000},
};
// A single stream is sent here, so the bitrates are those of the one layer, with nothing added for
// lower layers.
constexpr VlxCameraConfigRow kP2pRows[] = {
    {160, 90, 0, 6.0f, 12.0f, 38000, 90000, 26000},       {320, 180, 1, 6.0f, 18.0f, 90000, 240000, 30000},
    {480, 270, 2, 12.0f, 18.0f, 240000, 400000, 40000},   {640, 360, 2, 15.0f, 30.0f, 400000, 640000, 40000},
    {768, 432, 3, 15.0f, 18.0f, 640000, 820000, 60000},   {896, 504, 3, 15.0f, 18.0f, 820000, 1000000, 60000},
    {1024, 576, 3, 15.0f, 18.0f, 1000000, 1180000, 60000}, {1280, 720, 3, 15.0f, 30.0f, 1180000, 1980000, 80000},
};
constexpr VlxCameraConfigRow k15FpsP2pRows[] = {
    {160, 90, 0, 15.0f, 30.0f, 76000, 164000, 20000},     {320, 180, 1, 15.0f, 30.0f, 178000, 328000, 30000},
    {480, 270, 2, 15.0f, 30.0f, 350000, 350000, 40000},   {640, 360, 2, 15.0f, 30.0f, 358000, 598000, 40000},
    {832, 468, 3, 15.0f, 30.0f, 608000, 658000, 50000},   {1024, 576, 3, 15.0f, 30.0f, 700000, 1120000, 60000},
    {1280, 720, 3, 15.0f, 30.0f, 1184000, 1904000, 80000},
};
// Totals over layers again: the 320x180 row starts at 294000, which is the 116000 base anchor plus
// 178000 for the top layer.
constexpr VlxCameraConfigRow k15FpsSvcRows[] = {
    {160, 90, 0, 15.0f, 30.0f, 76000, 164000, 20000},      {320, 180, 1, 15.0f, 30.0f, 294000, 444000, 30000},
    {480, 270, 2, 15.0f, 30.0f, 565000, 605000, 40000},    {640, 360, 2, 15.0f, 30.0f, 652000, 892000, 40000},
    {832, 468, 3, 15.0f, 30.0f, 1244000, 1494000, 50000},  {1024, 576, 3, 15.0f, 30.0f, 1552000, 1972000, 60000},
    {1280, 720, 3, 15.0f, 30.0f, 2036000, 2756000, 80000},
};

// Anchors, indexed by mode. They fix the lower layers of a layered level, give the reference for
// the top layer's frame rate, and set the bitrate from which a mode's default level is found.
constexpr uint32_t kCameraWidth[4] = {160, 320, 640, 1280};
constexpr uint32_t kCameraHeight[4] = {90, 180, 360, 720};
constexpr float kCameraFps[4] = {6.0f, 12.0f, 24.0f, 24.0f};
constexpr uint32_t kCameraBitRate[4] = {64000, 180000, 520000, 1500000};
constexpr float k15FpsFps[4] = {15.0f, 15.0f, 30.0f, 30.0f};
constexpr uint32_t k15FpsBitRate[4] = {116000, 178000, 558000, 1824000};

struct SvsReference {
  uint32_t width, height;
  float fps;
  uint32_t bitRate;
};
// Reference points for shared video: the first serves a single-layer source, the second and third
// the lower and upper layer of a two-layer one.
constexpr SvsReference kSvsReference[3] = {{160, 120, 24.0f, 96000}, {320, 240, 24.0f, 260000}, {640, 480, 24.0f, 720000}};

uint32_t TotalBitRate(const tagSvcEncodeParam& p) {
  uint32_t total = 0;
  for (int i = 0; i < p.nModeNum && i < 4; ++i) total += static_cast<uint32_t>(p.nBitRate[i]);
  return total;
}

}  // namespace

// Accepts and ignores the source size, since a table-driven ladder does not depend on it;
// CVlxEncodeParamSVS has its own version that rebuilds the ladder.
int32_t CVlxBaseEncodeParamGenerator::SetSourceResolution(int, int, float) { return VLX_S_OK; }

// Sets the cap that GetMaxLevel applies. VLX_E_FAIL here also means that the cap did not change,
// so a caller can use the result to tell whether limits need recalculating. Type 3 goes one below
// the given level, and level 0 is handled apart because the unsigned subtraction would wrap to a
// huge value and win the max.
int32_t CVlxBaseEncodeParamGenerator::SetPerformanceStatus(int type, unsigned int level) {
  uint32_t next;
  if (type == 0 || type == 1)
    next = m_nPerformanceFor01;
  else if (type == 3)
    next = level == 0 ? m_nPerformanceLowest : std::max(level - 1, m_nPerformanceLowest);
  else if (type == -1)
    next = m_nPerformanceForMinus1;
  else
    next = level;
  if (next == m_nPerformanceLevel) return VLX_E_FAIL;
  m_nPerformanceLevel = next;
  VLX_INFO_TRACE("[Encode Control] CVlxEncodeParamCamera::SetPerformanceStatus()"
                 << ", SourceType = " << m_eSourceType << ", m_nPerformanceLevel = " << m_nPerformanceLevel);
  return VLX_S_OK;
}

// Copies one level out of the ladder. On failure the output is left untouched.
int32_t CVlxBaseEncodeParamGenerator::GetEncodeParam(tagSvcEncodeParam* param, unsigned int level) {
  if (level >= m_nTotalLevelNum) {
    VLX_ASSERT_TRACE(kModule, "(nLevel<m_nTotalLevelNum)");
    return VLX_E_INVALIDARG;
  }
  if (param == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pParam)");
    return VLX_E_INVALIDARG;
  }
  if (m_pParamList.size() <= level) {
    VLX_ASSERT_TRACE(kModule, "(m_pParamList)");
    return VLX_E_INVALIDARG;
  }
  *param = m_pParamList[level];
  return VLX_S_OK;
}

// Sums the layers whose bit is set in the mask. On the SVC ladder level 5 gives 64000 for mask 1
// and 244000 for mask 3. A level past the end is read as the last one, and an empty ladder gives
// 0.
uint32_t CVlxBaseEncodeParamGenerator::GetLevelBitRate(unsigned int level, int layerMask) {
  if (m_pParamList.empty()) return 0;
  const tagSvcEncodeParam& p = m_pParamList[std::min<size_t>(level, m_pParamList.size() - 1)];
  uint32_t total = 0;
  for (int i = 0; i < p.nModeNum && i < 4; ++i)
    if (layerMask & (1 << i)) total += static_cast<uint32_t>(p.nBitRate[i]);
  return total;
}

// Finds the highest level whose total does not exceed the bitrate, or 0 when even the first level
// is too expensive. If two levels have the same total the lower wins: 644000 on the SVC ladder
// gives level 12 (480x270), not 13 (640x360).
uint32_t CVlxBaseEncodeParamGenerator::GetMatchLevel(unsigned long bitRate) {
  const uint32_t n = static_cast<uint32_t>(m_pParamList.size());
  if (n == 0) return 0;
  for (uint32_t i = 0; i < n; ++i) {
    const unsigned long total = TotalBitRate(m_pParamList[i]);
    if (total == bitRate) return i;
    if (total > bitRate) return i == 0 ? 0 : i - 1;
  }
  return n - 1;
}

// The lower of the mode's own maximum and the maximum of the mode named by the performance level.
// On the SVC ladder, performance level 2 holds mode 3 to level 19, the last 640x360 level, instead
// of 37.
uint32_t CVlxBaseEncodeParamGenerator::GetMaxLevel(unsigned int mode) {
  if (mode >= m_nModeNum || mode >= 4) {
    VLX_ASSERT_TRACE(kModule, "(nModeIdx<m_nModeNum)");
    return 0;
  }
  // The performance level may be any spatial index; the table has four modes.
  const uint32_t cap = m_nModeLevelMax[std::min<uint32_t>(m_nPerformanceLevel, 3)];
  return std::min(m_nModeLevelMax[mode], cap);
}

uint32_t CVlxBaseEncodeParamGenerator::GetDefaultLevel(unsigned int mode) {
  if (mode >= m_nModeNum || mode >= 4) {
    VLX_ASSERT_TRACE(kModule, "(nModeIdx<m_nModeNum)");
    return 0;
  }
  return m_nModeLevelDefault[mode];
}

// The first resolution whose last level is not below the given one, which needs the maxima in
// rising order. The SVC maxima are 2, 7, 12, 19, 26 and 37, so level 13 gives index 3. A level
// above them all gives -1.
int CVlxBaseEncodeParamGenerator::xSpatialIndexOf(unsigned int level) const {
  for (uint32_t i = 0; i < m_nSpatialNum && i < 8; ++i)
    if (m_nSpatialLevelMax[i] >= level) return static_cast<int>(i);
  return -1;
}

// The result is a resolution index, not a mode: on the six-row SVC ladder level 30 gives 5. The
// output is written on success only.
int32_t CVlxBaseEncodeParamGenerator::GetPerformanceFromEncodeLevel(unsigned int& performance, unsigned int level) {
  if (m_nSpatialNum == 0 || level > m_nSpatialLevelMax[std::min<uint32_t>(m_nSpatialNum, 8) - 1]) {
    VLX_ASSERT_TRACE(kModule, "(nLevel <= m_nSpatialLevelMax[m_nSpatialNum - 1])");
    return VLX_E_INVALIDARG;
  }
  const int i = xSpatialIndexOf(level);
  if (i < 0) return VLX_E_FAIL;
  performance = static_cast<unsigned int>(i);
  return VLX_S_OK;
}

// True when the next step up would change the resolution or leave the ladder.
bool CVlxBaseEncodeParamGenerator::IsSpatialMaxLevel(unsigned int level) {
  if (level >= m_nTotalLevelNum) return false;
  for (uint32_t i = 0; i < m_nSpatialNum && i < 8; ++i)
    if (m_nSpatialLevelMax[i] == level) return true;
  return false;
}

// An out-of-range level also gives false, so the caller cannot tell it from two levels of the same
// resolution.
bool CVlxBaseEncodeParamGenerator::IsSpatialSwitch(unsigned int levelOne, unsigned int levelTwo) {
  if (!(levelOne < m_nTotalLevelNum && levelTwo < m_nTotalLevelNum)) {
    VLX_ASSERT_TRACE(kModule, "(nLevelOne<m_nTotalLevelNum && nLevelTwo<m_nTotalLevelNum)");
    return false;
  }
  return xSpatialIndexOf(levelOne) != xSpatialIndexOf(levelTwo);
}

// m_nSpatialNum and the anchors must be set before this call, because they size and feed the
// configs. With no resolutions the vector's pointer may be null, which GenerateParamList accepts
// in that case.
int32_t CVlxBaseEncodeParamGenerator::GenerateEncodeParamList() {
  std::vector<tagVlxSpatialLayerconfig> configs(m_nSpatialNum);
  xGenerateCfg(configs.data());
  return GenerateParamList(configs.data());
}

// Frame rate grows with the square of the bitrate's ratio to the reference, after scaling the
// reference to the new area. For 640x360 at 400000 against 520000 and 24 fps, q is 0.77 and the
// result is about 14.2; the caller then raises it to that row's minimum of 15.
float CVlxBaseEncodeParamGenerator::xCalcFrameRate(int refWidth, int refHeight, int refBitRate, float refFrameRate,
                                                   int width, int height, int bitRate, float factor) const {
  const float r = static_cast<float>(width * height) / static_cast<float>(refWidth * refHeight);
  const float q = static_cast<float>(bitRate) / (static_cast<float>(refBitRate) * std::pow(r, m_fResolutionExp));
  return refFrameRate * q * q / factor;
}

// Scales a reference bitrate by powers of the frame rate and area ratios. Dividing by log10(2)
// makes the logarithm base 2, so the area exponent grows by 0.025 for each doubling of area. At
// the reference size and frame rate the result is the reference bitrate times the factor.
int32_t CVlxBaseEncodeParamGenerator::xCalcBitRate(int width, int height, float frameRate, int refWidth, int refHeight,
                                                   int refBitRate, float refFrameRate, float factor) const {
  const double r = static_cast<double>(width) * height / (static_cast<double>(refWidth) * refHeight);
  const double exponent = m_fResolutionExp + 0.025 * std::log10(r) / 0.3010299956639812;
  const double rate =
      refBitRate * static_cast<double>(factor) * std::pow(frameRate / refFrameRate, m_fFrameRateExp) * std::pow(r, exponent);
  return static_cast<int32_t>(rate);
}

// Replaces the whole ladder, so level numbers obtained earlier may no longer mean the same thing.
int32_t CVlxBaseEncodeParamGenerator::GenerateParamList(const tagVlxSpatialLayerconfig* configs) {
  if (configs == nullptr && m_nSpatialNum > 0) {
    VLX_ASSERT_TRACE(kModule, "(pCfg)");
    return VLX_E_POINTER;
  }
  uint32_t total = 0;
  for (uint32_t c = 0; c < m_nSpatialNum; ++c) total += configs[c].nLevelNum;
  m_nTotalLevelNum = total;
  m_pParamList.assign(total, tagSvcEncodeParam{});

  uint32_t j = 0;
  for (uint32_t ci = 0; ci < m_nSpatialNum; ++ci) {
    const tagVlxSpatialLayerconfig& c = configs[ci];
    const uint32_t layers = std::clamp<uint32_t>(c.nLayerNum, 1, 4);
    for (uint32_t k = 0; k < c.nLevelNum; ++k, ++j) {
      tagSvcEncodeParam& p = m_pParamList[j];
      // Starts as the level's total; the lower layers take their fixed anchor rates and the top
      // layer gets the rest. SVC level 5 has 244000, so the base takes 64000 and the top 180000.
      // Signed 64-bit arithmetic keeps the subtraction from wrapping.
      int64_t remaining = int64_t{c.nStartBitRate} + int64_t{k} * c.nStep;
      p.nModeNum = static_cast<int32_t>(layers);
      p.nRateControlMode = 1;
      for (uint32_t l = 0; l + 1 < layers; ++l) {
        p.nWidth[l] = static_cast<int32_t>(m_nAnchorWidth[l]);
        p.nHeight[l] = static_cast<int32_t>(m_nAnchorHeight[l]);
        p.fFrameRate[l] = m_fAnchorFrameRate[l];
        p.nBitRate[l] = static_cast<int32_t>(m_nAnchorBitRate[l]);
        p.nLayerFlag[l] = 1;
        remaining -= m_nAnchorBitRate[l];
      }
      const uint32_t top = layers - 1;
      const uint32_t a = std::min<uint32_t>(c.nAnchor, 3);
      p.nWidth[top] = static_cast<int32_t>(c.nWidth);
      p.nHeight[top] = static_cast<int32_t>(c.nHeight);
      p.nBitRate[top] = static_cast<int32_t>(remaining);
      p.nLayerFlag[top] = 1;
      float f = xCalcFrameRate(static_cast<int>(m_nAnchorWidth[a]), static_cast<int>(m_nAnchorHeight[a]),
                               static_cast<int>(m_nAnchorBitRate[a]), m_fAnchorFrameRate[a], static_cast<int>(c.nWidth),
                               static_cast<int>(c.nHeight), static_cast<int>(remaining), c.fFactor);
      // The formula is not bounded, so the row's limits are applied here.
      if (f > c.fMaxFrameRate) f = c.fMaxFrameRate;
      if (f < c.fMinFrameRate) f = c.fMinFrameRate;
      p.fFrameRate[top] = f;
      VLX_INFO_TRACE("[Encode Control] CVlxBaseEncodeParamGenerator::GenerateParamList()"
                     << ", CalculatedFps = " << f << ", Width =" << c.nWidth << ", Height = " << c.nHeight
                     << ", BitRate = " << static_cast<long>(remaining));
    }
    // Rows sharing an anchor overwrite its mode maximum, so the last one wins: SVC mode 2 ends at
    // level 19, from the 640x360 row. A row without levels is skipped, as j - 1 would point into
    // an earlier row, or wrap when j is 0.
    if (c.nLevelNum > 0) {
      if (c.nAnchor < 4) m_nModeLevelMax[c.nAnchor] = j - 1;
      if (ci < 8) m_nSpatialLevelMax[ci] = j - 1;
    }
  }

  // The target must be in the same terms as the ladder's totals: one anchor for a single stream,
  // the sum up to the mode for layers. SVC mode 2 looks for 64000 + 180000 + 520000 = 764000 and
  // finds level 16.
  for (uint32_t i = 0; i < m_nModeNum && i < 4; ++i) {
    uint32_t target = 0;
    if (m_eSourceType == SourceType_Meeting_P2P) {
      target = m_nAnchorBitRate[i];
    } else {
      for (uint32_t l = 0; l <= i; ++l) target += m_nAnchorBitRate[l];
    }
    m_nModeLevelDefault[i] = GetMatchLevel(target);
  }
  // For meeting video the two lowest modes may not climb past their default. On the SVC ladder
  // this lowers their maxima from 2 and 7 to 1 and 5. The defaults must therefore be known first.
  if (m_eSourceType != SourceType_Video_Sharing) {
    m_nModeLevelMax[0] = m_nModeLevelDefault[0];
    m_nModeLevelMax[1] = m_nModeLevelDefault[1];
  }

  VLX_INFO_TRACE("[Encode Control] CVlxBaseEncodeParamGenerator::GenerateParamList()"
                 << ", m_nTotalLevelNum =" << m_nTotalLevelNum);
  for (uint32_t i = 0; i < m_nModeNum && i < 4; ++i)
    VLX_INFO_TRACE("[Encode Control] CVlxBaseEncodeParamGenerator::GenerateParamList()"
                   << ", mode id = " << i << ", m_nModeLevelDefault = " << m_nModeLevelDefault[i]
                   << ", m_nModeLevelMax = " << m_nModeLevelMax[i]);
  for (uint32_t lv = 0; lv < m_nTotalLevelNum; ++lv) {
    const tagSvcEncodeParam& p = m_pParamList[lv];
    for (int l = 0; l < p.nModeNum; ++l)
      VLX_INFO_TRACE("[Encode Control] CVlxBaseEncodeParamGenerator::GenerateParamList(), level = "
                     << lv << ", layerID = " << l << ", width = " << p.nWidth[l] << ", height = " << p.nHeight[l]
                     << ", frame rate = " << p.fFrameRate[l] << ", target bitrate = " << p.nBitRate[l]);
  }
  return VLX_S_OK;
}

// The table is read again whenever the configs are generated, so it must outlive the object. The
// starting performance level of 2 keeps mode 3 out of reach until SetPerformanceStatus raises it.
CVlxEncodeParamCamera::CVlxEncodeParamCamera(const VlxCameraConfigRow* rows, uint32_t rowCount, bool layered,
                                             bool fifteenFps)
    : m_pRows(rows), m_bLayered(layered) {
  m_nPerformanceLowest = 0;
  m_nPerformanceForMinus1 = 2;
  m_nPerformanceFor01 = 3;
  m_nPerformanceLevel = 2;
  m_nModeNum = 4;
  m_nSpatialNum = rowCount;
  m_eSourceType = layered ? SourceType_Meeting_SVC : SourceType_Meeting_P2P;
  for (int i = 0; i < 4; ++i) {
    m_nAnchorWidth[i] = kCameraWidth[i];
    m_nAnchorHeight[i] = kCameraHeight[i];
    m_fAnchorFrameRate[i] = fifteenFps ? k15FpsFps[i] : kCameraFps[i];
    m_nAnchorBitRate[i] = fifteenFps ? k15FpsBitRate[i] : kCameraBitRate[i];
  }
}

int32_t CVlxEncodeParamCamera::xGenerateCfg(tagVlxSpatialLayerconfig* configs) {
  for (uint32_t i = 0; i < m_nSpatialNum; ++i) {
    const VlxCameraConfigRow& r = m_pRows[i];
    // The level count includes the first bitrate, and the last one when the step divides the range
    // evenly. For 76000 to 164000 in steps of 20000 it is 88000 / 20000 + 1 = 5, ending at 156000.
    configs[i] = tagVlxSpatialLayerconfig{r.anchor, m_bLayered ? r.anchor + 1 : 1, r.width, r.height, 1.0f,
                                          r.start, r.end, r.minFps, r.maxFps, r.step, (r.end - r.start) / r.step + 1};
  }
  return VLX_S_OK;
}

// The row counts are written by hand and must match the tables, since xGenerateCfg reads that many
// rows. The maxima per resolution are kept for at most eight rows.
CVlxEncodeParamSVC::CVlxEncodeParamSVC() : CVlxEncodeParamCamera(kSvcRows, 6, true, false) {}
CVlxEncodeParamP2P::CVlxEncodeParamP2P() : CVlxEncodeParamCamera(kP2pRows, 8, false, false) {}
CVlxEncodeParam15FpsSVC::CVlxEncodeParam15FpsSVC() : CVlxEncodeParamCamera(k15FpsSvcRows, 7, true, true) {}
CVlxEncodeParam15FpsP2P::CVlxEncodeParam15FpsP2P() : CVlxEncodeParamCamera(k15FpsP2pRows, 7, false, true) {}

// Fits a throughput curve to the bitrate, in units of 256 pixels per second, and divides it by the
// frame area. For 320x180 at 178000, e is about 3385, giving 15.04 and so 15 fps. The middle range
// is not limited to 15 to 30 here; GenerateParamList does that.
float VlxCalcFrameRate15Fps(int width, int height, int bitRate) {
  if (bitRate < 118000) return 15.0f;
  if (bitRate > 2091999) return 30.0f;
  const float d = static_cast<float>(bitRate / 1000);
  float e;
  if (bitRate <= 296999)
    e = 45.941f * d - 0.0416f * d * d - 3474.2f;
  else if (bitRate <= 1135999)
    e = 33233.0f * std::log(d) - 183145.0f;
  else
    e = 0.0305f * d * d - 0.696f * d + 12124.0f;
  if (width <= 0 || height <= 0) return 30.0f;
  return std::floor(e * 256.0f / static_cast<float>(width) / static_cast<float>(height));
}

float CVlxEncodeParam15FpsSVC::xCalcFrameRate(int, int, int, float, int width, int height, int bitRate, float) const {
  return VlxCalcFrameRate15Fps(width, height, bitRate);
}

float CVlxEncodeParam15FpsP2P::xCalcFrameRate(int, int, int, float, int width, int height, int bitRate, float) const {
  return VlxCalcFrameRate15Fps(width, height, bitRate);
}

CVlxEncodeParamSVS::CVlxEncodeParamSVS() {
  m_nPerformanceLowest = 0;
  m_nPerformanceForMinus1 = 1;
  m_nPerformanceFor01 = 1;
  m_nPerformanceLevel = 1;
  m_eSourceType = SourceType_Video_Sharing;
}

// Larger frames take coarser steps: 160x120 uses 15000, 320x240 uses 20000 and 640x480 uses 25000.
uint32_t CVlxEncodeParamSVS::xGetBitrateGap(uint32_t width, uint32_t height) {
  const uint64_t area = uint64_t{width} * height;
  if (area < 2 * 160 * 120) return 15000;
  if (area < 2 * 320 * 240) return 20000;
  return 25000;
}

// Rebuilds the ladder for a new source. The arguments are checked before anything is cleared, so a
// rejected call keeps the previous ladder; the negated frame rate test also rejects NaN.
int32_t CVlxEncodeParamSVS::SetSourceResolution(int width, int height, float frameRate) {
  if (width <= 0) {
    VLX_ASSERT_TRACE(kModule, "(nWidth>0)");
    return VLX_E_INVALIDARG;
  }
  if (height <= 0) {
    VLX_ASSERT_TRACE(kModule, "(nHeight>0)");
    return VLX_E_INVALIDARG;
  }
  if (!(frameRate > 0.0f)) {
    VLX_ASSERT_TRACE(kModule, "(nFrameRate>0.0f)");
    return VLX_E_INVALIDARG;
  }
  m_pParamList.clear();
  m_nTotalLevelNum = 0;
  m_nSourceWidth = static_cast<uint32_t>(width);
  m_nSourceHeight = static_cast<uint32_t>(height);
  m_fSourceFrameRate = std::clamp(frameRate, 6.0f, 24.0f);
  // Sources above 38400 pixels get two layers, the lower at half the width and height. A 640x480
  // source at 24 fps gets 320x240 at 260000 and 640x480 at 720000.
  const uint32_t n = uint64_t{m_nSourceWidth} * m_nSourceHeight > 2 * 160 * 120 ? 2 : 1;
  m_nModeNum = m_nSpatialNum = n;
  // Clears the anchors of a previous source, which may have had more layers than this one.
  for (uint32_t s = 0; s < 4; ++s) m_nAnchorWidth[s] = m_nAnchorHeight[s] = m_nAnchorBitRate[s] = 0;
  for (uint32_t s = 0; s < n; ++s) {
    const uint32_t shift = n - 1 - s;
    m_nAnchorWidth[s] = m_nSourceWidth >> shift;
    m_nAnchorHeight[s] = m_nSourceHeight >> shift;
    m_fAnchorFrameRate[s] = m_fSourceFrameRate;
    const SvsReference& ref = n == 1 ? kSvsReference[0] : kSvsReference[s == n - 1 ? 2 : 1];
    m_nAnchorBitRate[s] = static_cast<uint32_t>(
        xCalcBitRate(static_cast<int>(m_nAnchorWidth[s]), static_cast<int>(m_nAnchorHeight[s]), m_fSourceFrameRate,
                     static_cast<int>(ref.width), static_cast<int>(ref.height), static_cast<int>(ref.bitRate), ref.fps,
                     1.0f));
  }
  if (GenerateEncodeParamList() != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "((VLX_S_OK == hr))");
    return VLX_E_FAIL;
  }
  return VLX_S_OK;
}

int32_t CVlxEncodeParamSVS::xGenerateCfg(tagVlxSpatialLayerconfig* configs) {
  const uint32_t n = m_nSpatialNum;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t s = n - 1 - i;
    const uint32_t* a = m_nAnchorBitRate;
    // Neighbouring layers meet at three quarters of the lower anchor plus one quarter of the
    // upper. With anchors 260000 and 720000 that is 375000, so layer 0 runs from 130000 to 375000
    // and layer 1 from 375000 to 900000, before the lower layers are added.
    uint32_t start = s == 0 ? a[0] / 2 : (a[s - 1] * 3) / 4 + a[s] / 4;
    uint32_t end = s == n - 1 ? a[s] * 5 / 4 : (a[s] * 3) / 4 + a[s + 1] / 4;
    // GenerateParamList expects totals, so the lower anchors are added: layer 1 above becomes
    // 635000 to 1160000.
    for (uint32_t l = 0; l < s; ++l) {
      start += a[l];
      end += a[l];
    }
    const uint32_t w = m_nAnchorWidth[s];
    const uint32_t h = m_nAnchorHeight[s];
    const uint32_t step = xGetBitrateGap(w, h);
    // Rounds up, which leaves the end itself out: 130000 to 375000 in steps of 20000 gives 13
    // levels, the last at 370000. The test guards against unsigned wrap, and an empty range gives
    // no levels.
    const uint32_t levels = end >= start ? (step + end - start - 1) / step : 0;
    configs[s] = tagVlxSpatialLayerconfig{s,     s + 1, w, h, 1.0f, start, end, m_fSourceFrameRate / 2.0f,
                                          m_fSourceFrameRate, step, levels};
  }
  return VLX_S_OK;
}

// The caller owns the result and gives it back through Destroy. The ladder is generated after
// construction because xGenerateCfg belongs to the derived class and could not be reached from the
// base constructor.
IVlxEncodeParamGenerator* CVlxEncodeParamFactory::Create(int sourceType, int controllerType) {
  IVlxEncodeParamGenerator* g;
  if (sourceType == SourceType_Video_Sharing) {
    // No ladder is generated yet, as it depends on the size passed to SetSourceResolution.
    g = new CVlxEncodeParamSVS();
  } else if (sourceType == SourceType_Meeting_SVC) {
    g = controllerType == 4 ? static_cast<IVlxEncodeParamGenerator*>(new CVlxEncodeParam15FpsSVC())
                            : new CVlxEncodeParamSVC();
    g->GenerateEncodeParamList();
  } else if (sourceType == SourceType_Meeting_P2P) {
    g = controllerType == 4 ? static_cast<IVlxEncodeParamGenerator*>(new CVlxEncodeParam15FpsP2P())
                            : new CVlxEncodeParamP2P();
    g->GenerateEncodeParamList();
  } else {
    g = new CVlxEncodeParamSVS();
    g->GenerateEncodeParamList();
  }
  VLX_INFO_TRACE("[Encode Control] CVlxEncodeParamFactory::Create()"
                 << ", SourceType = " << sourceType << ", StrategyType = " << controllerType << ", create success");
  return g;
}

// Clears the caller's pointer, so calling it again with the same variable does nothing.
int32_t CVlxEncodeParamFactory::Destroy(IVlxEncodeParamGenerator*& generator) {
  delete generator;
  generator = nullptr;
  return VLX_S_OK;
}
