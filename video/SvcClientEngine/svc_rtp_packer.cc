#include "video/SvcClientEngine/svc_rtp_packer.h"

#include <cstring>
#include <memory>
#include <new>

#include "video/SvcClientEngine/vlx_fec_control.h"
#include "video/SvcClientEngine/vlx_priority_generator.h"
#include "video/common/rtp_extend.h"
#include "video/common/svc_nal.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"
#include "video/rtp/rs_fec.h"
#include "video/rtp/vlx_rtp_session.h"

static_assert(sizeof(CVlxRtpPacketForEncRsFEC) == sizeof(CVlxRtpPacket),
              "FEC packets are handed on as an array of plain packets");

namespace {

constexpr const char* kModule = "client/SvcClientEngine/SvcRtpPacker";
constexpr int kRsMaxStrings = 255;

template <class T>
T* MakePackets(int n) {
  void* raw = ::operator new(sizeof(T) * static_cast<size_t>(n), std::nothrow);
  if (raw == nullptr) return nullptr;
  T* p = static_cast<T*>(raw);
  for (int i = 0; i < n; ++i) new (&p[i]) T(CVlxRtpPacker::kPacketBuffer);
  return p;
}

template <class T>
void FreePackets(T* p, int n) {
  if (p == nullptr) return;
  for (int i = n - 1; i >= 0; --i) p[i].~T();
  ::operator delete(p);
}

int SingleBitIndex(uint8_t mask) {
  switch (mask) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    default:
      return 0;
  }
}

// One unit's element buffers, built once and copied into every packet.
struct Elements {
  unsigned char priority[CRtpOneByteHeaderExtend_Priority::kSize] = {};
  unsigned char fec[CRtpOneByteHeaderExtend_FEC::kSize] = {};
  unsigned char gcc[CRtpOneByteHeaderExtend_GCC::kSize] = {};
  unsigned char ext[CRtpOneByteHeaderExtend_Priority_Ext::kSize] = {};

  bool AddTo(CVlxRtpPacket& packet, unsigned char* second, unsigned char secondId) {
    unsigned char ids[4] = {1, secondId, 2, 5};
    unsigned char* elements[4] = {priority, second, gcc, ext};
    int lens[4] = {CRtpOneByteHeaderExtend_Priority::kSize, 2, CRtpOneByteHeaderExtend_GCC::kSize,
                   CRtpOneByteHeaderExtend_Priority_Ext::kSize};
    return packet.add_onebyte_extension_elements(ids, elements, lens, 4);
  }
};

// A protected group of one unit: its first packet, its size and its FEC.
struct Group {
  int first = 0;
  int k = 0;
  int m = 0;
  bool protectedGroup = false;
  unsigned char stateMap[CVlxFecControl::kMaxDataPackets] = {};
};

}  // namespace

CVlxRtpPacker::CVlxRtpPacker(unsigned long ssrc, IVlxRtpPackerSink* sink)
    : m_pRtpPackerSink(sink), m_dwSSRC(static_cast<uint32_t>(ssrc)) {}

CVlxRtpPacker::~CVlxRtpPacker() {
  if (m_pRtpSession != nullptr) DestroyVlxRTPSession(m_pRtpSession);
  FreePackets(m_pRtpPacket, m_nRtpBufferLen);
  FreePackets(m_pRtpFECPacket, m_nRtpFECBufferLen);
  delete m_pPrioirtyGenerator;
}

int CVlxRtpPacker::SetSSRC(unsigned long ssrc) {
  m_dwSSRC = static_cast<uint32_t>(ssrc);
  return VLX_S_OK;
}

int CVlxRtpPacker::SetSink(IVlxRtpPackerSink* sink) {
  m_pRtpPackerSink = sink;
  return VLX_S_OK;
}

int CVlxRtpPacker::SetFecLevel(int fecState) {
  m_nFecState = fecState;
  return VLX_S_OK;
}

void CVlxRtpPacker::SetPayloadType(int payloadType, int fecPayloadType) {
  m_nPayloadType = payloadType;
  m_nFecPayloadType = fecPayloadType;
  if (m_pRtpSession != nullptr)
    m_pRtpSession->SetPayloadType(static_cast<unsigned long>(payloadType), static_cast<unsigned long>(fecPayloadType));
}

