/*
 * Turns raw pictures into RTP packets and keeps the sending side in step with the network.
 * DeliverImage parks a picture, a worker thread passes it through InputMediaFrame to the encoder,
 * and the encoder's units come back through OnFrameEncoded to the packer, the send controller and
 * at last OnPacketSmoothed, which gives them to the transport. In the other direction
 * UpdateUpLinkNetStat feeds loss and bandwidth into the FEC level, the padding and the congest
 * policy, while OnTimer tells the notify sink what has changed. The channel mutex covers settings
 * and encoding; the send callbacks and the timer use atomics and two smaller mutexes instead.
 * Initialize comes first, SetEncodeParam creates the encoder, and StartSend opens the gate for
 * pictures.
 */
#include "video/SvcClientEngine/vlx_video_source_channel.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "video/SvcClientEngine/vlx_encode_controller.h"
#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/SvcClientEngine/vlx_fec_control.h"
#include "video/SvcClientEngine/vlx_source_bandwidth.h"
#include "video/SvcClientEngine/vlx_source_packet_stamp.h"
#include "video/SvcClientEngine/vlx_source_packet_type.h"
#include "video/common/vlx_clock.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxVideoSourceChannel";
constexpr uint32_t kScratchBytes = 65536;
// Added to a packet's length before it is counted in the send statistics and the traffic rate, so
// a packet of 1000 bytes counts as 1027. The length given to the transport is not changed.
constexpr int kWireOverhead = 27;

using Guard = CVlxMutexGuardT<CVlxMutex>;

// Cut to 32 bits, so the value wraps after about 49.7 days. Subtract two of these as uint32_t and
// the difference stays right across the wrap; do not compare them with < or >.
uint32_t NowMs() { return static_cast<uint32_t>(vlx_tick_policy::now() / 1000); }
const void* Addr(const void* p) { return p; }

// Taken with an exchange by the first SetEncodeParam that creates an encoder, so one injected
// encoder serves one channel.
std::atomic<IVlxEncoder*> g_testEncoder{nullptr};
std::atomic<bool> g_failNextInitialize{false};

// One per delivered picture; runs the channel's encode step on the
// DataSwitch thread.
class DataSwitch_ThreadEvent : public VLX_::IEvent {
 public:
  // Keeps a plain pointer and no reference, so the channel has to outlive its queued events.
  // Uninitialize stops and joins the thread before it takes anything else apart.
  explicit DataSwitch_ThreadEvent(CVlxVideoSourceChannel* channel) : m_pSrcChannel(channel) {}
  int32_t OnEventFire() override {
    if (m_pSrcChannel == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(m_pSrcChannel)");
      return VLX_E_POINTER;
    }
    m_pSrcChannel->DataSwitch_Thread_Func();
    return VLX_S_OK;
  }

 private:
  CVlxVideoSourceChannel* m_pSrcChannel;
};

}  // namespace

// Channels now alive: raised in the constructor, lowered as the last step of the destructor, after
// the teardown is complete.
std::atomic<int> CVlxVideoSourceChannel::s_live{0};

void CVlxVideoSourceChannel::UseEncoderForTesting(IVlxEncoder* encoder) { g_testEncoder = encoder; }
void CVlxVideoSourceChannel::FailNextInitializeForTesting() { g_failNextInitialize = true; }

// Only stores its arguments and counts the channel; the working parts are built in Initialize. No
// reference is taken on the engine.
CVlxVideoSourceChannel::CVlxVideoSourceChannel(unsigned long ssrc, IVlxEngine* engine)
    : m_pEngine(engine), m_ulSourceId(ssrc) {
  ++s_live;
}

CVlxVideoSourceChannel::~CVlxVideoSourceChannel() {
  VLX_INFO_TRACE("CVlxVideoSourceChannel::~CVlxVideoSourceChannel,begin this=" << Addr(this));
  if (m_bInitialized) Uninitialize();
  // Each parked picture carries the reference DeliverImage took. After Uninitialize has run the
  // list is already empty and this loop does nothing.
  for (IVlxVideoSample* s : m_PendingPictures) s->Release();
  m_PendingPictures.clear();
  VLX_INFO_TRACE("CVlxVideoSourceChannel::~CVlxVideoSourceChannel,end this=" << Addr(this));
  --s_live;
}

int32_t CVlxVideoSourceChannel::AddRef() {
  VLX_INFO_TRACE("CVlxVideoSourceChannel::AddRef"
                 << ",this=" << Addr(this));
  return CYwUnknown::AddRef();
}

int32_t CVlxVideoSourceChannel::Release() {
  VLX_INFO_TRACE("CVlxVideoSourceChannel::Release"
                 << ",this=" << Addr(this));
  return CYwUnknown::Release();
}

// Both ids are answered with the same IVlxVideoSourceChannel pointer; any other id is left to
// CYwUnknown. A null out is refused before anything is written.
int32_t CVlxVideoSourceChannel::QueryInterface(const _YWUUID& iid, void** out) {
  if (out == nullptr) return VLX_E_POINTER;
  if (iid == VLXIID_IVlxVideoSourceChannel || iid == VLXIID_IVlxVideoDeliverer)
    return GetInterface(static_cast<IVlxVideoSourceChannel*>(this), out);
  return CYwUnknown::QueryInterface(iid, out);
}

// Builds the send controller, packer, congest policy, timer and worker thread in that order and
// sets m_bInitialized last. A second call changes nothing and returns 1, even for another codec
// type. If a checked step fails, everything built so far is taken down again and the call returns
// VLX_E_FAIL.
int CVlxVideoSourceChannel::Initialize(unsigned long codecType) {
  if (m_bInitialized) return 1;
  VLX_INFO_TRACE("CVlxVideoSourceChannel::Initialize begin"
                 << ",dwCodecType=" << codecType << ",id=" << m_ulSourceId << ",this=" << Addr(this));
  // Uninitialize can run on a half-built channel, because it tests each member for null or deletes
  // it as null. A new member built here needs the same treatment there.
  auto fail = [&]() {
    VLX_WARNING_TRACE("CVlxVideoSourceChannel::Initialize failed, dwCodecType=" << codecType << ",begin uninitialize."
                                                                                << ",this=" << Addr(this));
    Uninitialize();
    return VLX_E_FAIL;
  };
  // The exchange clears the test flag, so one call fails and the next works. A set flag leaves
  // m_pSendControl null, which takes the same path as a creation that returned nothing.
  if (!g_failNextInitialize.exchange(false)) m_pSendControl = IVlxSendingControl::CreateSendingController();
  if (m_pSendControl == nullptr) {
    VLX_ASSERT_TRACE(kModule, "m_pSendControl");
    VLX_ERROR_TRACE("CVlxVideoSourceChannel::Initialize(), add send control module failed."
                    << ",this=" << Addr(this));
    return fail();
  }
  if (m_pSendControl->Initalize(0x190000, 5) != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "VLX_S_OK == ret");
    return fail();
  }
  m_pSendControl->SetSink(this);

  m_pRtpPacker = new CVlxRtpPacker(m_ulSourceId, this);
  m_pRtpPacker->SetSSRC(m_ulSourceId);
  m_pRtpPacker->SetPayloadType(static_cast<int>(m_ulPayloadType), static_cast<int>(m_ulFecPayloadType));
  m_pRtpPacker->SetCodecType(static_cast<int>(codecType));

  // The packer and the policy must both exist before UpdateFecThresold below: it returns without
  // setting a level when either is null.
  m_pCongestPolicy = new CVlxQosBasedCongestPolicy();
  // The first computation counts from no loss-free report; the count then
  // starts at its limit, so a first loss-free report switches FEC off.
  m_FecThresold.Reset();
  m_FecThresold.SetZeroLossCount(0);
  UpdateFecThresold();
  m_FecThresold.SetZeroLossCount(CVlxSourceFecThresold::kZeroLossReports);

  m_pTimer = new CVlxTimer();
  m_pTimer->Schedule(this, VLX_::CCmTimeValue(0, 30000), 0);

  m_Encrypter = CVlxSourceUnitEncrypter();
  // The reset matters when a channel is initialized again. SetEncodeParam skips a record equal to
  // the stored one, so with the old record still here the same parameters would be taken as no
  // change and no new encoder would be created.
  m_EncodeParam = tagVlxEncodeParam{};
  m_ulCodecType = codecType;
  {
    Guard stat(m_StatMutex);
    m_SendStat = CVlxSourceSendStat();
  }
  m_FecRendunancy = 0;

  m_pDataSwitchThread = new VLX_::ComTaskThread();
  if (m_pDataSwitchThread->Create(1, VLX_::TF_JOINABLE) != VLX_S_OK) {
    VLX_WARNING_TRACE("CVlxVideoSourceChannel::Initialize, create thread fail");
    // Deleted and cleared here, so that Uninitialize does not try to stop and join a thread that
    // was never started.
    delete m_pDataSwitchThread;
    m_pDataSwitchThread = nullptr;
    return fail();
  }
  // Gives the rate counter its starting time; OnPacketSmoothed then adds the bytes and OnTimer
  // reads the rate.
  m_Traffic.Reset(NowMs());
  m_bInitialized = true;
  VLX_INFO_TRACE("CVlxVideoSourceChannel::Initialize end,dwCodecType=" << codecType << ",this=" << Addr(this));
  return VLX_S_OK;
}

