// Encode-parameter generators: each turns a video source kind into a ladder
// of encode levels ordered by total bit rate, one SVC mode set per level,
// and answers the controller's questions about the ladder.
#pragma once

#include <cstdint>
#include <vector>

#include "video/SvcClientEngine/vlx_encode_control_types.h"

// One spatial configuration: a run of levels of the same layer structure.
struct tagVlxSpatialLayerconfig {
  uint32_t nAnchor;
  uint32_t nLayerNum;
  uint32_t nWidth;
  uint32_t nHeight;
  float fFactor;
  uint32_t nStartBitRate;
  uint32_t nEndBitRate;
  float fMinFrameRate;
  float fMaxFrameRate;
  uint32_t nStep;
  uint32_t nLevelNum;
};

class IVlxEncodeParamGenerator {
 public:
  virtual int32_t SetSourceResolution(int width, int height, float frameRate) = 0;
  virtual int32_t SetPerformanceStatus(int type, unsigned int level) = 0;
  virtual bool CheckPerformanceSupportHD() = 0;
  virtual uint32_t GetModeNum() = 0;
  virtual uint32_t GetTotalLevelNum() = 0;
  virtual int32_t GetEncodeParam(tagSvcEncodeParam* param, unsigned int level) = 0;
  virtual uint32_t GetLevelBitRate(unsigned int level, int layerMask) = 0;
  virtual uint32_t GetMatchLevel(unsigned long bitRate) = 0;
  virtual uint32_t GetMaxLevel(unsigned int mode) = 0;
  virtual uint32_t GetDefaultLevel(unsigned int mode) = 0;
  virtual uint32_t GetPerformanceLevel() = 0;
  virtual int32_t GetPerformanceFromEncodeLevel(unsigned int& performance, unsigned int level) = 0;
  virtual int32_t GenerateEncodeParamList() = 0;
  virtual bool IsSpatialMaxLevel(unsigned int level) = 0;
  virtual bool IsSpatialSwitch(unsigned int levelOne, unsigned int levelTwo) = 0;
  virtual ~IVlxEncodeParamGenerator() = default;
};

// Holds the state and the ladder queries shared by the source kinds. It overrides every method of
// the interface, so a concrete kind has to supply only xGenerateCfg, the one pure virtual added
// here.
class CVlxBaseEncodeParamGenerator : public IVlxEncodeParamGenerator {
 public:
  int32_t SetSourceResolution(int width, int height, float frameRate) override;
  int32_t SetPerformanceStatus(int type, unsigned int level) override;
  // False is the answer for a kind that does not override this; the camera kinds replace it with a
  // comparison of performance levels.
  bool CheckPerformanceSupportHD() override { return false; }
  uint32_t GetModeNum() override { return m_nModeNum; }
  uint32_t GetTotalLevelNum() override { return m_nTotalLevelNum; }
  int32_t GetEncodeParam(tagSvcEncodeParam* param, unsigned int level) override;
  uint32_t GetLevelBitRate(unsigned int level, int layerMask) override;
  uint32_t GetMatchLevel(unsigned long bitRate) override;
  uint32_t GetMaxLevel(unsigned int mode) override;
  uint32_t GetDefaultLevel(unsigned int mode) override;
  uint32_t GetPerformanceLevel() override { return m_nPerformanceLevel; }
  int32_t GetPerformanceFromEncodeLevel(unsigned int& performance, unsigned int level) override;
  int32_t GenerateEncodeParamList() override;
  bool IsSpatialMaxLevel(unsigned int level) override;
  bool IsSpatialSwitch(unsigned int levelOne, unsigned int levelTwo) override;

  // Works out a frame rate for a target size and bit rate from a reference point. It is virtual
  // because the 15 fps camera kinds bring their own model; xCalcBitRate, which goes the other way
  // from frame rate to bit rate, is not virtual and is the same for each kind.
  virtual float xCalcFrameRate(int refWidth, int refHeight, int refBitRate, float refFrameRate, int width, int height,
                               int bitRate, float factor) const;
  virtual int32_t GenerateParamList(const tagVlxSpatialLayerconfig* configs);
  // The configs are written by this hook and read by GenerateParamList, which takes them as const.
  // The caller owns the array.
  virtual int32_t xGenerateCfg(tagVlxSpatialLayerconfig* configs) = 0;
  int32_t xCalcBitRate(int width, int height, float frameRate, int refWidth, int refHeight, int refBitRate,
                       float refFrameRate, float factor) const;

  uint32_t SpatialNum() const { return m_nSpatialNum; }
  // An index past the eight slots gives 0 instead of reading beyond the array, so 0 can mean an
  // unused slot as well as an index out of range.
  uint32_t SpatialLevelMax(unsigned int i) const { return i < 8 ? m_nSpatialLevelMax[i] : 0; }
  int SourceType() const { return m_eSourceType; }

 protected:
  CVlxBaseEncodeParamGenerator() = default;
  // Index of the first spatial configuration that reaches level, or -1.
  int xSpatialIndexOf(unsigned int level) const;