int CVlxRtpPacker::SetEncodeParam(void* svcEncodingParam) {
  if (m_pPrioirtyGenerator == nullptr) m_pPrioirtyGenerator = new (std::nothrow) CVlxPriorityGenerator();
  if (m_pPrioirtyGenerator == nullptr) return VLX_E_FAIL;
  return m_pPrioirtyGenerator->SetEncodeParam(svcEncodingParam);
}

int CVlxRtpPacker::SetAvailableSpatial(unsigned char mask) {
  m_nAvailableSpatial = mask;
  return VLX_S_OK;
}

int CVlxRtpPacker::SetSubscribeParamList(int count, video_subscription_struct_* list) {
  if (m_pPrioirtyGenerator == nullptr) m_pPrioirtyGenerator = new (std::nothrow) CVlxPriorityGenerator();
  if (count < 1 || count > 4 || list == nullptr) {
    VLX_ERROR_TRACE("TOO MUCH SUBSCRIPTION, SUBNUM=" << count);
    return VLX_E_FAIL;
  }
  if (m_pPrioirtyGenerator == nullptr) return VLX_E_FAIL;
  SubscribeParam entries[4] = {};
  for (int i = 0; i < count; ++i) {
    entries[i].index = i;
    entries[i].width = static_cast<int32_t>(list[i].width);
    entries[i].height = static_cast<int32_t>(list[i].height);
    entries[i].frameRate = list[i].frame_rate;
    entries[i].minPriority = 0;
    entries[i].maxPriority = 14;
    entries[i].reserved = list[i].reserved;
  }
  VLX_INFO_TRACE("CVlxRtpPacker::SetSubscribeParamList, subnumber=" << count);
  return m_pPrioirtyGenerator->SetSubscribeParamList(count, entries);
}

bool CVlxRtpPacker::EnsureArrays() {
  if (m_pRtpPacket == nullptr) {
    m_pRtpPacket = MakePackets<CVlxRtpPacket>(kInitialPackets);
    m_nRtpBufferLen = m_pRtpPacket != nullptr ? kInitialPackets : 0;
  }
  if (m_pRtpFECPacket == nullptr) {
    m_pRtpFECPacket = MakePackets<CVlxRtpPacketForEncRsFEC>(kInitialPackets);
    m_nRtpFECBufferLen = m_pRtpFECPacket != nullptr ? kInitialPackets : 0;
  }
  if (m_pPrioirtyGenerator == nullptr) m_pPrioirtyGenerator = new (std::nothrow) CVlxPriorityGenerator();
  if (m_pRtpPackerSink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpPackerSink)");
    return false;
  }
  if (m_pRtpPacket == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpPacket)");
    return false;
  }
  if (m_pRtpFECPacket == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpFECPacket)");
    return false;
  }
  if (m_pPrioirtyGenerator == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pPrioirtyGenerator)");
    return false;
  }
  return true;
}

bool CVlxRtpPacker::GrowMedia(int needed) {
  if (needed <= m_nRtpBufferLen) return true;
  VLX_ERROR_TRACE("Re-allocate rtp buffer, as total_packet_num=" << needed << ", rtp_buffer_len=" << m_nRtpBufferLen
                                                                  << " , m_nPackedRtpCount = " << m_nPackedRtpCount);
  CVlxRtpPacket* grown = MakePackets<CVlxRtpPacket>(needed);
  if (grown == nullptr) return false;
  for (int i = 0; i < m_nPackedRtpCount; ++i) grown[i] = m_pRtpPacket[i];
  FreePackets(m_pRtpPacket, m_nRtpBufferLen);
  m_pRtpPacket = grown;
  m_nRtpBufferLen = needed;
  return true;
}

bool CVlxRtpPacker::GrowFec(int needed) {
  if (needed <= m_nRtpFECBufferLen) return true;
  VLX_ERROR_TRACE("Re-allocate rtp buffer, as fec_packet_num=" << needed
                                                                << ", m_nRtpFECBufferLen=" << m_nRtpFECBufferLen);
  CVlxRtpPacketForEncRsFEC* grown = MakePackets<CVlxRtpPacketForEncRsFEC>(needed);
  if (grown == nullptr) return false;
  for (int i = 0; i < m_nPackedFECCount; ++i) grown[i] = m_pRtpFECPacket[i];
  FreePackets(m_pRtpFECPacket, m_nRtpFECBufferLen);
  m_pRtpFECPacket = grown;
  m_nRtpFECBufferLen = needed;
  return true;
}

