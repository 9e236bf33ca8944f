/*
 * Ties a host's media channels to one RTCP controller and one RTP monitor manager. Video channels
 * sit in two maps keyed by ssrc, each with its own mutex. Received RTCP enters at InputRTCPPacket,
 * feedback for a source channel is looked up in the source map and handed on, and outgoing RTCP
 * leaves through SendRtcpPacket to the host's sink. The constructor sets everything up;
 * Uninitialize takes down the channels, then the timer, the controller and the monitor manager,
 * because channels still use the others while they go. The timer runs only around traffic:
 * NoteActivity resumes it, OnTimer suspends it.
 */
#include "video/SvcClientEngine/vlx_engine_imp.h"

#include <cstring>
#include <utility>

#include "video/SvcClientEngine/vlx_main.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxEngineImp";
constexpr int kSdesNameSize = 512;

const void* Addr(const void* p) { return p; }

}  // namespace

// A constructor cannot return the result of Initialize, so a failure shows only later: without a
// controller, calls such as InputRTCPPacket and OnKeyFrameLost return VLX_E_POINTER.
CVlxEngineImp::CVlxEngineImp() {
  VLX_INFO_TRACE("CVlxEngineImp::CVlxEngineImp(),begin."
                 << ",this=" << Addr(this));
  Initialize();
  VLX_INFO_TRACE("CVlxEngineImp::CVlxEngineImp(),end."
                 << ",this=" << Addr(this));
}

CVlxEngineImp::~CVlxEngineImp() {
  if (m_bInitialized) Uninitialize();
}

int32_t CVlxEngineImp::QueryInterface(const _YWUUID& iid, void** out) {
  // The cast selects the IVlxEngine part of the object. The result travels through a void pointer,
  // so the address must already be the one that an IVlxEngine caller expects.
  if (iid == VLXIID_IVlxEngine) return GetInterface(static_cast<IVlxEngine*>(this), out);
  return CYwUnknown::QueryInterface(iid, out);
}

const char* CVlxEngineImp::GetVersion() {
  // Four bytes hold the three characters and the terminating zero. The array comes from new[], so
  // the caller has to free it with delete[].
  char* text = new char[4];
  std::memcpy(text, "2.0", 4);
  return text;
}

// Null is refused, so a sink can be replaced but not cleared. The engine keeps the bare pointer
// without a reference; the host must keep the sink alive as long as packets can go out.
int CVlxEngineImp::SetRtcpTransportSink(IVlxTransportSink* sink) {
  if (sink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSink)");
    return VLX_E_INVALIDARG;
  }
  m_pRTCPTransportSink = sink;
  return VLX_S_OK;
}

IVlxTransportSink* CVlxEngineImp::GetRtcpTransportSink() { return m_pRTCPTransportSink; }

int CVlxEngineImp::SetEngineStatusSink(IVlxEngineStatusSink* sink) {
  m_pStatusSink = sink;
  return VLX_S_OK;
}

int CVlxEngineImp::EnableRTCP(bool enable) {
  // The flag gates only the packets that the engine starts itself, in SendSdesPacket and
  // SendByePacket. Key frame and LTR requests, and received packets, pass whatever its value.
  m_bRtcpEnabled = enable;
  return VLX_S_OK;
}

bool CVlxEngineImp::IsRTCPEnabled() { return m_bRtcpEnabled; }

// The RTCP controller with a reference of the caller's, or null once the
// engine let it go.
class CVlxEngineImp::RtcpHold {
 public:
  // The pointer is read and referenced under one lock, so Uninitialize cannot release the
  // controller between the two steps. The lock ends with the constructor: calls into the
  // controller run without m_RtcpMutex and may come back into the engine.
  explicit RtcpHold(CVlxEngineImp& engine) {
    CVlxMutexGuardT<CVlxMutex> guard(engine.m_RtcpMutex);
    p_ = engine.m_pRtcpController;
    if (p_ != nullptr) p_->AddRef();
  }
  ~RtcpHold() {
    if (p_ != nullptr) p_->Release();
  }
  RtcpHold(const RtcpHold&) = delete;
  RtcpHold& operator=(const RtcpHold&) = delete;
  IVlxClientRtcpController* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  IVlxClientRtcpController* p_ = nullptr;
};