  float m_fFrameRateExp = 0.5f;
  float m_fResolutionExp = 0.8f;
  uint32_t m_nPerformanceLevel = 0;
  uint32_t m_nPerformanceLowest = 0;
  uint32_t m_nPerformanceForMinus1 = 0;
  uint32_t m_nPerformanceFor01 = 0;
  // The counts start at 0, so GetTotalLevelNum and GetModeNum report an empty ladder until one has
  // been generated.
  uint32_t m_nTotalLevelNum = 0;
  uint32_t m_nModeNum = 0;
  uint32_t m_nSpatialNum = 0;
  // Indexed by mode, with room for four modes; the spatial array below has eight slots. A kind
  // with more of either needs the arrays enlarged, and the bound in SpatialLevelMax with them.
  uint32_t m_nModeLevelMax[4] = {};
  uint32_t m_nModeLevelDefault[4] = {};
  uint32_t m_nSpatialLevelMax[8] = {};
  float m_fAnchorFrameRate[4] = {};
  uint32_t m_nAnchorWidth[4] = {};
  uint32_t m_nAnchorHeight[4] = {};
  uint32_t m_nAnchorBitRate[4] = {};
  std::vector<tagSvcEncodeParam> m_pParamList;
  // A kind that does not set this itself is reported by SourceType as the meeting kind.
  int m_eSourceType = SourceType_Meeting_SVC;
};

// Camera kinds: anchors of 160 x 90 up to 1280 x 720 and a fixed table of
// spatial configurations per kind.
struct VlxCameraConfigRow {
  uint32_t width, height, anchor;
  float minFps, maxFps;
  uint32_t start, end, step;
};

class CVlxEncodeParamCamera : public CVlxBaseEncodeParamGenerator {
 public:
  // The comparison is strict: a threshold of 2 needs a level of at least 3. Both values start at
  // 0, so the answer is false until a higher performance level is set.
  bool CheckPerformanceSupportHD() override { return m_nPerformanceForMinus1 < m_nPerformanceLevel; }
  int32_t xGenerateCfg(tagVlxSpatialLayerconfig* configs) override;

 protected:
  // Protected, so a camera generator is made only through a derived kind, which chooses the table
  // and the two flags.
  CVlxEncodeParamCamera(const VlxCameraConfigRow* rows, uint32_t rowCount, bool layered, bool fifteenFps);

 private:
  // A plain pointer to the kind's rows, not a copy: the table must outlive the generator.
  const VlxCameraConfigRow* m_pRows;
  bool m_bLayered;
};

class CVlxEncodeParamSVC : public CVlxEncodeParamCamera {
 public:
  CVlxEncodeParamSVC();
};

class CVlxEncodeParamP2P : public CVlxEncodeParamCamera {
 public:
  CVlxEncodeParamP2P();
};

class CVlxEncodeParam15FpsSVC : public CVlxEncodeParamCamera {
 public:
  CVlxEncodeParam15FpsSVC();
  float xCalcFrameRate(int refWidth, int refHeight, int refBitRate, float refFrameRate, int width, int height,
                       int bitRate, float factor) const override;
};

class CVlxEncodeParam15FpsP2P : public CVlxEncodeParamCamera {
 public:
  CVlxEncodeParam15FpsP2P();
  float xCalcFrameRate(int refWidth, int refHeight, int refBitRate, float refFrameRate, int width, int height,
                       int bitRate, float factor) const override;
};

// The frame-rate model of both 15-to-30-fps kinds.
float VlxCalcFrameRate15Fps(int width, int height, int bitRate);

// A shared video source: one or two layers derived from the source size.
class CVlxEncodeParamSVS : public CVlxBaseEncodeParamGenerator {
 public:
  CVlxEncodeParamSVS();
  int32_t SetSourceResolution(int width, int height, float frameRate) override;
  int32_t xGenerateCfg(tagVlxSpatialLayerconfig* configs) override;
  // Static, so the gap depends on the size alone and not on the state of a generator.
  static uint32_t xGetBitrateGap(uint32_t width, uint32_t height);

  float SourceFrameRate() const { return m_fSourceFrameRate; }
  // The index is not checked here; i must be from 0 to 3.
  uint32_t AnchorBitRate(int i) const { return m_nAnchorBitRate[i]; }

 private:
  // Until SetSourceResolution is called, these starting values stand for the source: 640 x 480 at
  // 24 frames per second.
  uint32_t m_nSourceWidth = 640;
  uint32_t m_nSourceHeight = 480;
  float m_fSourceFrameRate = 24.0f;
};

class CVlxEncodeParamFactory {
 public:
  static IVlxEncodeParamGenerator* Create(int sourceType, int controllerType);
  // Takes the pointer by reference, so the caller's own variable can be changed along with the
  // object's destruction.
  static int32_t Destroy(IVlxEncodeParamGenerator*& generator);
};
