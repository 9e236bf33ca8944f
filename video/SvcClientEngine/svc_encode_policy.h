// Whether an SVC encoder should move to a mode with more spatial layers,
// fewer, or stay: at most one decision every 30 s, from the smoothed CPU
// load, the smoothed bandwidth, the process CPU each mode was seen to need
// and the bit rate each mode needs. Exported; nothing here calls it.
#pragma once

#include <cstdint>

#include "platform/base/export.h"
#include "video/SvcClientEngine/vlx_encode_control_types.h"

enum EPTYPE : int32_t {
  EPTYPE_NOTHING = 0,
  EPTYPE_ASCEND = 1,
  EPTYPE_DESCEND = 2,
};

class QVX_EXPORT CSVCEncodePolicy {
 public:
  CSVCEncodePolicy();
  virtual ~CSVCEncodePolicy();

  void UpdateSVCEncodeParam(tagSvcEncodeParam* param);
  void RecordCurProcessCPUStat(int cpu, int mode);
  EPTYPE Decision(unsigned long now, int cpuUsage, int processCpu, int bandwidth, int currentMode,
                  int requestedMaxMode);
  EPTYPE CPUDecision(int cpu);
  EPTYPE BandwidthDecision(int bandwidth, int currentMode);
  EPTYPE BandwidthDecision2(int bandwidth, int currentMode, int& targetMode);

 private:
  // The sum of the bit rates of modes 0..mode, modes outside 0..3 skipped.
  int64_t RequiredBitRate(int mode) const;

  tagSvcEncodeParam m_param;
  bool m_bFirstDecision = true;
  int32_t m_nCpuUsage = 0;
  uint32_t m_dwBandwidth = 0;
  uint32_t m_dwLastDecisionTime = 0;
  uint32_t m_dwProcessCpu[4] = {};
  int32_t m_nProcessCpuSamples[4] = {};
};