int CVlxEngineImp::InputRTCPPacket(unsigned char* data, int len, unsigned long time) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pData)");
    return VLX_E_INVALIDARG;
  }
  if (len <= 0) {
    VLX_ASSERT_TRACE(kModule, "(iLen>0)");
    return VLX_E_INVALIDARG;
  }
  RtcpHold rtcp(*this);
  if (!rtcp) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpController)");
    return VLX_E_POINTER;
  }
  // The stack refuses a compound with a zero length field (-2) or a
  // truncated packet (-1): the host gave bytes that are no RTCP.
  NoteActivity();
  // Other results than these two count as success for the host, since they do not say that its
  // bytes were bad.
  const int rv = rtcp->InputRtcpPacket(data, len, time);
  return rv == -1 || rv == -2 ? VLX_E_INVALIDARG : VLX_S_OK;
}

int CVlxEngineImp::CreateVideoListenChannel(unsigned long ssrc, VlxListenChannelThreadMode threadMode,
                                            VlxVideoType videoType, VlxVideoCodecType codecType,
                                            IVlxVideoSampleAllocator* allocator, IVlxVideoListenChannel** out) {
  // Held from the lookup to the insertion, so two threads creating the same ssrc cannot both miss
  // the map and make two channels.
  CVlxMutexGuardT<CVlxMutex> guard(m_ListenMutex);
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppListenChannel)");
    return VLX_E_POINTER;
  }
  auto found = m_mapListenChannels.find(ssrc);
  if (found != m_mapListenChannels.end()) {
    if (found->second == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(iter->second)");
      return VLX_E_POINTER;
    }
    VLX_INFO_TRACE("CVlxEngineImp::CreateVideoListenChannel, channel existed already,dwSSRC="
                   << ssrc << ",lctm=" << threadMode << ",type=" << videoType << ",this=" << Addr(this));
    // The existing channel is returned as it is: thread mode, types and allocator of this call are
    // ignored. The added reference belongs to this caller, because DestroyVideoListenChannel gives
    // up only one. After two creates and one destroy the entry is gone, but one reference is left
    // to release.
    found->second->AddRef();
    *out = found->second;
    return VLX_S_OK;
  }
  // Without a monitor no packet of the channel could be watched.
  if (m_pRtpMonitorMnanger == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpMonitorMnanger)");
    return VLX_E_POINTER;
  }
  IVlxRtpMonitor* monitor = nullptr;
  const int added = m_pRtpMonitorMnanger->AddRtpMonitor(static_cast<unsigned int>(ssrc), &monitor);
  if (added != VLX_S_OK) {
    VLX_ERROR_TRACE("IVlxRtpMonitorManager::AddRtpMonitor,failed,lret=" << added << ",dwSSRC=" << ssrc
                                                                        << ",lctm=" << threadMode
                                                                        << ",type=" << videoType);
  }
  auto* channel = new CVlxVideoListenChannel(this, ssrc, monitor,
                                             allocator != nullptr ? allocator : g_pVlxVideoSampleAllocator);
  *out = channel;
  // This single reference serves the map entry and the first caller together, and
  // DestroyVideoListenChannel releases it. It has to be held before Initialize, where a passing
  // AddRef and Release would otherwise delete the channel.
  channel->AddRef();
  const int r = channel->Initialize(videoType, codecType, threadMode);
  if (r != VLX_S_OK) {
    if (channel->Release() == 0) *out = nullptr;
    // The monitor was registered before the channel was made, so a failed start has to take it
    // back; otherwise the ssrc would keep a monitor without a channel.
    const int lret = m_pRtpMonitorMnanger->RemoveRtpMonitor(static_cast<unsigned int>(ssrc));
    if (lret != VLX_S_OK) VLX_ASSERT_TRACE(kModule, "VLX_SUCCEEDED(lret)");
    VLX_ERROR_TRACE("CVlxEngineImp::CreateVideoListenChannel,pListenChannel->Initialize failed,lret="
                    << r << ",this=" << Addr(this));
    return VLX_E_FAIL;
  }
  // Entered only after Initialize succeeded, so a failed channel leaves no entry and the ssrc can
  // be tried again.
  m_mapListenChannels[ssrc] = channel;
  NoteActivity();
  VLX_INFO_TRACE("CVlxEngineImp::CreateVideoListenChannel end,ssrc_id=" << ssrc);
  return VLX_S_OK;
}

