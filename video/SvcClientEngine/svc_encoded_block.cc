#include "video/SvcClientEngine/svc_encoded_block.h"

#include <cstring>

#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/common/vlx_clock.h"
#include "video/common/vlx_sample.h"
#include "video/common/vlx_trace.h"

namespace {
constexpr const char* kModule = "client/SvcClientEngine/SVCEncodedBlock";
constexpr int kNoFrame = static_cast<int>(0x80000001u);
constexpr int kTooSmall = static_cast<int>(0x80000002u);
constexpr int kBadArgument = static_cast<int>(0x80000006u);
constexpr int kNoRoom = 10001;
constexpr unsigned long kStartCodeLength = 4;
}  // namespace

CEncodedFrame::CEncodedLayer::CEncodedLayer(CEncodedFrame* owner, unsigned char* data, unsigned long length)
    : m_pOwner(owner), m_dwLen(length) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pData)");
    return;
  }
  if (owner == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pOwner)");
    return;
  }
  if (length == 0) {
    VLX_ASSERT_TRACE(kModule, "((dwLen > 0))");
    return;
  }
  CVlxVideoListenChannel* channel = owner->Owner();
  if (channel != nullptr) m_pSample = channel->GetLayerSamplePool()->GetSample(length);
  if (m_pSample == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSample)");
    return;
  }
  unsigned char* cur = m_pSample->GetPointer();
  if (cur == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pCur)");
    return;
  }
  std::memcpy(cur, data, length);
}

CEncodedFrame::CEncodedLayer::~CEncodedLayer() {
  if (m_pSample != nullptr) m_pSample->Release();
}

CEncodedFrame::CEncodedFrame(CVlxVideoListenChannel* owner, unsigned long timestamp, unsigned short sequence)
    : m_dwArrivalTime(static_cast<uint32_t>(vlx_tick_policy::now() / 1000)),
      m_dwTimestamp(static_cast<uint32_t>(timestamp)),
      m_wSeq(sequence),
      m_pOwner(owner) {}

CEncodedFrame::~CEncodedFrame() {
  for (CEncodedLayer* layer : m_Layers) delete layer;
}

void CEncodedFrame::Cache(unsigned char* data, unsigned long length, unsigned short sequence) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pData)");
    return;
  }
  if (length <= kStartCodeLength) {
    VLX_ASSERT_TRACE(kModule, "(dwLen>4)");
    return;
  }
  if (m_pOwner == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pOwner)");
    return;
  }
  auto* layer = new CEncodedLayer(this, data, length);
  layer->m_wSeq = sequence;
  auto it = m_Layers.begin();
  for (; it != m_Layers.end(); ++it) {
    if (*it == nullptr) {
      VLX_ASSERT_TRACE(kModule, "pCurrent");
      continue;
    }
    // Before the first unit it precedes, modulo 2^16.
    if (static_cast<uint16_t>(sequence - (*it)->m_wSeq) > 32768) break;
  }
  m_Layers.insert(it, layer);
  m_nTotalLength += static_cast<int32_t>(length);
}

int CEncodedFrame::PopFrame(unsigned char* out, unsigned long& length) {
  if (m_pOwner == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pOwner)");
    return kBadArgument;
  }
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pOut)");
    return kBadArgument;
  }
  if (length == 0) {
    VLX_ASSERT_TRACE(kModule, "(dwLen>0)");
    return kNoRoom;
  }
  if (m_Layers.empty()) {
    length = 0;
    VLX_INFO_TRACE("CEncodedFrame::PopFrame, no frame to pop yet, source id=" << m_pOwner->GetSourceId()
                                                                             << ",this=" << this);
    return kNoFrame;
  }
  unsigned long written = 0;
  for (auto it = m_Layers.begin(); it != m_Layers.end();) {
    CEncodedLayer* layer = *it;
    if (layer == nullptr) {
      VLX_ASSERT_TRACE(kModule, "pLayer");
      it = m_Layers.erase(it);
      continue;
    }
    const unsigned char* src = layer->m_pSample != nullptr ? layer->m_pSample->GetPointer() : nullptr;
    if (src == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(pSrc)");
      return kBadArgument;
    }
    if (layer->m_dwLen <= kStartCodeLength) {
      VLX_ASSERT_TRACE(kModule, "SrcLen>4");
      it = m_Layers.erase(it);
      delete layer;
      continue;
    }
    if (written + layer->m_dwLen > length) {
      VLX_ASSERT_TRACE(kModule, "(((SrcLen+dwOutLen) <= dwLen))");
      return kTooSmall;
    }
    std::memcpy(out + written, src, layer->m_dwLen);
    written += layer->m_dwLen;
    it = m_Layers.erase(it);
    delete layer;
  }
  length = written;
  return 0;
}