// Takes the channel apart and can follow either a complete or a failed Initialize. Sinks, payload
// types, FEC mode and the other settings keep their values, so a later Initialize starts with
// them.
int CVlxVideoSourceChannel::Uninitialize() {
  VLX_INFO_TRACE("CVlxVideoSourceChannel::Uninitialize,begin");
  // The thread takes the channel mutex for every picture: stop it first.
  if (m_pDataSwitchThread != nullptr) {
    m_pDataSwitchThread->Stop(nullptr);
    m_pDataSwitchThread->Join();
    m_pDataSwitchThread->Destory();
    m_pDataSwitchThread = nullptr;
  }
  Guard guard(m_mutex);
  if (m_pSendControl != nullptr) {
    m_pSendControl->UnInitalize();
    m_pSendControl->SetSink(nullptr);
    delete m_pSendControl;
    m_pSendControl = nullptr;
    VLX_INFO_TRACE("CVlxVideoSourceChannel::Uninitialize,send controller deleted.");
  }
  if (m_pEncoder != nullptr) {
    // Drops the reference taken in SetEncodeParam. The null pointer makes the next SetEncodeParam
    // with a changed record create an encoder again.
    m_pEncoder->Release();
    m_pEncoder = nullptr;
  }
  delete m_pRtpPacker;
  m_pRtpPacker = nullptr;
  delete m_pCongestPolicy;
  m_pCongestPolicy = nullptr;
  if (m_pTimer != nullptr) {
    m_pTimer->Cancel();
    delete m_pTimer;
    m_pTimer = nullptr;
  }
  m_Encrypter = CVlxSourceUnitEncrypter();
  for (IVlxVideoSample* s : m_PendingPictures) s->Release();
  m_PendingPictures.clear();
  // The controller is not owned here and is never deleted; only the registration made in
  // SetEncodeController is withdrawn, so it stops calling OnEncodeParamModified on this channel.
  if (IVlxEncodeControllerForEngine* c = m_pEncodeController.load()) c->SetEncodeUpdateParamSink(nullptr);
  VLX_INFO_TRACE("CVlxVideoSourceChannel::Uninitialize end");
  m_bInitialized = false;
  return VLX_S_OK;
}

// May be called before Initialize: the number is kept and Initialize gives it to the new packer.
// With a packer already there it takes effect at once. SetPayloadType works the same way.
int CVlxVideoSourceChannel::SetSourceID(unsigned long ssrc) {
  Guard guard(m_mutex);
  m_ulSourceId = ssrc;
  if (m_pRtpPacker != nullptr) m_pRtpPacker->SetSSRC(ssrc);
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::GetPayloadType(unsigned long& payloadType, unsigned long& fecPayloadType) {
  payloadType = m_ulPayloadType;
  fecPayloadType = m_ulFecPayloadType;
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::SetPayloadType(unsigned long payloadType, unsigned long fecPayloadType) {
  Guard guard(m_mutex);
  m_ulPayloadType = payloadType;
  m_ulFecPayloadType = fecPayloadType;
  if (m_pRtpPacker != nullptr)
    m_pRtpPacker->SetPayloadType(static_cast<int>(payloadType), static_cast<int>(fecPayloadType));
  return VLX_S_OK;
}

// Keeps a plain pointer without a reference, so the sink must stay alive while it is set. Null is
// allowed and detaches the transport; OnPacketSmoothed then gives up on each packet before
// stamping or counting it.
int CVlxVideoSourceChannel::SetRtpTransportSink(IVlxTransportSink* sink) {
  VLX_INFO_TRACE("CVlxVideoSourceChannel::SetRtpTransportSink,pSink=" << Addr(sink) << ",this=" << Addr(this));
  m_pRtpTransportSink = sink;
  return VLX_S_OK;
}

// Unlike the transport sink, this one cannot be cleared with null: a null call is refused and the
// earlier sink stays in place.
int CVlxVideoSourceChannel::SetNotifySink(IVlxVideoSourceChannelNotifySink* sink) {
  if (sink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSink)");
    return VLX_E_POINTER;
  }
  VLX_INFO_TRACE("CVlxVideoSourceChannel::SetNotifySink,pSink=" << Addr(sink) << ",this=" << Addr(this));
  m_pSourceChannelNotifySink = sink;
  return VLX_S_OK;
}

// The first call with a new record creates the encoder, later ones update it. A codec type other
// than the one given to Initialize is only logged, and the record is still applied.
int CVlxVideoSourceChannel::SetEncodeParam(tagVlxEncodeParam* param) {
  Guard guard(m_mutex);
  if (param == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pEncodeParam)");
    return VLX_E_INVALIDARG;
  }
  if (static_cast<unsigned long>(param->nCodecType) != m_ulCodecType) {
    VLX_ERROR_TRACE(
        "CVlxVideoSourceChannel::SetEncodeParam pEncodeParam->dwCodecType != "
        "m_ulCodecType,pEncodeParam->dwCodecType="
        << param->nCodecType << ",m_ulCodecType=" << m_ulCodecType);
  }
  // Compared byte by byte, so padding bytes inside the struct would count as well. A record equal
  // to the one Initialize leaves behind is no change either and does not create an encoder.
  if (std::memcmp(param, &m_EncodeParam, sizeof(tagVlxEncodeParam)) == 0) return VLX_S_OK;
  {
    // OnTimer reads this record without the channel mutex, so a write needs the parameter mutex
    // too. Where both are held, the channel mutex is taken first; keep that order.
    Guard params(m_EncodeParamMutex);
    m_EncodeParam = *param;
  }
  VLX_INFO_TRACE("CVlxVideoSourceChannel::SetEncodeParam pEncodeParam=" << Addr(param));
  if (m_pEncoder == nullptr) {
    IVlxEncoder* encoder = g_testEncoder.exchange(nullptr);
    if (encoder == nullptr) encoder = new CVlxH264SvcEncoder();
    m_pEncoder = encoder;
    // The channel's own reference, held until Uninitialize.
    m_pEncoder->AddRef();
    // Crop and capture frame rate may have been set before there was an encoder. They were kept in
    // members and are passed on here, the crop setting ahead of Init.
    m_pEncoder->EnableCrop(m_bEncoderCrop);
    m_pEncoder->Init(param, this);
    m_pEncoder->SetEncodeSink(this);
    m_pEncoder->SetInitCaptureFrameRate(m_fInitCaptureFrameRate);
    return VLX_S_OK;
  }
  if (m_pEncoder->SetEncodeParam(param) != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "((VLX_S_OK == lret))");
    return VLX_E_FAIL;
  }
  return VLX_S_OK;
}

