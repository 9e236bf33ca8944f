#include "video/SvcClientEngine/svc_encode_policy.h"

#include <cstring>

#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/SVCEncodePolicy";
constexpr uint32_t kDecisionInterval = 30000;

const char* Name(EPTYPE d) {
  switch (d) {
    case EPTYPE_ASCEND:
      return "EPTYPE_ASCEND";
    case EPTYPE_DESCEND:
      return "EPTYPE_DESCEND";
    default:
      return "EPTYPE_NOTHING";
  }
}

}  // namespace

CSVCEncodePolicy::CSVCEncodePolicy() { std::memset(&m_param, 0, sizeof(m_param)); }

CSVCEncodePolicy::~CSVCEncodePolicy() = default;

void CSVCEncodePolicy::UpdateSVCEncodeParam(tagSvcEncodeParam* param) {
  if (param == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pParam)");
    return;
  }
  std::memcpy(&m_param, param, sizeof(m_param));
  for (int i = 0; i < 4; ++i) {
    m_dwProcessCpu[i] = 0;
    m_nProcessCpuSamples[i] = 0;
  }
}

void CSVCEncodePolicy::RecordCurProcessCPUStat(int cpu, int mode) {
  // Four modes at most; a sample for another mode has nowhere to go.
  if (mode < 0 || mode >= 4) return;
  if (m_nProcessCpuSamples[mode] > 0)
    m_dwProcessCpu[mode] = static_cast<uint32_t>(cpu * 0.3 + m_dwProcessCpu[mode] * 0.7);
  else
    m_dwProcessCpu[mode] = static_cast<uint32_t>(cpu);
  ++m_nProcessCpuSamples[mode];
}

int64_t CSVCEncodePolicy::RequiredBitRate(int mode) const {
  int64_t sum = 0;
  for (int i = 0; i <= mode && i < 4; ++i) sum += m_param.nBitRate[i];
  return sum;
}

EPTYPE CSVCEncodePolicy::Decision(unsigned long now, int cpu, int processCpu, int bandwidth, int mode,
                                  int requestedMax) {
  if (m_param.nModeNum == 0) VLX_ASSERT_TRACE(kModule, "m_param.mode_num != 0");
  if (mode >= m_param.nModeNum) VLX_ASSERT_TRACE(kModule, "curmaxmode < m_param.mode_num");
  const auto nowMs = static_cast<uint32_t>(now);
  if (m_bFirstDecision) {
    m_nCpuUsage = cpu;
    m_dwBandwidth = static_cast<uint32_t>(bandwidth);
    m_dwLastDecisionTime = nowMs;
    if (processCpu != -1) RecordCurProcessCPUStat(processCpu, mode);
    m_bFirstDecision = false;
    return EPTYPE_NOTHING;
  }
  m_nCpuUsage = static_cast<int32_t>(cpu * 0.3 + m_nCpuUsage * 0.7);
  m_dwBandwidth = static_cast<uint32_t>(static_cast<double>(static_cast<uint32_t>(bandwidth)) * 0.3 +
                                        static_cast<double>(m_dwBandwidth) * 0.7);
  if (processCpu != -1) RecordCurProcessCPUStat(processCpu, mode);
  if (static_cast<uint64_t>(nowMs) < static_cast<uint64_t>(m_dwLastDecisionTime) + kDecisionInterval)
    return EPTYPE_NOTHING;
  VLX_INFO_TRACE("CSVCEncodePolicy::Decision,DecisionInterval=" << (nowMs - m_dwLastDecisionTime)
                                                                << ",CPUUsage=" << m_nCpuUsage
                                                                << ",Bandwidth=" << m_dwBandwidth);
  m_dwLastDecisionTime = nowMs;

  EPTYPE d = EPTYPE_NOTHING;
  if (requestedMax < mode) {
    d = EPTYPE_DESCEND;
  } else {
    const EPTYPE c = CPUDecision(m_nCpuUsage);
    const EPTYPE b = BandwidthDecision(static_cast<int>(m_dwBandwidth), mode);
    if (c == EPTYPE_DESCEND || b == EPTYPE_DESCEND)
      d = EPTYPE_DESCEND;
    else if (c == EPTYPE_ASCEND && b == EPTYPE_ASCEND && mode < requestedMax)
      d = EPTYPE_ASCEND;
  }
  if (d == EPTYPE_DESCEND && mode == 0) d = EPTYPE_NOTHING;
  if (d == EPTYPE_ASCEND && mode + 1 >= 0 && mode + 1 < 4 && m_nProcessCpuSamples[mode + 1] > 0 &&
      m_dwProcessCpu[mode + 1] >= 81)
    d = EPTYPE_NOTHING;
  VLX_INFO_TRACE("CSVCEncodePolicy::Decision(" << Name(d) << "),reqmaxmode=" << requestedMax
                                               << ",curmaxmode=" << mode);
  return d;
}

EPTYPE CSVCEncodePolicy::CPUDecision(int cpu) {
  if (cpu > 80) {
    VLX_INFO_TRACE("CSVCEncodePolicy::CPUDecision(EPTYPE_DESCEND),cpu>80,cpu=" << cpu);
    return EPTYPE_DESCEND;
  }
  if (cpu >= 40) {
    VLX_INFO_TRACE("CSVCEncodePolicy::CPUDecision(EPTYPE_NOTHING),40<cpu<80,cpu=" << cpu);
    return EPTYPE_NOTHING;
  }
  VLX_INFO_TRACE("CSVCEncodePolicy::CPUDecision(EPTYPE_ASCEND),cpu<40,cpu=" << cpu);
  return EPTYPE_ASCEND;
}

EPTYPE CSVCEncodePolicy::BandwidthDecision(int bandwidth, int mode) {
  const int64_t required = RequiredBitRate(mode);
  if (required > bandwidth) {
    VLX_INFO_TRACE("CSVCEncodePolicy::BandwidthDecision(EPTYPE_DESCEND),bandwidth<bandwidthreq,bandwidth="
                   << bandwidth << ",bandwidthreq=" << required);
    return EPTYPE_DESCEND;
  }
  if (mode + 1 >= m_param.nModeNum || mode + 1 >= 4) {
    VLX_INFO_TRACE("CSVCEncodePolicy::BandwidthDecision(EPTYPE_NOTHING),already be the best");
    return EPTYPE_NOTHING;
  }
  const int64_t next = required + m_param.nBitRate[mode + 1];
  if (next < bandwidth) {
    VLX_INFO_TRACE("CSVCEncodePolicy::BandwidthDecision(EPTYPE_ASCEND),bandwidth>bandwidthreq2,bandwidth="
                   << bandwidth << ",bandwidthreq2=" << next);
    return EPTYPE_ASCEND;
  }
  VLX_INFO_TRACE("CSVCEncodePolicy::BandwidthDecision(EPTYPE_NOTHING),bandwidthreq<bandwidth<bandwidthreq2,bandwidthreq="
                 << required << ",bandwidth=" << bandwidth << ",bandwidthreq2=" << next);
  return EPTYPE_NOTHING;
}

EPTYPE CSVCEncodePolicy::BandwidthDecision2(int bandwidth, int mode, int& target) {
  int n = 1;
  for (int j = 1; j < m_param.nModeNum && j < 4; ++j) {
    if (RequiredBitRate(j) > bandwidth) break;
    n = j + 1;
  }
  if (n == mode + 1) return EPTYPE_NOTHING;
  target = n - 1;
  return mode < n - 1 ? EPTYPE_ASCEND : EPTYPE_DESCEND;
}