// An unknown ssrc is not an error here, so destroying twice returns VLX_S_OK both times.
// DestroyVideoSourceChannel differs and returns VLX_E_FAIL.
int CVlxEngineImp::DestroyVideoListenChannel(unsigned long ssrc) {
  CVlxMutexGuardT<CVlxMutex> guard(m_ListenMutex);
  VLX_INFO_TRACE("DestroyVideoListenChannel begins,dwSSRC=" << ssrc << ",this=" << Addr(this));
  auto found = m_mapListenChannels.find(ssrc);
  if (found == m_mapListenChannels.end()) {
    VLX_INFO_TRACE("CVlxEngineImp::DestroyVideoListenChannel,no listen channel exist,dwSSRC="
                   << ssrc << ",m_pRtpMonitorMnanger=" << Addr(m_pRtpMonitorMnanger) << ",this=" << Addr(this));
    return VLX_S_OK;
  }
  IVlxVideoListenChannel* channel = found->second;
  // The entry goes before the reference, so the map never holds a pointer to a channel that
  // Release has deleted.
  m_mapListenChannels.erase(found);
  if (channel != nullptr) {
    channel->Release();
  } else {
    VLX_ASSERT_TRACE(kModule, "pListen");
  }
  if (m_pRtpMonitorMnanger != nullptr) {
    m_pRtpMonitorMnanger->RemoveRtpMonitor(static_cast<unsigned int>(ssrc));
    VLX_INFO_TRACE("CVlxEngineImp::DestroyVideoListenChannel,RemoveRtpMonitor end,dwSSRC=" << ssrc);
  } else {
    VLX_ERROR_TRACE(
        "CVlxEngineImp::DestroyVideoListenChannel,RemoveRtpMonitor error,m_pRtpMonitorMnanger==NULL,dwSSRC="
        << ssrc);
  }
  return VLX_S_OK;
}

// Called by a channel that is going away. The pointer is compared as well as the ssrc: if a new
// channel has taken the same ssrc while someone still held the old one, the old one's end must not
// remove the new entry.
void CVlxEngineImp::RemoveListenChannel(unsigned long ssrc, IVlxVideoListenChannel* channel) {
  CVlxMutexGuardT<CVlxMutex> guard(m_ListenMutex);
  auto found = m_mapListenChannels.find(ssrc);
  if (found != m_mapListenChannels.end() && found->second == channel) m_mapListenChannels.erase(found);
}

int CVlxEngineImp::CreateVideoSourceChannel(unsigned long ssrc, VlxVideoCodecType codecType, IVlxTransportSink* sink,
                                            IVlxVideoSourceChannel** out) {
  CVlxMutexGuardT<CVlxMutex> guard(m_SourceMutex);
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppSrcChannel)");
    return VLX_E_POINTER;
  }
  // The cast lets one comparison cover both ends of the range: 0 and 1 pass, 2 is refused, and -1
  // becomes 4294967295 and is refused too.
  if (static_cast<unsigned int>(codecType) >= 2) {
    VLX_ERROR_TRACE("CVlxEngineImp::CreateVideoSourceChannel,codec type invalid!CodecType=" << codecType);
    return VLX_E_INVALIDARG;
  }
  auto found = m_mapSrcChannels.find(ssrc);
  if (found != m_mapSrcChannels.end()) {
    if (found->second == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(iter->second)");
      return VLX_E_FAIL;
    }
    // As with listen channels, the extra reference is this caller's to release. The sink and codec
    // type of this call are not applied; the channel keeps those of its first creation.
    found->second->AddRef();
    *out = found->second;
    VLX_INFO_TRACE("CVlxEngineImp::CreateVideoSourceChannel,AddRef, ssrc_id=" << ssrc);
    return VLX_S_OK;
  }
  auto* channel = new CVlxVideoSourceChannel(ssrc, this);
  channel->AddRef();
  // On failure the only reference is dropped and out is left untouched, so the caller must go by
  // the return value and not by the pointer.
  if (channel->Initialize(codecType) != VLX_S_OK) {
    channel->Release();
    return VLX_E_FAIL;
  }
  // The sink is set before the channel is entered in the map, so feedback that finds the channel
  // there finds it with its sink.
  channel->SetRtpTransportSink(sink);
  *out = channel;
  m_mapSrcChannels[ssrc] = channel;
  NoteActivity();
  VLX_INFO_TRACE("CVlxEngineImp::AddSourceChannel end, ssrc_id=" << ssrc << ",pSink=" << Addr(sink));
  return VLX_S_OK;
}