// The type is not kept in the channel, so it reaches an encoder only if SetEncodeParam has already
// created one; otherwise the call does nothing and still returns VLX_S_OK.
int CVlxVideoSourceChannel::SetSpecialWorkingType(long type) {
  Guard guard(m_mutex);
  if (m_pEncoder != nullptr) m_pEncoder->SetSpecialType(type);
  return VLX_S_OK;
}

// The flag and the sink from SetExternalEncrypt are set separately and in either order. While the
// flag is on without a sink, OnFrameEncoded refuses the unit instead of packing it unencrypted.
int CVlxVideoSourceChannel::EnableEncrypt(bool enable) {
  Guard guard(m_mutex);
  m_bEncryptEnabled = enable;
  VLX_INFO_TRACE("CVlxVideoSourceChannel::EnableEncrypt,bEnable=" << enable << ",m_pEncryptSink="
                                                                  << Addr(m_pEncryptSink) << ",this=" << Addr(this));
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::SetExternalEncrypt(IVlxEncryptSink* sink) {
  Guard guard(m_mutex);
  m_pEncryptSink = sink;
  VLX_INFO_TRACE("CVlxVideoSourceChannel::SetExternalEncrypt,pEncrypt=" << Addr(sink) << ",m_bEncryptEnabled="
                                                                        << m_bEncryptEnabled << ",this=" << Addr(this));
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::SetSupportedSubscription(int count, video_subscription_struct_* list) {
  Guard guard(m_mutex);
  if (m_pRtpPacker == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpPacker)");
    return -1;
  }
  if (m_pSendControl == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSendControl)");
    return -1;
  }
  // Modes count from 0, so 3 subscriptions make the highest mode 2. OnEncodeParamChanged sets the
  // same option from the number of spatial layers; the later of the two calls stands.
  int maxMode = count - 1;
  m_pSendControl->SetOption(2, &maxMode);
  return m_pRtpPacker->SetSubscribeParamList(count, list);
}

// From now on this controller supplies the picture time stamps in InputMediaFrame; null goes back
// to the channel's own clock. No reference is taken.
int CVlxVideoSourceChannel::SetAVSyncSourceController(IAVSyncSourceController* controller) {
  Guard guard(m_mutex);
  m_pAVSyncController = controller;
  VLX_INFO_TRACE("CVlxVideoSourceChannel::SetAVSyncSourceController,pSink=" << Addr(controller)
                                                                            << ",this=" << Addr(this));
  return VLX_S_OK;
}

// Type 0 selects the engine-based policy, any other value the Qos-based one. Call it after
// Initialize, which installs a policy of its own. Rates and connection type given to the old
// policy are not carried over, so SetNetworkOption has to follow for the new one to know them.
int CVlxVideoSourceChannel::SetNetworkCongestControlType(NetworkCongestControlType type) {
  Guard guard(m_mutex);
  delete m_pCongestPolicy;
  if (type == 0) {
    m_pCongestPolicy = new CVlxEngineBasedCongestPolicy();
  } else {
    m_pCongestPolicy = new CVlxQosBasedCongestPolicy();
  }
  return VLX_S_OK;
}

// OnFrameEncoded looks at bits 0x4 and 0x8 of this mask: at least one of them must be set for
// encoded units to be packed and sent.
int CVlxVideoSourceChannel::SetVideoProcessStage(unsigned long stageMask) {
  Guard guard(m_mutex);
  m_ulProcessStage = stageMask;
  VLX_INFO_TRACE("SetVideoProcessStage, ulProcessStage = " << stageMask);
  return VLX_S_OK;
}

// Bit 0x1 hands raw pictures to the sink in place of the encoder. Bit 0x2 shows it encoded units,
// and their packing goes on as before.
int CVlxVideoSourceChannel::SetVideoProcessStageSink(unsigned long sinkStageMask, IVlxVideoProcessStageSink* sink) {
  VLX_INFO_TRACE("SetVideoProcessStageSink, ulSinkStage = " << sinkStageMask);
  if (sink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSink)");
    return VLX_E_POINTER;
  }
  Guard guard(m_mutex);
  m_ulSinkStage = sinkStageMask;
  m_pStageSink = sink;
  return VLX_S_OK;
}

// A controller that does not also implement IVlxEncodeControllerForEngine counts as none: the
// pointer becomes null and the call still succeeds. The pointer is atomic because the send
// callbacks read it without the channel mutex.
int CVlxVideoSourceChannel::SetEncodeController(IVlxEncodeController* controller) {
  IVlxEncodeControllerForEngine* engineFace =
      controller == nullptr ? nullptr : dynamic_cast<IVlxEncodeControllerForEngine*>(controller);
  m_pEncodeController = engineFace;
  if (engineFace != nullptr) engineFace->SetEncodeUpdateParamSink(this);
  return VLX_S_OK;
}

// Bits are only added here; passing 0 clears nothing.
int CVlxVideoSourceChannel::SetFlag(unsigned long bits) {
  m_dwFlags.fetch_or(static_cast<uint32_t>(bits));
  return VLX_S_OK;
}

// True when at least one of the given bits is set, not only when they all are.
bool CVlxVideoSourceChannel::IsFlagSet(unsigned long bits) { return (m_dwFlags.load() & bits) != 0; }