void CVlxRtpPacker::pack(unsigned long timeStamp, unsigned char* data, int len, bool last) {
  if (m_pRtpSession == nullptr) {
    CreateVlxRTPSession(&m_pRtpSession, nullptr, m_dwSSRC, 2);
    if (m_pRtpSession != nullptr)
      m_pRtpSession->SetPayloadType(static_cast<unsigned long>(m_nPayloadType),
                                    static_cast<unsigned long>(m_nFecPayloadType));
  }
  if (!EnsureArrays()) return;
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(data)");
    return;
  }
  if (len <= 4) {
    VLX_ASSERT_TRACE(kModule, "(len>4)");
    return;
  }
  if (m_pRtpSession == nullptr) {
    VLX_ERROR_TRACE("CVlxRtpPacker::pack call CreateRsFecPackets failed");
    return;
  }
  unsigned char* nal = data + 4;
  const int n = len - 4;
  const int type = CSvcNAL::GetNALType(nal);
  int priorities[4] = {15, 15, 15, 15};
  int d = 0, t = 0, q = 0;
  int layers = 1;
  if (m_nCodecType == 1) {
    if (type == 6) VLX_INFO_TRACE("received a SSEI message, length=" << len << ", time_stamp=" << timeStamp);
    const int ret = m_pPrioirtyGenerator->InputReceivedNal(nal, n);
    if (ret != 0) {
      VLX_ASSERT_TRACE(kModule, "(0 == ret)");
      return;
    }
    if (m_pPrioirtyGenerator->GetNalPrioirty(priorities) != 0)
      VLX_ERROR_TRACE("CVlxRtpPacker::pack fail, caught exception in InputReceivedNal of Priority generator,this="
                      << static_cast<const void*>(this));
    m_pPrioirtyGenerator->GetDTQValue(d, t, q);
    layers = m_pPrioirtyGenerator->GetTemporalLayerNum(static_cast<unsigned int>(d));
    if (layers == -1) {
      VLX_ASSERT_TRACE(kModule, "(temporal_layer_num != -1)");
      return;
    }
  } else {
    for (int& p : priorities) p = 0;
  }

  const int level = CVlxFecControl::GetFecProtectLevel(t, d, q, layers);
  int k = 0;
  if (level == -1) {
    k = (len + 995) / 1000;
  } else {
    const int min = CVlxFecControl::GetSuitabeMinPacketNum(level);
    const int k500 = (len + 495) / 500;
    const int k1000 = (len + 995) / 1000;
    k = k500 < min ? k500 : (min > k1000 ? min : k1000);
  }

  // The unit's groups: one up to 64 data packets, else consecutive groups
  // of near-equal size, each with the table's count for its own size.
  const bool wantFec = level != -1 && m_nFecState >= 0;
  const int groupCount = wantFec ? (k + kMaxGroup - 1) / kMaxGroup : 1;
  Group stackGroups[8];
  Group* groups = stackGroups;
  std::unique_ptr<Group[]> heapGroups;
  if (groupCount > 8) {
    heapGroups.reset(new (std::nothrow) Group[static_cast<size_t>(groupCount)]);
    if (!heapGroups) return;
    groups = heapGroups.get();
  }
  int totalFec = 0;
  for (int g = 0, first = 0; g < groupCount; ++g) {
    Group& grp = groups[g];
    grp.first = first;
    grp.k = k / groupCount + (g < k % groupCount ? 1 : 0);
    first += grp.k;
    if (!wantFec) continue;
    if (CVlxFecControl::GetFecCodingParam(level, grp.k, grp.m, grp.stateMap, m_nFecState) != 0) return;
    // Without a usable code the group goes out unprotected.
    grp.protectedGroup = grp.k + grp.m <= kRsMaxStrings && GetRsModel(grp.k, grp.k + grp.m) != nullptr;
    if (!grp.protectedGroup) grp.m = 0;
    totalFec += grp.m;
  }

  if (!GrowMedia(m_nPackedRtpCount + k) || !GrowFec(m_nPackedFECCount + totalFec)) return;
  CVlxRtpPacket* media = &m_pRtpPacket[m_nPackedRtpCount];
  const unsigned long ts90 = timeStamp * 90;
  const int created = k == 1 ? m_pRtpSession->CreateSinglePacket(ts90, n, nal, media)
                             : m_pRtpSession->CreateFuaPackets(ts90, n, nal, k, media);
  if (created != 0) {
    VLX_ERROR_TRACE("CVlxRtpPacker::pack create packets failed, ret=" << created << ", length=" << n);
    return;
  }
  if (last) media[k - 1].set_marker_flag(true);

  Elements el;
  CRtpOneByteHeaderExtend_Priority::Init(el.priority);
  const int maxMode = m_nMaxMode;
  for (int slot = 0; slot < 4; ++slot)
    CRtpOneByteHeaderExtend_Priority::SetPriority(el.priority, slot,
                                                  static_cast<unsigned char>(priorities[slot <= maxMode ? slot : maxMode]));
  CRtpOneByteHeaderExtend_Priority_Ext::Init(el.ext);
  if (maxMode != 0) {
    CRtpOneByteHeaderExtend_Priority_Ext::SetCurMode(el.ext, d);
  } else {
    CRtpOneByteHeaderExtend_Priority_Ext::SetCurMode(el.ext, SingleBitIndex(m_nAvailableSpatial));
    CRtpOneByteHeaderExtend_Priority_Ext::SetOneLayerFlag(el.ext, m_bP2P);
  }
  CRtpOneByteHeaderExtend_GCC::Init(el.gcc);
  CRtpOneByteHeaderExtend_GCC::SetTimestamp(el.gcc, timeStamp);

  for (int g = 0; g < groupCount; ++g) {
    const Group& grp = groups[g];
    for (int i = 0; i < grp.k; ++i) {
      std::memset(el.fec, 0, sizeof(el.fec));
      CRtpOneByteHeaderExtend_FEC::Init(el.fec);
      if (level != -1 && m_nFecState >= 0 && grp.protectedGroup) {
        CRtpOneByteHeaderExtend_FEC::SetNeedFec(el.fec, true);
        CRtpOneByteHeaderExtend_FEC::SetFecProtectLevel(el.fec, static_cast<unsigned char>(level));
        CRtpOneByteHeaderExtend_FEC::SetFecStarted(el.fec, i == 0);
        CRtpOneByteHeaderExtend_FEC::SetFecEnded(el.fec, i == grp.k - 1);
      }
      if (!el.AddTo(media[grp.first + i], el.fec, 3)) {
        VLX_ERROR_TRACE("CVlxRtpPacker::pack add extension elements failed, index=" << grp.first + i);
        return;
      }
    }
  }

  int fecAt = m_nPackedFECCount;
  for (int g = 0; g < groupCount; ++g) {
    const Group& grp = groups[g];
    // A group the table gives no FEC needs no code.
    if (grp.m == 0) continue;
    CVlxRtpPacket* fecs = &m_pRtpFECPacket[fecAt];
    if (m_pRtpSession->CreateRsFecPackets(&media[grp.first], grp.k, fecs, grp.m) != 0) {
      // The media packets still go; only this group's FEC is lost.
      VLX_ERROR_TRACE("CVlxRtpPacker::pack call CreateRsFecPackets failed");
      continue;
    }
    bool added = true;
    for (int j = 0; j < grp.m && added; ++j) {
      unsigned char ff[CRtpOneByteHeaderExtend_FECForFEC::kSize] = {};
      CRtpOneByteHeaderExtend_FECForFEC::Init(ff);
      CRtpOneByteHeaderExtend_FECForFEC::SetFecLevel(ff, grp.stateMap[j]);
      added = el.AddTo(fecs[j], ff, 4);
    }
    if (!added) {
      VLX_ERROR_TRACE("CVlxRtpPacker::pack add extension elements failed on FEC packets");
      continue;
    }
    fecAt += grp.m;
  }
  m_nPackedRtpCount += k;
  m_nPackedFECCount = fecAt;
}

int CVlxRtpPacker::OnFramePacked(unsigned long timeStamp) {
  if (m_pRtpPackerSink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpPackerSink)");
    return VLX_E_FAIL;
  }
  if (m_pRtpPacket == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpPacket)");
    return VLX_E_FAIL;
  }
  m_pRtpPackerSink->OnRtpPacked(timeStamp, m_pRtpPacket, m_nPackedRtpCount);
  if (m_nPackedFECCount > 0) m_pRtpPackerSink->OnRtpPacked(timeStamp, m_pRtpFECPacket, m_nPackedFECCount);
  m_nPackedRtpCount = 0;
  m_nPackedFECCount = 0;
  return VLX_S_OK;
}