int CVlxEngineImp::DestroyVideoSourceChannel(unsigned long ssrc) {
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_SourceMutex);
    auto found = m_mapSrcChannels.find(ssrc);
    if (found == m_mapSrcChannels.end()) {
      VLX_ASSERT_TRACE(kModule, "(iter != m_mapSrcChannels.end())");
      return VLX_E_FAIL;
    }
    if (found->second == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(pChannel)");
      return VLX_E_POINTER;
    }
    IVlxVideoSourceChannel* channel = found->second;
    m_mapSrcChannels.erase(found);
    channel->Release();
    // Sent after the map has let the channel go. It runs under m_SourceMutex and takes m_RtcpMutex
    // inside; code that needs both must keep this order, or two threads can block each other.
    SendByePacket(ssrc);
  }
  return VLX_S_OK;
}

// Audio channels are not entered in a map: two calls with one ssrc give two separate objects, and
// Uninitialize does not delete them. The caller has to hand each one back to
// DestroyAudioListenChannel.
IVlxAudioListenChannel* CVlxEngineImp::CreateAudioListenChannel(unsigned long ssrc) {
  NoteActivity();
  return new CAudioListenChannel(this, ssrc);
}

int CVlxEngineImp::DestroyAudioListenChannel(IVlxAudioListenChannel* channel) {
  delete channel;
  return VLX_S_OK;
}

IVlxAudioSourceChannel* CVlxEngineImp::CreateAudioSourceChannel(unsigned long ssrc) {
  NoteActivity();
  return new CAudioSourceChannel(this, ssrc);
}

int CVlxEngineImp::DestroyAudioSourceChannel(IVlxAudioSourceChannel* channel) {
  // Deleting null does nothing, so a null channel also returns VLX_S_OK.
  delete channel;
  return VLX_S_OK;
}

// Grades a link as 0, 1 or 2. A loss of 101 or more decides alone, whatever the rtt: 120 gives 1
// and 201 gives 2. Below that the rtt decides: with a loss of 50, an rtt of 150 gives 0, 151 gives
// 1 and 501 gives 2.
int CVlxEngineImp::CalcCongestStatus(int loss, int rtt) {
  int status = rtt >= 501 ? 2 : rtt >= 151 ? 1 : 0;
  if (loss >= 201) {
    status = 2;
  } else if (loss >= 101) {
    status = 1;
  }
  return status;
}

int CVlxEngineImp::UpdateNetStat(unsigned long ssrc, tagNetStat& stat) {
  CVlxMutexGuardT<CVlxMutex> guard(m_SourceMutex);
  auto found = m_mapSrcChannels.find(ssrc);
  if (found == m_mapSrcChannels.end()) {
    VLX_ASSERT_TRACE(kModule, "(iter != m_mapSrcChannels.end())");
    return VLX_E_FAIL;
  }
  if (found->second == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSourceChannel)");
    return VLX_E_POINTER;
  }
  const int status = CalcCongestStatus(stat.loss, stat.rtt);
  // One value for the whole engine: with several source channels it holds the status of the latest
  // report, whichever channel that was for.
  m_nCongestStatus = status;
  // The rate stays 0, "none": the send controller keeps its last one. The
  // congestion status is the one just worked out.
  tagUpLinkNetStat report = {static_cast<uint32_t>(stat.loss),     static_cast<uint32_t>(stat.rtt),
                             static_cast<uint32_t>(stat.jitter),   static_cast<uint32_t>(stat.recvRate),
                             0,                                     static_cast<uint32_t>(status)};
  return found->second->UpdateUpLinkNetStat(report);
}