int CVlxVideoSourceChannel::EnableEncoderCrop(bool enable) {
  Guard guard(m_mutex);
  m_bEncoderCrop = enable;
  if (m_pEncoder != nullptr) m_pEncoder->EnableCrop(enable);
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::SetSourceInfo(tagVideoSourceInfo* info) {
  if (info == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSourceInfo)");
    return VLX_E_INVALIDARG;
  }
  Guard guard(m_mutex);
  if (IVlxEncodeControllerForEngine* c = m_pEncodeController.load()) c->SetSourceInfo(info);
  // Only a sharing source passes its frame rate on. The value is used when the encoder is created,
  // so this call has to come before the first SetEncodeParam to have an effect on it.
  if (info->nType == SourceType_Video_Sharing) {
    VLX_INFO_TRACE("[Encode Control]SourceInfo  fFrameRate = " << info->fFrameRate);
    m_fInitCaptureFrameRate = info->fFrameRate;
  }
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::SetP2Pmode(bool p2p) {
  Guard guard(m_mutex);
  if (m_pEncoder != nullptr) m_pEncoder->SetP2Pmode(p2p);
  if (m_pRtpPacker != nullptr) m_pRtpPacker->SetP2Pmode(p2p);
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::GetCodecType() {
  Guard guard(m_mutex);
  if (m_pEncoder == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEncoder)");
    return -1;
  }
  return m_pEncoder->GetCodecType();
}

tagUpLinkNetStat CVlxVideoSourceChannel::UpLinkStat() {
  Guard guard(m_mutex);
  return m_UpLinkStat;
}

size_t CVlxVideoSourceChannel::PendingPictures() {
  Guard guard(m_mutex);
  return m_PendingPictures.size();
}

// ---------------------------------------------------------------- encode path

int CVlxVideoSourceChannel::DeliverImage(IVlxVideoSample* sample) {
  if (sample == nullptr) return VLX_E_POINTER;
  if (m_pDataSwitchThread == nullptr) {
    unsigned char* data = nullptr;
    size_t length = 0;
    video_frame_struct_ format{};
    sample->GetDataPointer(&data);
    sample->GetDataLength(&length);
    sample->GetVideoFormat(&format);
    InputMediaFrame(format, data, static_cast<unsigned int>(length));
    return VLX_S_OK;
  }
  {
    Guard guard(m_mutex);
    // The newer picture replaces one the thread has not taken yet.
    if (m_PendingPictures.size() == 1) {
      m_PendingPictures.front()->Release();
      m_PendingPictures.pop_front();
    }
    // The reference is added under the same lock as the push, so the worker cannot take the
    // picture and release it before the list's reference exists.
    m_PendingPictures.push_back(sample);
    sample->AddRef();
  }
  VLX_::IEventQueue* queue = m_pDataSwitchThread->GetEventQueue();
  auto* event = new DataSwitch_ThreadEvent(this);
  if (queue == nullptr) {
    delete event;
    return VLX_E_POINTER;
  }
  // From here on the event belongs to the queue. If posting fails, the picture stays parked until
  // a later event takes it or a newer picture replaces it.
  if (queue->PostEvent(event) != VLX_S_OK) VLX_WARNING_TRACE("CVlxVideoSourceChannel::Post data arriving Event Failed");
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::DataSwitch_Thread_Func() {
  IVlxVideoSample* sample = nullptr;
  {
    Guard guard(m_mutex);
    // There can be more events than pictures. If A and then B arrive before the thread wakes, B
    // replaces A and two events are queued: the first encodes B, the second finds the list empty
    // and ends here.
    if (m_PendingPictures.empty()) return VLX_S_OK;
    // Popping moves the list's reference to this function, which has to release it.
    sample = m_PendingPictures.front();
    m_PendingPictures.pop_front();
  }
  unsigned char* data = nullptr;
  size_t length = 0;
  video_frame_struct_ format{};
  sample->GetDataPointer(&data);
  sample->GetDataLength(&length);
  sample->GetVideoFormat(&format);
  InputMediaFrame(format, data, static_cast<unsigned int>(length));
  // Comes after InputMediaFrame because data points into the sample's buffer; releasing earlier
  // could let the pool hand that buffer out again.
  sample->Release();
  return VLX_S_OK;
}

// Looks only at the number of modes and at each layer's width and height; a change of anything
// else in the record, such as a bit rate, is not a change here. Going from 2 modes to 3 counts
// without a look at the sizes. The count is held to 0 to 4 before it is used as an index.
bool CVlxVideoSourceChannel::UpdateParamStatus(const tagVlxEncodeParam& oldParam, const tagVlxEncodeParam& newParam) {
  bool changed = oldParam.svc.nModeNum != newParam.svc.nModeNum;
  const int n = std::clamp(newParam.svc.nModeNum, 0, 4);
  for (int i = 0; !changed && i < n; ++i)
    changed = oldParam.svc.nWidth[i] != newParam.svc.nWidth[i] || oldParam.svc.nHeight[i] != newParam.svc.nHeight[i];
  VLX_INFO_TRACE("CVlxVideoSourceChannel::UpdateEncodeParamStatus, bUpdate = " << changed);
  return changed;
}

// Gives the picture its time stamp, picks up a new encode configuration if one is waiting, then
// passes the picture to the stage sink or the encoder. Before StartSend a picture is dropped and
// VLX_S_OK returned. The caller's format record is changed: its time stamp is overwritten.
int CVlxVideoSourceChannel::InputMediaFrame(video_frame_struct_& format, unsigned char* data, unsigned int len) {
  if (!m_bStartSend) return VLX_S_OK;
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(data)");
    return VLX_E_POINTER;
  }
  if (len == 0) {
    VLX_ASSERT_TRACE(kModule, "(len>0)");
    return VLX_E_INVALIDARG;
  }
  Guard guard(m_mutex);
  if (m_pEncoder == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEncoder)");
    return VLX_E_POINTER;
  }
  if (m_pEngine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEngine)");
    return VLX_E_POINTER;
  }
  if (m_pSendControl == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSendControl)");
    return VLX_E_POINTER;
  }
  // Done only for an engine that is a CVlxEngineImp, and before the stamp is replaced below, so it
  // gets the time stamp the picture came with.
  if (auto* engine = dynamic_cast<CVlxEngineImp*>(m_pEngine)) engine->SendSdesPacket(format.time_stamp, m_ulSourceId);

  uint32_t t = format.time_stamp;
  // With kFlagKeepTimeStamps the picture's own stamp stays. Otherwise the sync controller's common
  // time is used, or the local clock if there is no controller.
  if (!IsFlagSet(kFlagKeepTimeStamps)) {
    t = m_pAVSyncController != nullptr ? static_cast<uint32_t>(m_pAVSyncController->GetCommonTimestamp()) : NowMs();
    format.time_stamp = t;
  }
  // Two pictures in a row must not share a time stamp. If the last one went out with 5000 and this
  // one also gets 5000, it is sent as 5001.
  if (t == m_dwLastTimeStamp) {
    ++t;
    format.time_stamp = t;
  }
  m_dwLastTimeStamp = t;

  IVlxEncodeControllerForEngine* controller = m_pEncodeController.load();
  if (m_bEncoderCrop && controller != nullptr) controller->SetActualCaptureSize(format);
  // The flag is copied and the lock released before the controller is called, since the
  // controller's callback OnEncodeParamModified takes the same mutex.
  bool refresh;
  {
    Guard params(m_EncodeParamMutex);
    refresh = m_bNewEncodeConfiguration;
  }
  if (refresh && controller != nullptr) {
    tagVlxEncodeParam newParam{};
    const int32_t got = controller->GetEncodeConfiguration(&newParam);
    // Runs after the controller was asked and whether or not it had a configuration, as it reads
    // the level bit rates from that same controller.
    SetRequriedMinMaxBw();
    // The flag is cleared only on success. After a failure it stays set, the picture is encoded
    // with the old parameters and the next picture asks again.
    if (got == VLX_S_OK) {
      bool changed;
      {
        Guard params(m_EncodeParamMutex);
        // The comparison has to come before the assignment, while m_EncodeParam still holds the
        // old sizes.
        changed = UpdateParamStatus(m_EncodeParam, newParam);
        m_EncodeParam = newParam;
        m_pEncoder->SetEncodeParam(&newParam);
        m_bNewEncodeConfiguration = false;
      }
      IVlxVideoSourceChannelNotifySink* sink = m_pSourceChannelNotifySink;
      // Sent only when the mode count or a size changed. The last argument is the address of this
      // channel's own record, so the sink should copy what it needs during the call.
      if (changed && sink != nullptr)
        sink->OnSourceStatistic(m_ulSourceId, 10, reinterpret_cast<uintptr_t>(&m_EncodeParam));
    }
  }
  // With this bit set the sink receives the raw picture and the encoder never sees it.
  if ((m_ulSinkStage & 0x1) != 0 && m_pStageSink != nullptr) {
    m_pStageSink->OnProcessStageData(1, data, static_cast<int>(len), &format, t);
    return VLX_S_OK;
  }
  return m_pEncoder->EncodeFrame(format, data, static_cast<int>(len));
}

// Asks the encoder for a pause frame, which comes back through out and outLen. Needs the encoder
// that SetEncodeParam creates.
int CVlxVideoSourceChannel::EncodeFrame(video_frame_struct_& format, unsigned char* data, unsigned int len,
                                        unsigned char** out, unsigned int& outLen) {
  if (m_pEncoder == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEncoder)");
    return VLX_E_POINTER;
  }
  return m_pEncoder->GetPauseFrame(format, data, static_cast<int>(len), out, outLen);
}

