/*
 * Records the calls made on a video source channel and answers with preset results, without coding
 * or sending anything. The presets and the count of live objects are static and shared by all
 * channels, while each channel keeps its own call record under m_mutex.
 */
#include "video/SvcClientEngine/vlx_channel_stand_ins.h"

#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/common/vlx_result.h"

std::atomic<int> CVlxVideoSourceChannel::s_nextInitializeResult{0};
std::atomic<int> CVlxVideoSourceChannel::s_handlerResult{0};
std::atomic<int> CVlxVideoSourceChannel::s_live{0};

CVlxVideoSourceChannel::CVlxVideoSourceChannel(unsigned long ssrc, IVlxEngine* engine)
    : m_uSourceId(ssrc), m_pEngine(engine) {
  ++s_live;
}

CVlxVideoSourceChannel::~CVlxVideoSourceChannel() { --s_live; }

// A null out is refused before either path can write to it. Ids other than the channel's own go to
// CYwUnknown.
int32_t CVlxVideoSourceChannel::QueryInterface(const _YWUUID& iid, void** out) {
  if (out == nullptr) return VLX_E_POINTER;
  if (iid == VLXIID_IVlxVideoSourceChannel) return GetInterface(static_cast<IVlxVideoSourceChannel*>(this), out);
  return CYwUnknown::QueryInterface(iid, out);
}

// The preset is used up by one call: after storing -1, the first Initialize returns -1 and the
// next returns 0.
int CVlxVideoSourceChannel::Initialize(VlxVideoCodecType) { return s_nextInitializeResult.exchange(0); }

int CVlxVideoSourceChannel::SetRtpTransportSink(IVlxTransportSink* sink) {
  m_pRtpTransportSink = sink;
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::UpdateUpLinkNetStat(tagUpLinkNetStat& stat) {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  m_calls.upLink.push_back(stat);
  return VLX_S_OK;
}

// Unlike the Initialize preset, s_handlerResult stays in force until it is changed.
int CVlxVideoSourceChannel::HandleKeyFrameLost() {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  ++m_calls.keyFrameLost;
  return s_handlerResult;
}

int CVlxVideoSourceChannel::HandleLTRrecoveryRequest(void*) {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  ++m_calls.ltrRequests;
  return s_handlerResult;
}

int CVlxVideoSourceChannel::HandleLTRMarking(void*) {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  ++m_calls.ltrMarkings;
  return s_handlerResult;
}

// Returns a copy made under the lock, so later calls do not alter what the caller holds.
CVlxVideoSourceChannel::Calls CVlxVideoSourceChannel::GetCalls() {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  return m_calls;
}