// Feedback from the far end for one of our source channels; OnKeyFrameLost is the opposite
// direction. The mutex is held during the call, so the channel cannot be destroyed by
// DestroyVideoSourceChannel meanwhile. An unknown ssrc is only a warning, as a request can still
// arrive after its channel is gone.
int CVlxEngineImp::KeyFrameLostIndication(unsigned long ssrc) {
  CVlxMutexGuardT<CVlxMutex> guard(m_SourceMutex);
  auto found = m_mapSrcChannels.find(ssrc);
  if (found == m_mapSrcChannels.end()) {
    VLX_WARNING_TRACE("CVlxEngineImp::HandleKeyFrameLost(ssrc="
                      << ssrc << "), received key frame reqest, but no source channel.");
    return VLX_E_FAIL;
  }
  if (found->second == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSourceChannel)");
    return VLX_E_POINTER;
  }
  const int r = found->second->HandleKeyFrameLost();
  if (r == VLX_S_OK) {
    VLX_INFO_TRACE("CVlxEngineImp::HandleKeyFrameLost SUCCEEDED.");
  } else {
    VLX_ERROR_TRACE("CVlxEngineImp::HandleKeyFrameLost Fail, lret=" << r);
  }
  return r;
}

int CVlxEngineImp::LTRRecoveryRequestIndication(unsigned long ssrc, void* request) {
  CVlxMutexGuardT<CVlxMutex> guard(m_SourceMutex);
  auto found = m_mapSrcChannels.find(ssrc);
  if (found == m_mapSrcChannels.end()) {
    VLX_WARNING_TRACE("CVlxEngineImp::LTRRecoveryRequestIndication(ssrc="
                      << ssrc << "), received LTR recovery frame request, but no source channel.");
    return VLX_E_FAIL;
  }
  if (found->second == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSourceChannel)");
    return VLX_E_POINTER;
  }
  // The request is passed on untouched, and the channel's own result goes back to the caller.
  const int r = found->second->HandleLTRrecoveryRequest(request);
  if (r != VLX_S_OK) VLX_ERROR_TRACE("CVlxEngineImp::LTRRecoveryRequestIndication Fail, lret=" << r);
  return r;
}

int CVlxEngineImp::LTRMarkingFeedbackIndication(unsigned long ssrc, void* feedback) {
  CVlxMutexGuardT<CVlxMutex> guard(m_SourceMutex);
  auto found = m_mapSrcChannels.find(ssrc);
  if (found == m_mapSrcChannels.end()) {
    VLX_WARNING_TRACE("CVlxEngineImp::LTRMarkingFeedbackIndication(ssrc="
                      << ssrc << "), received LTR recovery frame reqest, but no source channel.");
    return VLX_E_FAIL;
  }
  if (found->second == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSourceChannel)");
    return VLX_E_POINTER;
  }
  const int r = found->second->HandleLTRMarking(feedback);
  if (r != VLX_S_OK) VLX_ERROR_TRACE("CVlxEngineImp::LTRMarkingFeedbackIndication Fail, lret=" << r);
  return r;
}

int CVlxEngineImp::SendRtcpPacket(unsigned char* data, int len, bool flag) {
  // The local copy makes the null test and the call use the same pointer, even if the host sets
  // another sink in between.
  IVlxTransportSink* sink = m_pRTCPTransportSink;
  if (sink == nullptr) {
    VLX_ERROR_TRACE("CVlxEngineImp::SendRtcpPacket, m_pRTCPTransportSink == 0.");
    return VLX_E_POINTER;
  }
  return sink->SendRtcpPacket(data, len, flag);
}

void CVlxEngineImp::OnTimer(CVlxTimer* timer) {
  // Reads and clears the flag in one step, so each tick asks whether anything came since the last
  // one. After the final packet, the first tick clears the flag and keeps running; the second
  // finds it clear and suspends the timer.
  if (m_bActive.exchange(false)) return;
  timer->Suspend();
  // A packet that came while it stopped starts it again.
  if (m_bActive.load()) timer->Resume();
}