// Enters the send path behind the encoder, for data that is already encoded. The whole buffer is
// treated as one unit that also ends its frame. Arguments are checked before the start flag, so a
// bad call is reported even while sending is stopped.
int CVlxVideoSourceChannel::InputEncodedFrame(unsigned long timeStamp, unsigned char* data, unsigned int len) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pData)");
    return VLX_E_INVALIDARG;
  }
  if (len == 0) {
    VLX_ASSERT_TRACE(kModule, "(len > 0)");
    return VLX_E_INVALIDARG;
  }
  if (!m_bStartSend) return VLX_S_OK;
  int lengths[1] = {static_cast<int>(len)};
  Guard guard(m_mutex);
  OnFrameEncoded(timeStamp, data, lengths, 1, true);
  return VLX_S_OK;
}

// Goes straight to the encoder, without the time window that limits HandleKeyFrameLost.
int CVlxVideoSourceChannel::ForceKeyFrame() {
  Guard guard(m_mutex);
  if (m_pEncoder == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEncoder)");
    return VLX_E_INVALIDARG;
  }
  return m_pEncoder->EncodeKeyFrame();
}

unsigned long CVlxVideoSourceChannel::GetDelay() { return m_dwUplinkRtt.load(); }

// The flag is 1 when a packet set was dropped since the last reset, or when the encode controller
// has not reached its highest mode. A reset clears only the stored part, so the flag can be 1
// again on the next call although nothing more was dropped.
int CVlxVideoSourceChannel::GetSenderDropFlag(int& flag, bool reset) {
  flag = m_nSenderDropFlag;
  if (IVlxEncodeControllerForEngine* c = m_pEncodeController.load()) {
    bool reached = false;
    c->IsReachMaxMode(reached);
    if (!reached) flag = 1;
  }
  if (reset) m_nSenderDropFlag = 0;
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::HandleKeyFrameLost() {
  Guard guard(m_mutex);
  // Set before the checks below, so the notify sink still hears of the loss when there is no
  // encoder or the gate holds the key frame back. Several losses between two timer ticks become
  // one report.
  m_bKeyFrameLostPending = true;
  if (m_pEncoder == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEncoder)");
    return VLX_E_POINTER;
  }
  // However many peers lose a picture, one key frame per window answers
  // them all.
  if (!m_KeyFrameGate.Allow(NowMs())) return VLX_S_OK;
  return m_pEncoder->EncodeKeyFrame();
}

int CVlxVideoSourceChannel::HandleLTRrecoveryRequest(void* request) {
  Guard guard(m_mutex);
  if (m_pEncoder == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEncoder)");
    return VLX_E_POINTER;
  }
  if (request == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(sLTR_Recover_Request)");
    return VLX_E_POINTER;
  }
  return m_pEncoder->SetLTRRecoverRequest(request);
}

int CVlxVideoSourceChannel::HandleLTRMarking(void* feedback) {
  Guard guard(m_mutex);
  if (m_pEncoder == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEncoder)");
    return VLX_E_POINTER;
  }
  if (feedback == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(sLTR_Marking_Feedback)");
    return VLX_E_POINTER;
  }
  return m_pEncoder->SetLTRMarkingFeedback(feedback);
}

// The encoder reports the layers it really uses. They are passed to the send controller and the
// packer, so that both work with the same highest mode.
int32_t CVlxVideoSourceChannel::OnEncodeParamChanged(SVCEncodingParam* param) {
  if (m_pSendControl == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSendControl)");
    return VLX_E_POINTER;
  }
  if (param == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pEncodeParam)");
    return VLX_E_POINTER;
  }
  // At least 1, so that layers - 1 below is a valid index, and at most 4. With 3 layers the
  // highest mode is 2, the mask is (1 << 3) - 1 = 7, and the frame rate is read from layer index
  // 2.
  const int layers = std::clamp(param->spatial_num, 1, 4);
  int maxMode = param->spatial_num - 1;
  m_pSendControl->SetOption(2, &maxMode);
  m_pSendControl->SetOption(8, param);
  if (m_pRtpPacker != nullptr) {
    m_pRtpPacker->SetEncodeParam(param);
    unsigned char mask = static_cast<unsigned char>((1u << layers) - 1);
    // Without a controller every layer of the record is taken as encoded.
    if (IVlxEncodeControllerForEngine* c = m_pEncodeController.load()) c->GetEncodedSptatial(mask, param);
    m_pRtpPacker->SetAvailableSpatial(mask);
  }
  m_nEncodeFrameRate = static_cast<int32_t>(param->sSpatialLayers[layers - 1].fFrameRate);
  return VLX_S_OK;
}

// The fraction is cut off: 29.97 becomes 29. OnTimer therefore reports a change only when the
// whole number moves.
int32_t CVlxVideoSourceChannel::OnInputFrameRateChanged(float fps) {
  m_nInputFrameRate = static_cast<int32_t>(fps);
  return VLX_S_OK;
}

// Only marks that a new configuration is waiting; InputMediaFrame fetches it with the next
// picture. The channel mutex is not needed for this.
int32_t CVlxVideoSourceChannel::OnEncodeParamModified() {
  Guard params(m_EncodeParamMutex);
  m_bNewEncodeConfiguration = true;
  return VLX_S_OK;
}

// ------------------------------------------------------------------ send path

int CVlxVideoSourceChannel::SendControlMaxMode() {
  int mode = -1;
  if (m_pSendControl != nullptr) m_pSendControl->SetOption(3, &mode);
  return mode;
}

// data holds count units back to back and lengths gives their sizes: with lengths 100 and 50, the
// second unit starts at byte 100. Each unit is shown to the stage sink if wanted, encrypted if
// enabled, and packed. A failure ends the call, but units packed before it are already on their
// way.
int32_t CVlxVideoSourceChannel::OnFrameEncoded(unsigned long timeStamp, unsigned char* data, int* lengths, int count,
                                               bool frameEnd) {
  if (m_pRtpPacker == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpPacker)");
    return VLX_E_POINTER;
  }
  if (m_pSendControl == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSendControl)");
    return VLX_E_POINTER;
  }
  unsigned char* unit = data;
  for (int i = 0; i < count; ++i) {
    const int length = lengths[i];
    unsigned char* here = unit;
    unit += length;
    if ((m_ulSinkStage & 0x2) != 0 && m_pStageSink != nullptr)
      m_pStageSink->OnProcessStageData(2, here, length, &m_EncodeParam, timeStamp);
    // With neither bit set nothing may be packed, and the call ends here as a success.
    if ((m_ulProcessStage & 0xC) == 0) return VLX_S_OK;
    std::span<const uint8_t> send(here, static_cast<size_t>(length));
    if (m_bEncryptEnabled) {
      if (m_pEncryptSink == nullptr) {
        VLX_ASSERT_TRACE(kModule, "(m_pEncryptSink)");
        return VLX_E_POINTER;
      }
      // The encrypter replaces send with its result. That is why pack below takes both pointer and
      // length from send and not from here and length.
      if (!m_Encrypter.Encrypt(*m_pEncryptSink, send, send)) return VLX_E_FAIL;
    }
    // Marks the end of the picture for the packer. With 3 units and frameEnd true, only the unit
    // with index 2 is the last; with frameEnd false none is.
    const bool last = i == count - 1 && frameEnd;
    const int maxMode = SendControlMaxMode();
    // -1, meaning no controller, or a value above 3 leaves the packer at the mode it had.
    if (maxMode >= 0 && maxMode <= 3) m_pRtpPacker->SetMaxMode(maxMode);
    m_pRtpPacker->pack(timeStamp, const_cast<unsigned char*>(send.data()), static_cast<int>(send.size()), last);
  }
  OnFramePacked(timeStamp);
  return VLX_S_OK;
}

int32_t CVlxVideoSourceChannel::OnFramePacked(unsigned long timeStamp) {
  if (m_pRtpPacker == nullptr) return VLX_E_POINTER;
  return m_pRtpPacker->OnFramePacked(timeStamp);
}

int CVlxVideoSourceChannel::OnRtpPacked(unsigned long timeStamp, CVlxRtpPacket* packets, int count) {
  if (packets == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pcPacket)");
    return VLX_E_POINTER;
  }
  if (count <= 0) {
    VLX_ASSERT_TRACE(kModule, "(iPacketNum > 0)");
    return VLX_E_INVALIDARG;
  }
  if (m_pSendControl == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSendControl)");
    return VLX_E_POINTER;
  }
  // Both input and result: it goes in as send, and QueueData may turn it into drop. Dropped
  // packets are counted here with their octets, since they never reach OnPacketSmoothed. The
  // packer still gets VLX_S_OK.
  VlxFilterType type = VLX_PACKET_SEND;
  m_pSendControl->QueueData(timeStamp, packets, count, type);
  if (type == VLX_PACKET_DROP) {
    int32_t octets = 0;
    for (int i = 0; i < count; ++i) octets += packets[i].get_packet_size();
    Guard stat(m_StatMutex);
    m_SendStat.CountDropped(count, octets);
  }
  return VLX_S_OK;
}

// Stamps one packet, sends it and counts it; when the counting yields new rates, they are
// published to the notify sink and the encode controller. It uses atomics and the statistics mutex
// for whatever the encode side shares with it.
void CVlxVideoSourceChannel::OnPacketSmoothed(unsigned long now, unsigned char* data, int len) {
  IVlxTransportSink* transport = m_pRtpTransportSink;
  if (transport == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpTransportSink)");
    return;
  }
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(data)");
    return;
  }
  if (len <= 0) {
    VLX_ASSERT_TRACE(kModule, "(len > 0)");
    return;
  }
  // Called under the send controller's lock: the maximum mode is read
  // from the adaptor, which has a lock of its own.
  const int maxMode = SendControlMaxMode();
  // The number is worked on in a local copy and stored back afterwards. Load and store are two
  // steps, so this depends on the controller's lock letting one packet through at a time.
  uint16_t seq = m_wTransportSeq.load();
  const VlxLeavingPacket leaving = StampLeavingPacket(data, len, seq, NowMs(), m_dwUplinkRtt.load(), maxMode);
  m_wTransportSeq = seq;
  const int32_t size = len + kWireOverhead;
  transport->SendRtpPacket(GetPacketType(data, len), data, len);
  m_Traffic.Count(static_cast<uint32_t>(size));

  std::optional<CVlxSourceSendStat::Rates> rates;
  {
    // Held just for the count: OnRtpPacked adds its drops under the same mutex from the encoding
    // side. The sinks below are called after it is released.
    Guard stat(m_StatMutex);
    rates = m_SendStat.CountSent(static_cast<uint32_t>(now), size, leaving.kind, leaving.priority0);
  }
  // CountSent gives rates only from time to time; without them the work for this packet is
  // finished.
  if (!rates) return;
  const CVlxSourceSendStat::Rates& r = *rates;
  m_FecRendunancy = r.fecRedundancy;
  // The channel mutex is not taken here: the encoding thread holds it
  // while it queues into the send controller.
  const int bandwidth = m_nPolicyBandwidth.load();
  VLX_INFO_TRACE("[NET CONTROL]: bandwidth = "
                 << bandwidth / 1000 << "kbps"
                 << ", send_packet = " << r.packetsSent << ", drop_packet = " << r.packetsDropped
                 << ", send_rate = " << (r.mediaKbps + r.fecKbps + r.paddingKbps) << ", drop_rate = " << r.droppedKbps
                 << ", p0_data_rate = " << r.priority0Kbps << ", padding_rate = " << r.paddingKbps
                 << ", fec_redundancy=" << r.fecRedundancy << ", m_nFecThresold=" << m_nFecThresoldShared.load()
                 << ", m_nPaddingFecLevel = " << m_nPaddingFecLevel.load()
                 << ", m_nUplinkLossRatio=" << m_dwUplinkLoss.load());
  // Has to be stored before SetRequriedMinMaxBw, which reads it. Dropped data is included and
  // padding is not, so it shows what the source produced: 900 media, 100 FEC and 24 dropped give
  // 1024 * 1024 = 1048576.
  m_dwSendRate = static_cast<uint32_t>(r.mediaKbps + r.fecKbps + r.droppedKbps) * 1024u;
  SetRequriedMinMaxBw();
  if (IVlxVideoSourceChannelNotifySink* sink = m_pSourceChannelNotifySink)
    sink->OnSendBitrate(static_cast<unsigned long>(r.mediaKbps + r.fecKbps + r.droppedKbps));
  if (IVlxEncodeControllerForEngine* c = m_pEncodeController.load()) {
    // Padding can raise the FEC level to fill the link, so the measured share may then be higher
    // than loss calls for. In that case the controller gets the share that belongs to the loss
    // thresold.
    const bool padding = m_bPaddingOn;
    const float redundancy =
        padding ? vlx_source_bandwidth::FecRedundancyNeeded(m_nFecThresoldShared.load()) : r.fecRedundancy;
    c->SetFecRedunancy(redundancy, padding, false);
    c->SetSourceBitrate(static_cast<long>(r.mediaKbps + r.fecKbps) * 1024);
  }
}

// Tells the encode controller what happened to a packet set; types other than send and drop are
// ignored. Payload types 110 and 111 count as FEC, and a null data pointer counts as not FEC. The
// drop flag stays 1 until GetSenderDropFlag resets it.
void CVlxVideoSourceChannel::OnPacketFiltered(unsigned long time, VlxFilterType type, unsigned char priority,
                                              unsigned char* data, int setSize) {
  if (type != VLX_PACKET_SEND && type != VLX_PACKET_DROP) return;
  IVlxEncodeControllerForEngine* c = m_pEncodeController.load();
  if (c == nullptr) return;
  bool isFec = false;
  if (data != nullptr) {
    const unsigned int pt = CVlxRtpPacket::get_payload_type(data);
    isFec = pt == 110 || pt == 111;
  }
  c->UpdateStat(time, type, setSize, priority, isFec);
  if (type == VLX_PACKET_DROP) m_nSenderDropFlag = 1;
}