void CVlxEngineImp::NoteActivity() {
  // The flag is set before the timer is resumed. If OnTimer is suspending at that moment, its
  // second look at the flag sees the packet and resumes; in the other order the timer could stay
  // stopped with traffic waiting.
  m_bActive = true;
  // Keeps Uninitialize from taking and deleting the timer between the load and Resume. After that
  // the load gives null and only the flag is set.
  CVlxMutexGuardT<CVlxMutex> guard(m_TimerMutex);
  if (CVlxTimer* timer = m_pTimer.load()) timer->Resume();
}

// Sends a key frame request out through the controller, and needs no source or listen channel in
// the maps to do so.
int CVlxEngineImp::OnKeyFrameLost(int ssrc) {
  RtcpHold rtcp(*this);
  if (!rtcp) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpController)");
    return VLX_E_POINTER;
  }
  return rtcp->RequestKeyFrame(0, ssrc);
}

int CVlxEngineImp::OnLTRrecoveryRequest(int ssrc, void* request) {
  RtcpHold rtcp(*this);
  if (!rtcp) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpController)");
    return VLX_E_POINTER;
  }
  // Checked after the controller, but with the same VLX_E_POINTER, so the caller cannot tell the
  // two cases apart by the result.
  if (request == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(sLTR_Recover_Request)");
    return VLX_E_POINTER;
  }
  return rtcp->RequestLTRrecovery(0, ssrc, request);
}

int CVlxEngineImp::OnLTRMarking(int ssrc, void* feedback) {
  RtcpHold rtcp(*this);
  if (!rtcp) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpController)");
    return VLX_E_POINTER;
  }
  if (feedback == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(sLTR_Marking_Feedback)");
    return VLX_E_POINTER;
  }
  return rtcp->LTRMarkingFeedback(0, ssrc, feedback);
}

int CVlxEngineImp::SendSdesPacket(unsigned long now, unsigned long ssrc) {
  // Comes before the RTCP test, so frames keep the timer running even while RTCP is disabled.
  NoteActivity();  // a source channel's frame
  if (!m_bRtcpEnabled) return VLX_S_OK;
  // Times are compared as 32-bit values, whose unsigned difference survives a wrap: from
  // 0xFFFFFF00 to 0x00000100 it is 512.
  const auto t = static_cast<uint32_t>(now);
  // One gate for every source channel: test and set in one step, so two
  // channels' frames at once send one description.
  uint32_t last = m_dwLastSdesTime.load();
  do {
    // A failed exchange loads the other thread's time into last, so the interval is tested again
    // against it and the loser normally returns here without sending.
    if (t - last < kSdesIntervalMs) return VLX_S_OK;
  } while (!m_dwLastSdesTime.compare_exchange_weak(last, t));
  // The gate has already been passed, so if no controller is left the next attempt still waits for
  // a full interval.
  RtcpHold rtcp(*this);
  if (!rtcp) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpController)");
    return VLX_E_POINTER;
  }
  VLX_INFO_TRACE("CVlxEngineImp::SendSdesPacket,ulSrcID=" << ssrc);
  char name[kSdesNameSize] = {};
  return rtcp->SendSdesPacket(ssrc, name, kSdesNameSize);
}

int CVlxEngineImp::SendByePacket(unsigned long ssrc) {
  if (!m_bRtcpEnabled) return VLX_S_OK;
  RtcpHold rtcp(*this);
  if (!rtcp) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpController)");
    return VLX_E_POINTER;
  }
  VLX_INFO_TRACE("CVlxEngineImp::SendByePacket,ulSrcID=" << ssrc);
  return rtcp->SendByePacket(ssrc);
}