// Works out the bandwidth the source needs, from the controller's level bit rates, the FEC share
// and the current send rate, and tells the notify sink. It runs both from InputMediaFrame and from
// the send callback, so it reads atomics and must not take the channel mutex.
int CVlxVideoSourceChannel::SetRequriedMinMaxBw() {
  IVlxEncodeControllerForEngine* c = m_pEncodeController.load();
  if (c == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEncodeController)");
    return VLX_E_POINTER;
  }
  unsigned long minBps = 0;
  unsigned long maxBps = 0;
  c->GetMinMaxLevelBitrate(minBps, maxBps);
  bool reachedMin = false;
  c->IsReachMinMode(reachedMin);
  const int thresold = m_nFecThresoldShared.load();
  const bool padding = m_bPaddingOn;
  const float measured = m_FecRendunancy;
  const vlx_source_bandwidth::Required req =
      vlx_source_bandwidth::RequiredMinMax(static_cast<uint32_t>(minBps), static_cast<uint32_t>(maxBps), thresold,
                                           padding, measured, m_dwSendRate.load(), reachedMin);
  float needed = vlx_source_bandwidth::FecRedundancyNeeded(thresold);
  // Used in the trace only. Without padding, a measured share below the needed one is shown
  // instead: needed 0.2 and measured 0.1 show 0.1.
  if (!padding && measured <= needed) needed = measured;
  if (IVlxVideoSourceChannelNotifySink* sink = m_pSourceChannelNotifySink) {
    // The sink gets bytes per second: 800000 bits become 100000.
    sink->OnRequiredBandwidth(req.minBps >> 3, req.maxBps >> 3);
    VLX_INFO_TRACE("CVlxVideoSourceChannel::SetRequriedMinMaxBw"
                   << ", dwRequiredMinBw = " << req.minBps << ", dwRequiredMaxBw = " << req.maxBps
                   << ", dwScalingAverageBw = " << req.averageBps << ", dwMinValue = " << req.minBps
                   << ", dwMaxValue = " << req.maxBps << ", m_FecRendunancy = " << measured
                   << ", bPaddingFlag = " << padding << ", fFecRendunancyNeeded = " << needed);
  } else {
    VLX_WARNING_TRACE("CVlxVideoSourceChannel::SetRequriedMinMaxBw, m_pSourceChannelNotifySink error");
  }
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::StartSend() {
  Guard guard(m_mutex);
  // The gate opens first, then a key frame is requested, so that the stream starts with a picture
  // that can be decoded without earlier ones. Without an encoder only the gate opens.
  m_bStartSend = true;
  if (m_pEncoder != nullptr) m_pEncoder->EncodeKeyFrame();
  VLX_INFO_TRACE("CVlxVideoSourceChannel::StartSend m_bStartSend=" << m_bStartSend.load());
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::StopSend() {
  Guard guard(m_mutex);
  m_bStartSend = false;
  // Current and reported values are set to -1 together. Being equal they cause no report while
  // stopped, and after a restart the first real value is reported even if it is the same as
  // before.
  m_nEncodeFrameRate = -1;
  m_nReportedEncodeFrameRate = -1;
  m_nInputFrameRate = -1;
  m_nReportedInputFrameRate = -1;
  m_nReportedDelay = -1;
  m_nCurDelay = -1;
  m_nReportedLoss = -1;
  m_nCurLoss = -1;
  m_nReportedResolution = -1;
  VLX_INFO_TRACE("CVlxVideoSourceChannel::StopSend m_bStartSend=" << m_bStartSend.load());
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::SetFecMode(int mode) {
  Guard guard(m_mutex);
  VLX_INFO_TRACE("CVlxVideoSourceChannel::SetFecMode mode=" << mode << ",this=" << Addr(this));
  m_nFecMode = mode;
  // Applied at once instead of waiting for the next network report. It has no effect while
  // SetFecLevel holds a fixed level.
  UpdateFecThresold();
  return VLX_S_OK;
}

// The higher of two demands: loss 2 and padding 4 give 4. -1 stands for no demand, so the result
// is -1 only when neither asks for FEC.
int CVlxVideoSourceChannel::GetFecLevel() { return std::max(m_nFecThresoldShared.load(), m_nPaddingFecLevel.load()); }

// A negative level is stored as -1; others are first mapped by GetFecState. With fixed true,
// UpdateFecThresold leaves the level alone until this is called again with fixed false.
int CVlxVideoSourceChannel::SetFecLevel(int level, bool fixed) {
  Guard guard(m_mutex);
  m_FecThresold.Set(level < 0 ? -1 : CVlxFecControl::GetFecState(static_cast<unsigned int>(level)));
  m_nFecThresoldShared = m_FecThresold.Thresold();
  GiveFecLevelToPacker();
  m_bFixedFecLevel = fixed;
  return VLX_S_OK;
}

void CVlxVideoSourceChannel::GiveFecLevelToPacker() {
  if (m_pRtpPacker != nullptr) m_pRtpPacker->SetFecLevel(GetFecLevel());
}

// Recomputes the loss-driven FEC level and gives the packer the higher of it and the padding
// level. It takes no lock of its own; SetFecMode, UpdateUpLinkNetStat and SetNetworkOption call it
// with the channel mutex held.
void CVlxVideoSourceChannel::UpdateFecThresold() {
  if (m_bFixedFecLevel) return;
  if (m_pRtpPacker == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpPacker)");
    return;
  }
  if (m_pCongestPolicy == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pCongestPolicy)");
    return;
  }
  // TCP resends lost data itself, so FEC would only add load there. When it is off, the congest
  // policy is not asked and 0 is passed for its status.
  const bool off = m_nFecMode == 0 || m_bIsTcpLink;
  m_nFecThresoldShared =
      m_FecThresold.Update(m_UpLinkStat.lossRate, off, off ? 0 : m_pCongestPolicy->GetCongestStatus());
  const int given = GetFecLevel();
  m_pRtpPacker->SetFecLevel(given);
  VLX_STATE_TRACE("CVlxVideoSourceChannel::UpdateFecThresold,m_nFecThresold="
                  << m_nFecThresoldShared.load() << ", m_nPaddingFecLevel = " << m_nPaddingFecLevel.load()
                  << ", nFecLevel = " << given << ",this=" << Addr(this));
}

void CVlxVideoSourceChannel::SetPaddingStatLocked() {
  // UpdateUpLinkNetStat already holds this mutex when it calls here, so the mutex has to allow a
  // second lock by the same thread.
  Guard guard(m_mutex);
  // Cleared first, so that when padding is off or has just ended the FEC level falls back to what
  // loss alone asks for.
  m_nPaddingFecLevel = -1;
  if (m_PaddingStat.bPadding) {
    uint32_t windowStart;
    {
      Guard stat(m_StatMutex);
      windowStart = m_SendStat.WindowStart();
    }
    // A start of 0 means no window is open yet, and padding goes on. With a start of 10000,
    // padding still runs at 13000 and ends at 13001.
    if (windowStart != 0 && NowMs() - windowStart > 3000) {
      // Nothing left for 3 s: stop filling the link.
      m_PaddingStat.bPadding = false;
      m_PaddingStat.dwTargetBandwidth = 0;
    } else {
      m_nPaddingFecLevel = vlx_source_bandwidth::PaddingFecLevel(m_PaddingStat.dwTargetBandwidth, m_dwSendRate.load(),
                                                                 m_FecRendunancy.load());
    }
  }
  // A copy for the send callbacks, which read the padding state without the channel mutex and so
  // cannot use m_PaddingStat.
  m_bPaddingOn = m_PaddingStat.bPadding;
  if (m_pSendControl != nullptr) m_pSendControl->SetPaddingStat(&m_PaddingStat);
  GiveFecLevelToPacker();
}

// Takes one network report: stores it, switches padding on or off, then recomputes the FEC level
// and updates the congest policy. Without a send controller the report is refused before anything
// is stored.
int CVlxVideoSourceChannel::UpdateUpLinkNetStat(tagUpLinkNetStat& stat) {
  Guard guard(m_mutex);
  if (m_pSendControl == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSendControl)");
    return VLX_E_POINTER;
  }
  m_UpLinkStat = stat;
  ++m_nUpLinkReports;
  m_dwUplinkRtt = stat.rtt;
  m_dwUplinkLoss = stat.lossRate;
  // This bit in the report asks for padding. The target stays a little below the reported rate:
  // 1000000 gives 950000. With the bit set, the target is renewed on each report.
  if ((stat.congestion & 0x100) != 0) {
    m_PaddingStat.bPadding = true;
    m_PaddingStat.nPaddingState = 1;
    m_PaddingStat.dwTargetBandwidth = static_cast<uint32_t>(static_cast<float>(stat.rate) * 0.95f);
    // Called after the state and target are filled in, because it works on m_PaddingStat and hands
    // it to the send controller.
    SetPaddingStatLocked();
  } else if (m_PaddingStat.bPadding) {
    // Runs once when the request ends. Later reports without the bit find bPadding already false
    // and skip both branches.
    m_PaddingStat.bPadding = false;
    m_PaddingStat.nPaddingState = 3;
    m_PaddingStat.dwTargetBandwidth = stat.rate;
    SetPaddingStatLocked();
  }
  // Comes after m_UpLinkStat is stored, since its loss rate is used, and before UpdateNetStat, so
  // it works with the congest status that stood before this report.
  UpdateFecThresold();
  if (m_pCongestPolicy != nullptr) {
    m_pCongestPolicy->UpdateNetStat(stat, this, m_pSendControl->IsBandwidthEnough());
    // Kept in an atomic because the trace in OnPacketSmoothed needs it and may not take the
    // channel mutex.
    m_nPolicyBandwidth = m_pCongestPolicy->GetNetworkBandwidth();
  } else {
    VLX_WARNING_TRACE("CVlxVideoSourceChannel::UpdateUpLinkNetStat CongestPolicy do not exist!");
  }
  return VLX_S_OK;
}

int CVlxVideoSourceChannel::SetNetworkOption(StNetworkSetting& setting) {
  Guard guard(m_mutex);
  if (m_pSendControl == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSendControl)");
    return VLX_E_POINTER;
  }
  if (m_pCongestPolicy == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pCongestPolicy)");
    return VLX_E_POINTER;
  }
  // Any connection type other than 2 is treated as TCP. This must be set before UpdateFecThresold
  // below, which turns the loss-driven FEC off for such a link.
  m_bIsTcpLink = setting.nConnType != 2;
  m_pCongestPolicy->SetConnectType(m_bIsTcpLink);
  VLX_INFO_TRACE("CVlxVideoSourceChannel::SetNetworkOption, m_bIsTcpLink="
                 << m_bIsTcpLink << ", m_dwDefBw=" << setting.dwDefBw << ", m_dwMinBw=" << setting.dwMinBw
                 << ", m_dwMaxBw=" << setting.dwMaxBw);
  m_pCongestPolicy->SetCurRate(static_cast<int>(setting.dwDefBw), static_cast<int>(setting.dwMinBw),
                               static_cast<int>(setting.dwMaxBw));
  m_nPolicyBandwidth = m_pCongestPolicy->GetNetworkBandwidth();
  uint32_t bandwidth = setting.dwDefBw;
  // Starts the send controller at the default bandwidth. NotifyRate changes the same option later,
  // as the congest policy learns the real rate.
  m_pSendControl->SetOption(1, &bandwidth);
  UpdateFecThresold();
  return VLX_S_OK;
}

// The congest policy receives this channel in UpdateUpLinkNetStat, which holds the channel mutex
// during that call, so no lock is taken here.
void CVlxVideoSourceChannel::NotifyRate(int rate) {
  if (m_pSendControl == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSendControl)");
    return;
  }
  uint32_t bandwidth = static_cast<uint32_t>(rate);
  m_pSendControl->SetOption(1, &bandwidth);
}

void CVlxVideoSourceChannel::EnableModeDown(bool allow) {
  if (m_pSendControl == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSendControl)");
    return;
  }
  m_pSendControl->SetOption(4, &allow);
}

void CVlxVideoSourceChannel::OnCongestChange(unsigned long) {
  Guard guard(m_mutex);
  if (m_pSendControl == nullptr) VLX_ASSERT_TRACE(kModule, "(m_pSendControl)");
}

void CVlxVideoSourceChannel::OnDelayChange(unsigned long delay) {
  VLX_INFO_TRACE("CVlxVideoSourceChannel::OnDelayChange,dwDelay=" << delay << ",this=" << Addr(this));
  // Only stored here; OnTimer reports it. A value that changes and returns between two ticks is
  // never reported. OnLossrateChange works the same way.
  m_nCurDelay = static_cast<int32_t>(delay);
}

void CVlxVideoSourceChannel::OnLossrateChange(unsigned long loss) {
  VLX_INFO_TRACE("CVlxVideoSourceChannel::OnLossrateChange,dwLossrate=" << loss << ",this=" << Addr(this)
                                                                        << ",m_pSourceChannelNotifySink="
                                                                        << Addr(m_pSourceChannelNotifySink.load()));
  m_nCurLoss = static_cast<int32_t>(loss);
}

// Compares each current figure with the one last reported and tells the sink only about
// differences, so a steady stream causes few calls. It does not take the channel mutex.
void CVlxVideoSourceChannel::OnTimer(CVlxTimer*) {
  IVlxVideoSourceChannelNotifySink* sink = m_pSourceChannelNotifySink;
  // Leaves before any state is touched: with no sink, a pending key frame loss and unreported
  // changes wait until one is set.
  if (sink == nullptr) return;
  if (std::optional<uint32_t> rate = m_Traffic.Tick(NowMs())) {
    if (static_cast<int32_t>(*rate) != m_nReportedSendRate) {
      sink->OnSourceStatistic(m_ulSourceId, 0, *rate);
      m_nReportedSendRate = static_cast<int32_t>(*rate);
    }
  }
  const int32_t delay = m_nCurDelay;
  if (delay != m_nReportedDelay) {
    // Widening through intptr_t keeps the sign, so -1 still reads as -1 when the sink converts the
    // value back.
    sink->OnSourceStatistic(m_ulSourceId, 2, static_cast<uintptr_t>(static_cast<intptr_t>(delay)));
    m_nReportedDelay = delay;
  }
  const int32_t loss = m_nCurLoss;
  if (loss != m_nReportedLoss) {
    sink->OnSourceStatistic(m_ulSourceId, 3, static_cast<uintptr_t>(static_cast<intptr_t>(loss)));
    m_nReportedLoss = loss;
  }
  if (m_bStartSend) {
    int32_t resolution = -1;
    {
      Guard params(m_EncodeParamMutex);
      // The last layer stands for the stream, and the count is held to 0 to 4 before it is used as
      // an index. Height goes into the upper 16 bits and width into the lower: 1280 x 720 gives
      // 720 * 65536 + 1280 = 47187200. With no modes the value stays -1 and is not reported.
      const int n = std::clamp(m_EncodeParam.svc.nModeNum, 0, 4);
      if (n != 0)
        resolution = static_cast<int32_t>(static_cast<uint32_t>(m_EncodeParam.svc.nHeight[n - 1]) * 65536u +
                                          (static_cast<uint32_t>(m_EncodeParam.svc.nWidth[n - 1]) & 0xFFFFu));
    }
    if (resolution != -1 && resolution != m_nReportedResolution) {
      m_nReportedResolution = resolution;
      sink->OnSourceStatistic(m_ulSourceId, 4, static_cast<uint32_t>(resolution));
    }
  }
  const int32_t input = m_nInputFrameRate;
  if (input != m_nReportedInputFrameRate) {
    sink->OnSourceStatistic(m_ulSourceId, 8, static_cast<uintptr_t>(static_cast<intptr_t>(input)));
    m_nReportedInputFrameRate = input;
  }
  // Read and clear are one step, so a loss noted by another thread at this moment is reported now
  // or on the next tick, but not lost.
  if (m_bKeyFrameLostPending.exchange(false)) sink->OnSourceKeyFrameLost(m_ulSourceId);
  const int32_t encodeRate = m_nEncodeFrameRate;
  // Reported only while sending, so a figure the encoder delivers after StopSend is held back
  // until the next start.
  if (m_bStartSend && encodeRate != m_nReportedEncodeFrameRate) {
    sink->OnSourceStatistic(m_ulSourceId, 5, static_cast<uintptr_t>(static_cast<intptr_t>(encodeRate)));
    m_nReportedEncodeFrameRate = encodeRate;
  }
}