// Does nothing when already initialized. An early failure leaves m_bInitialized false, so the
// destructor skips Uninitialize and a later call can try again.
int CVlxEngineImp::Initialize() {
  if (m_bInitialized) return VLX_S_OK;
  VLX_INFO_TRACE("CVlxEngineImp::Initialize");
  IVlxClientRtcpController* controller = nullptr;
  // The engine passes itself, as the controller's packets go out through it and received feedback
  // comes back to it.
  const int ret = VlxCreateClientRtcpController(&controller, this);
  if (ret != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "(ret == VLX_S_OK)");
    return VLX_E_FAIL;
  }
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_RtcpMutex);
    m_pRtcpController = controller;
  }
  if (controller == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpController)");
    return VLX_E_FAIL;
  }
  const int made = VlxCreateRtpMonitorManager(this, &m_pRtpMonitorMnanger);
  if (made != VLX_S_OK) VLX_ASSERT_TRACE(kModule, "VLX_S_OK == ret");
  // A missing monitor manager is logged but does not stop the engine: source channels and RTCP
  // still work, while creating a new listen channel returns VLX_E_POINTER.
  if (m_pRtpMonitorMnanger == nullptr) {
    VLX_ASSERT_TRACE(kModule, "m_pRtpMonitorMnanger");
    VLX_ERROR_TRACE("CVlxVideoSession::Initialize,VlxCreateRtpMonitorManager failed"
                    << ",this=" << Addr(this));
  }
  auto* timer = new CVlxTimer();
  timer->SetLeeway(VLX_::CCmTimeValue(0, 25000));  // it shares a wake of the thread
  // Starts suspended, so an engine without traffic causes no ticks; the first NoteActivity sets it
  // going.
  timer->ScheduleSuspended(this, VLX_::CCmTimeValue(0, 30000));
  // Published only once it is scheduled, so NoteActivity on another thread cannot resume a timer
  // that is not ready.
  m_pTimer.store(timer);
  m_bInitialized = true;
  return VLX_S_OK;
}

int CVlxEngineImp::Uninitialize() {
  if (!m_bInitialized) return VLX_S_OK;
  VLX_INFO_TRACE("CVlxEngineImp::Uninitialize begin.");
  // The channels first: until they are gone their threads hand packets in.
  DelAllChannels();
  // Out of NoteActivity's reach before it is cancelled: a packet from
  // another thread finds no timer from here on.
  CVlxTimer* timer = nullptr;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_TimerMutex);
    timer = m_pTimer.exchange(nullptr);
  }
  if (timer != nullptr) {
    timer->Cancel();
    delete timer;
  }
  // A packet in the controller's hands keeps it until it returns.
  IVlxClientRtcpController* controller = nullptr;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_RtcpMutex);
    std::swap(controller, m_pRtcpController);
  }
  // Gives up the engine's own reference, outside the lock. It comes after the channels are deleted
  // because their goodbye packets still need the controller.
  if (controller != nullptr) controller->Release();
  VlxDestroyRtpMonitorManager(m_pRtpMonitorMnanger);
  m_pRtpMonitorMnanger = nullptr;
  VLX_INFO_TRACE("CVlxEngineImp::Uninitialize end");
  // With the flag cleared, a second call does nothing, and Initialize can build a new controller,
  // manager and timer.
  m_bInitialized = false;
  return VLX_S_OK;
}

int CVlxEngineImp::DelAllChannels() {
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_SourceMutex);
    for (auto& entry : m_mapSrcChannels) {
      if (entry.second != nullptr) entry.second->Release();
      // Each source channel says goodbye under its ssrc, the map's key, so this works even though
      // the channel itself may already be deleted.
      SendByePacket(entry.first);
    }
    m_mapSrcChannels.clear();
  }
  std::map<unsigned long, IVlxVideoListenChannel*> listen;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_ListenMutex);
    // The entries are moved out under the lock and released after it. Channel destructors come
    // back through RemoveListenChannel, which takes this mutex and would otherwise change the map
    // while the loop walks it.
    listen.swap(m_mapListenChannels);
  }
  // A listen channel's destructor looks for its own entry, and finds none.
  for (auto& entry : listen)
    if (entry.second != nullptr) entry.second->Release();
  return VLX_S_OK;
}

// Puts the engine in the state of a failed manager creation: a new listen channel is refused with
// VLX_E_POINTER, while destroying an existing one logs an error and still returns VLX_S_OK.
void CVlxEngineImp::DestroyMonitorManagerForTesting() {
  CVlxMutexGuardT<CVlxMutex> guard(m_ListenMutex);
  VlxDestroyRtpMonitorManager(m_pRtpMonitorMnanger);
  m_pRtpMonitorMnanger = nullptr;
}
