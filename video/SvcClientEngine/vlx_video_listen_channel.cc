/*
 * Carries the video of one source from received packets or whole frames to the deliverers.
 * InputPacket either processes data at once on the caller's thread (mode 0) or puts it into rings
 * that the pump thread empties (other modes); RTP data then passes the RTP stack, is gathered into
 * frames by time stamp, decoded, and comes back through OnDecoded. Mode 2 queues decoded pictures
 * for Render, the others deliver them directly. A timer reports size, rates and blocking to the
 * notify sink. Initialize must succeed before data is accepted; Uninitialize stops thread and
 * timers before freeing what they use.
 */
#include "video/SvcClientEngine/vlx_video_listen_channel.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "video/SvcClientEngine/svc_encoded_block.h"
#include "video/SvcClientEngine/vlx_client_util.h"
#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/SvcClientEngine/vlx_frame_rate_monitor.h"
#include "video/common/svc_nal.h"
#include "video/common/vlx_clock.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_smooth_play.h"
#include "video/common/vlx_trace.h"
#include "video/rtp/vlx_rtp_bytes.h"

namespace {

using vlx_rtp_bytes::Load16;
using vlx_rtp_bytes::Load32;

constexpr const char* kModule = "client/SvcClientEngine/VlxVideoListenChannel";
// Room for one assembled frame; DecodeAndRender hands it to PopFrame as the limit, and it is not
// enlarged later.
constexpr uint32_t kFrameBlockSize = 1048576;
// Starting size of a packet block. DeliverToBuffer doubles it when an item does not fit: six
// doublings take 1600 to 102400, which covers the largest accepted packet of 65535 bytes.
constexpr uint32_t kRtpBlockSize = 1600;
constexpr uint32_t kPauseBlockSize = 65536;
// The largest item the rings take: an RTP packet, an encoded frame.
constexpr unsigned long kMaxRtpItem = 65535;
constexpr unsigned long kMaxFrameItem = 1048576;

const void* Addr(const void* p) { return p; }

// Wakes the pump thread for one round of reading. It holds the channel without a reference, so it
// must not fire once the channel is gone; Uninitialize sees to that by stopping and joining the
// thread.
class DataPump_ThreadEvent : public VLX_::IEvent {
 public:
  explicit DataPump_ThreadEvent(CVlxVideoListenChannel* channel)
      : m_dwReserved(0), m_Poster(pthread_self()), m_pChannel(channel) {}
  int32_t OnEventFire() override {
    if (m_pChannel == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(m_pChannel)");
      return VLX_E_POINTER;
    }
    // An event still queued while Uninitialize runs finds the stop flag and does nothing.
    if (!m_pChannel->IsStopped()) m_pChannel->DataPump_Thread_Func();
    return VLX_S_OK;
  }
  uint32_t Reserved() const { return m_dwReserved; }
  pthread_t Poster() const { return m_Poster; }

 private:
  uint32_t m_dwReserved;
  pthread_t m_Poster;
  CVlxVideoListenChannel* m_pChannel;
};

}  // namespace

std::atomic<int> CVlxVideoListenChannel::s_live{0};

CVlxVideoListenChannel::CVlxVideoListenChannel(IVlxEngine* engine, unsigned long sourceId, IVlxRtpMonitor* monitor,
                                               IVlxVideoSampleAllocator* allocator)
    : m_pEngine(engine),
      m_uSourceId(sourceId),
      m_pRtpMonitor(monitor),
      m_pPictureAllocator(allocator),
      m_RtpRecover(this, 20, 500) {
  VLX_INFO_TRACE("CVlxVideoListenChannel::CVlxVideoListenChannel() begin,this=" << Addr(this));
  m_VideoFormat.type = VlxI420;
  VLX_INFO_TRACE("CVlxVideoListenChannel::CVlxVideoListenChannel() end,this=" << Addr(this));
  // The allocator is held by reference. Engine and monitor are bare pointers, and the engine is
  // still called from the destructor, so it must outlive the channel.
  if (m_pPictureAllocator != nullptr) m_pPictureAllocator->AddRef();
  ++s_live;
}

CVlxVideoListenChannel::~CVlxVideoListenChannel() {
  VLX_INFO_TRACE("CVlxVideoListenChannel::~CVlxVideoListenChannel() begin,this=" << Addr(this)
                                                                                 << ",ssrc_id=" << m_uSourceId);
  // Has to come first: it deletes the decoder, which was built with the allocator released below,
  // and ends the thread that could still call into this object.
  Uninitialize();
  if (m_pEngine != nullptr) static_cast<CVlxEngineImp*>(m_pEngine)->RemoveListenChannel(m_uSourceId, this);
  if (m_pPictureAllocator != nullptr) m_pPictureAllocator->Release();
  m_pPictureAllocator = nullptr;
  VLX_INFO_TRACE("CVlxVideoListenChannel::~CVlxVideoListenChannel() end,this=" << Addr(this)
                                                                               << ",ssrc_id=" << m_uSourceId);
  --s_live;
}

int32_t CVlxVideoListenChannel::QueryInterface(const _YWUUID& iid, void** out) {
  if (out == nullptr) return VLX_E_POINTER;
  if (iid == VLXIID_IVlxVideoListenChannel || iid == VLXIID_IVlxVideoProvider) {
    return GetInterface(static_cast<IVlxVideoListenChannel*>(this), out);
  }
  if (iid == VLXIID_IVlxVideoListenChannel_Internal) {
    return GetInterface(static_cast<IVlxVideoListenChannel_Internal*>(this), out);
  }
  return CYwUnknown::QueryInterface(iid, out);
}

int32_t CVlxVideoListenChannel::AppendVideoDeliverer(IVlxVideoDeliverer* deliverer) {
  if (deliverer == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pVideoDeliverer)");
    return VLX_E_INVALIDARG;
  }
  // The qualifier is needed here and in the two methods below: the bare name would call this
  // override without end.
  CDelivererMgr::AppendVideoDeliverer(deliverer);
  return VLX_S_OK;
}

int32_t CVlxVideoListenChannel::RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer) {
  if (deliverer == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pVideoDeliverer)");
    return VLX_E_INVALIDARG;
  }
  CDelivererMgr::RemoveVideoDeliverer(deliverer);
  return VLX_S_OK;
}

int32_t CVlxVideoListenChannel::EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user) {
  if (callback == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(lpCallback)");
    return VLX_E_INVALIDARG;
  }
  CDelivererMgr::EnumVideoDeliverer(callback, user);
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetSourceID(unsigned long id) {
  m_uSourceId = id;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::GetPayloadType(unsigned long& media, unsigned long& fec) {
  media = m_dwMediaPayloadType;
  fec = m_dwFecPayloadType;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetPayloadType(unsigned long media, unsigned long fec) {
  // Stored as well as passed on, because the RTP stack may not exist yet; Initialize applies the
  // stored values to a new one.
  m_dwMediaPayloadType = media;
  m_dwFecPayloadType = fec;
  if (m_pRtpStack != nullptr) m_pRtpStack->SetPayloadType(media, fec);
  return VLX_S_OK;
}

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days. Differences must be taken
// in uint32_t, which stays right across the wrap: from 0xFFFFFFF0 to 0x10 is 32. The return type
// may be wider, hence the casts at the callers.
unsigned long CVlxVideoListenChannel::Now() { return static_cast<uint32_t>(vlx_tick_policy::now() / 1000); }

int CVlxVideoListenChannel::CreateCircleBuffer(CDirectArrayBase*& buffer, unsigned long blockSize,
                                               unsigned long maximum) {
  // DeliverToBuffer calls this with m_BufferLock already held, so the mutex has to let the same
  // thread lock it again.
  CVlxMutexGuardT<CVlxMutex> guard(m_BufferLock);
  // An existing ring is kept and its block size stays; a nonzero maximum still takes effect. That
  // lets SetMaxRtpBufferSize run before Initialize.
  if (buffer == nullptr) {
    buffer = new CDirectArrayBase(blockSize == 0 ? CDirectArrayBase::kDefaultBlockSize : blockSize);
    buffer->InitialArray(1, 10);
  }
  if (maximum != 0) buffer->SetMaxCount(maximum);
  return VLX_S_OK;
}

int CVlxVideoListenChannel::Initialize(VlxVideoType type, VlxVideoCodecType codec, VlxListenChannelThreadMode mode) {
  if (m_pEngine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEngine)");
    return VLX_E_POINTER;
  }
  // A repeated call changes nothing, not even type or mode. Once a call has failed after creating
  // the play control, the check on it refuses another attempt until Uninitialize has cleaned up.
  if (m_bInitialized) return VLX_S_OK;
  VLX_INFO_TRACE("CVlxVideoListenChannel::Initialize() begin,this=" << Addr(this) << ",ssrc_id=" << m_uSourceId
                                                                    << ",type=" << type << ",lctm=" << mode);
  if (m_pDecoder == nullptr) m_pDecoder = CreateDecoder();
  m_VideoFormat.type = type;
  m_CodecType = codec;
  if (m_pDecoder->Init(type, codec) != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "((VLX_S_OK == lret))");
    return VLX_E_FAIL;
  }
  if (m_pRtpStack == nullptr) {
    // The session gets this channel as its receiver and gives parsed packets back through
    // OnRTPReceivedIndication.
    CreateVlxRTPSession(&m_pRtpStack, this, static_cast<unsigned int>(m_uSourceId), 2);
  }
  if (m_pRtpStack == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpStack)");
    return VLX_E_POINTER;
  }
  m_pRtpStack->SetPayloadType(m_dwMediaPayloadType, m_dwFecPayloadType);
  // Smooth play is off after a full Initialize, so EnableSmoothPlay counts when it is called
  // later.
  m_bSmoothPlay = false;
  if (m_pPlayControl != nullptr) {
    VLX_ASSERT_TRACE(kModule, "(__null == m_pPlayControl)");
    return VLX_E_FAIL;
  }
  m_pPlayControl = new CVlxSmoothPlayControl();
  m_pFrameBlock = new unsigned char[kFrameBlockSize];
  m_FrameBlockSize = kFrameBlockSize;
  m_lctm = mode;

  // Both flags are reset before the thread starts: its events do nothing while the stop flag is
  // set, and the new thread's timer queue needs its own decode tick.
  m_bStop = false;
  m_bPumpTickScheduled = false;
  m_pDataPumpThread = new VLX_::ComTaskThread();
  // Without the thread Initialize still goes on; mode 0 does not need it, and in the other modes
  // DeliverToBuffer then returns VLX_E_POINTER.
  if (m_pDataPumpThread->Create(1, VLX_::TF_JOINABLE) != VLX_S_OK) {
    VLX_WARNING_TRACE("CVlxVideoListenChannel::Initialize, create thread fail");
    delete m_pDataPumpThread;
    m_pDataPumpThread = nullptr;
  }

  // Both ticks may share a wake of the thread: statistics care little when,
  // and the decode tick asks the play control whether a frame is due.
  m_pStatTimer = new CVlxTimer();
  m_pStatTimer->SetLeeway(VLX_::CCmTimeValue(0, 20000));
  // Armed while a notify sink is set (SetNotifySink): without one a tick has nothing to do.
  m_pStatTimer->ScheduleSuspended(this, VLX_::CCmTimeValue(0, 30000));
  // Covers a sink set before the timer existed; a later one resumes the timer in SetNotifySink.
  if (m_pNotifySink != nullptr) m_pStatTimer->Resume();
  // Just mode 0 decodes on this timer. The other modes get their ticks from the pump thread's
  // timer queue, which calls OnTimeout.
  if (mode == 0) {
    m_pDecodeTimer = new CVlxTimer();
    m_pDecodeTimer->SetLeeway(VLX_::CCmTimeValue(0, 5000));
    // Armed by the first frame (OnRTPReceivedIndication).
    m_pDecodeTimer->ScheduleSuspended(this, VLX_::CCmTimeValue(0, 15000));
  }

  m_pDecryptBuffer = new unsigned char[kPauseBlockSize];
  m_dwDecryptCapacity = kPauseBlockSize;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_RenderLock);
    // Starts the blocking clock at the present, so OnTimer does not report a stall before the
    // threshold has passed since Initialize.
    m_dwLastRenderTime = static_cast<uint32_t>(Now());
  }
  m_pFrameRateMonitor = new CFrameRateMonitor();

  {
    CVlxMutexGuardT<CVlxMutex> guard(m_BufferLock);
    m_ReadingBlock.pData = new unsigned char[kRtpBlockSize];
    m_ReadingBlock.dwLen = kRtpBlockSize;
    m_ReadingPauseBlock.pData = new unsigned char[kPauseBlockSize];
    m_ReadingPauseBlock.dwLen = kPauseBlockSize;
  }
  if (CreateCircleBuffer(m_pReceivingRTPBuffer, kRtpBlockSize, 0) != VLX_S_OK || m_pReceivingRTPBuffer == nullptr) {
    VLX_ASSERT_TRACE(kModule, "((lret == VLX_S_OK && m_pReceivingRTPBuffer))");
    return VLX_E_CREATE;
  }
  {
    // A buffer made before Initialize may have a larger block: read into one
    // of its size.
    CVlxMutexGuardT<CVlxMutex> guard(m_BufferLock);
    const unsigned long size = m_pReceivingRTPBuffer->GetBlockSize();
    if (size != m_ReadingBlock.dwLen) {
      delete[] m_ReadingBlock.pData;
      m_ReadingBlock.pData = new unsigned char[size];
      m_ReadingBlock.dwLen = size;
    }
  }
  if (CreateCircleBuffer(m_pPausedFrameBuffer, 0, 1) != VLX_S_OK || m_pPausedFrameBuffer == nullptr) {
    VLX_ASSERT_TRACE(kModule, "((lret == VLX_S_OK && m_pPausedFrameBuffer))");
    return VLX_E_CREATE;
  }
  if (m_pRtpMonitor != nullptr) m_pRtpMonitor->SetNotifier(this);

  m_dwRenderFrameCount = 0;
  const auto now = static_cast<uint32_t>(Now());
  // All five slots start empty at the same moment, so the first rate is computed over the time
  // since Initialize.
  for (int i = 0; i < 5; ++i) {
    m_ulTrafficStartingStatTime[i] = now;
    m_ulTrafficBytes[i] = 0;
  }
  m_ulCurTrafficIndex = 0;
  m_ulLastReportedRate = 0;
  // Set last, as InputPacket and ClearOldData take it as the sign that decoder, stack and rings
  // exist.
  m_bInitialized = true;
  VLX_INFO_TRACE("CVlxVideoListenChannel::Initialize() end,ssrc_id=" << m_uSourceId << ",this=" << Addr(this));
  return VLX_S_OK;
}

IVlxDecoder* CVlxVideoListenChannel::CreateDecoder() { return new CVlxH264SvcDecoder(this, m_pPictureAllocator); }

int CVlxVideoListenChannel::Uninitialize() {
  VLX_INFO_TRACE("CVlxVideoListenChannel::Uninitialize() begin,this=" << Addr(this) << ",ssrc_id=" << m_uSourceId);
  if (m_pEngine != nullptr) {
    VLX_INFO_TRACE("Send a RTCP BYE before del listen channel " << m_uSourceId);
  } else {
    VLX_ERROR_TRACE("NULL session handle for listen channel " << m_uSourceId);
  }
  // The thread goes first because its rounds use the rings, the decoder and the lists freed below.
  // The stop flag precedes Stop so that queued events become empty, and Join waits for a round in
  // progress.
  if (m_pDataPumpThread != nullptr) {
    m_bStop = true;
    m_pDataPumpThread->Stop(nullptr);
    m_pDataPumpThread->Join();
    m_pDataPumpThread->Destory();
    m_pDataPumpThread = nullptr;
  }
  // Cancelled before the decoder and the frame list go, since OnTimer uses both. The loop runs
  // over the members' addresses so that each is also set to null.
  for (CVlxTimer** timer : {&m_pStatTimer, &m_pDecodeTimer}) {
    if (*timer != nullptr) {
      (*timer)->Cancel();
      delete *timer;
      *timer = nullptr;
    }
  }
  delete[] m_pDecryptBuffer;
  m_pDecryptBuffer = nullptr;
  m_dwDecryptCapacity = 0;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_BufferLock);
    delete[] m_ReadingBlock.pData;
    m_ReadingBlock = tagPacketElemNode();
    delete[] m_ReadingPauseBlock.pData;
    m_ReadingPauseBlock = tagPacketElemNode();
    for (CDirectArrayBase** buffer : {&m_pReceivingRTPBuffer, &m_pPausedFrameBuffer}) {
      if (*buffer != nullptr) {
        (*buffer)->RemoveAll();
        delete *buffer;
        *buffer = nullptr;
      }
    }
  }
  {
    // Deliver uses the monitor under the same lock and tests it for null, so it cannot be deleted
    // in mid-use.
    CVlxMutexGuardT<CVlxMutex> guard(m_RenderLock);
    delete m_pFrameRateMonitor;
    m_pFrameRateMonitor = nullptr;
  }
  delete m_pDecoder;
  m_pDecoder = nullptr;
  delete[] m_pFrameBlock;
  m_pFrameBlock = nullptr;
  delete m_pPlayControl;
  m_pPlayControl = nullptr;
  m_FrameBlockSize = 0;
  for (CEncodedFrame* frame : m_FrameList) {
    if (frame == nullptr) {
      VLX_ERROR_TRACE("CVlxVideoListenChannel::Uninitialize(), abnormal Frame list item.");
    } else {
      delete frame;
    }
  }
  m_FrameList.clear();
  for (auto* list : {&m_ImmediateList, &m_PacedList}) {
    for (auto& entry : *list) {
      // Gives back the reference OnDecoded took for each picture still waiting.
      if (entry.sample != nullptr) entry.sample->Release();
    }
    list->clear();
  }
  if (m_pRtpStack != nullptr) {
    DestroyVlxRTPSession(m_pRtpStack);
    m_pRtpStack = nullptr;
  }
  VLX_INFO_TRACE("CVlxVideoListenChannel::Uninitialize() end,this=" << Addr(this) << ",ssrc_id=" << m_uSourceId);
  m_bInitialized = false;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetNotifySink(IVlxVideoListenChannelNotifySink* sink) {
  VLX_INFO_TRACE("CVlxVideoListenChannel::SetNotifySink(),this=" << Addr(this) << ",ssrc_id=" << m_uSourceId
                                                                 << ",pSink=" << Addr(sink));
  // Stored before the resume, so that the first tick finds it. Clearing the sink stops nothing
  // here; OnTimer suspends its timer at the next tick.
  m_pNotifySink = sink;
  if (sink != nullptr && m_pStatTimer != nullptr) m_pStatTimer->Resume();
  return VLX_S_OK;
}

int CVlxVideoListenChannel::EnableEncrypt(bool on) {
  m_bEncrypt = on;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetExternalEncrypt(IVlxEncryptSink* cipher) {
  m_pCipher = cipher;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::EnableDecode(bool on) {
  // With decoding off, DecodeAndRender still removes frames from the list and throws them away,
  // and OnTimer stops judging whether rendering is blocked. Whole encoded frames do not look at
  // this flag.
  m_bDecode = on;
  VLX_INFO_TRACE("CVlxVideoListenChannel::EnableDecode,bEnable=" << (on ? 1 : 0) << ",this=" << Addr(this));
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetMaxRtpBufferSize(unsigned long count) {
  const int lret = CreateCircleBuffer(m_pReceivingRTPBuffer, kRtpBlockSize, count);
  if (lret != VLX_S_OK || m_pReceivingRTPBuffer == nullptr) {
    VLX_ASSERT_TRACE(kModule, "((lret == VLX_S_OK && m_pReceivingRTPBuffer))");
    return VLX_E_CREATE;
  }
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetTransMode(unsigned long mode) {
  m_dwTransMode = mode;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetAVSyncListenController(IAVSyncListenController* controller, unsigned long parameter) {
  // DecideHold keeps this lock while it calls the controller, so once a change returns, the old
  // controller is no longer in use here. A null controller hands the timing back to smooth play,
  // if that is on.
  CVlxMutexGuardT<CVlxMutex> guard(m_AVSyncLock);
  m_pAVSync = controller;
  m_dwAVSyncParam = parameter;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::EnableSmoothPlay(bool on) {
  m_bSmoothPlay = on;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::ResetBlockStatus() {
  CVlxMutexGuardT<CVlxMutex> guard(m_RenderLock);
  // -1 is neither blocked (1) nor running (0), so the next picture or the next overdue tick counts
  // as a change and is reported again.
  m_iBlockStatus = -1;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetRenderAspectRatio(int numerator, int denominator) {
  if (numerator <= 0 || denominator <= 0) return 1;
  m_iAspectNum = numerator;
  m_iAspectDen = denominator;
  m_fAspect = static_cast<float>(numerator) / static_cast<float>(denominator);
  m_bAspectSet = true;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetBlockThreshold(unsigned long ms) {
  m_dwBlockThreshold = ms;
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetP2Pmode(bool on) {
  m_bP2P = on;
  if (!m_bDecode || m_pDecoder == nullptr) return VLX_E_FAIL;
  m_pDecoder->SetP2Pmode(on);
  return VLX_S_OK;
}

int CVlxVideoListenChannel::SetDecoderMode(VlxDecodeMode mode) {
  // The cast turns negative values into large ones, so one comparison refuses everything but 0 and
  // 1.
  if (static_cast<unsigned>(mode) > 1) {
    VLX_INFO_TRACE("CVlxVideoListenChannel::SetDecoderMode,invalid parameter ,mode=" << mode << ",this="
                                                                                       << Addr(this));
    return VLX_E_INVALIDARG;
  }
  if (m_pDecoder == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pDecoder)");
    return VLX_E_FAIL;
  }
  m_DecoderMode = mode;
  if (mode == 0) {
    int value = 1;
    const int r = m_pDecoder->SetOption(5, &value);
    if (r != VLX_S_OK) {
      VLX_ERROR_TRACE("CVlxVideoListenChannel::SetDecoderMode , SetOption failed! mode = " << 1 << ",ret = " << r);
    }
  }
  return VLX_S_OK;
}

int CVlxVideoListenChannel::OnParameterChanged(unsigned long type, unsigned long value) {
  // Keeps the value until ReportTraffic passes slots 1 to 3 on; types above 3 are accepted and
  // ignored.
  if (type <= 3) m_iParam[type] = static_cast<int32_t>(value);
  return VLX_S_OK;
}

// ---- Receive path ----

int CVlxVideoListenChannel::InputPacket(unsigned char* data, int length, unsigned long receiveTime,
                                        unsigned long kind) {
  // Argument errors and a foreign source are returned to the caller. Once data has gone on to
  // processing or to a ring, a failure is traced and the answer is still VLX_S_OK.
  if (!m_bInitialized) {
    VLX_ASSERT_TRACE(kModule, "(m_bInitialized)");
    return VLX_E_FAIL;
  }
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(data)");
    return VLX_E_INVALIDARG;
  }
  // An RTP header has 12 fixed bytes, so there has to be at least one byte behind it. The same
  // minimum applies to encoded frames.
  if (length <= 12) {
    VLX_ASSERT_TRACE(kModule, "(len>12)");
    return VLX_E_INVALIDARG;
  }
  if (kind >= 2) {
    VLX_ASSERT_TRACE(kModule, "((dwPacketType == VLX_RTP || dwPacketType == VLX_ENCODED_FRAME))");
    return VLX_E_INVALIDARG;
  }
  // In the pump modes, items larger than a packet or a frame can be are
  // refused: the rings would otherwise double their blocks without end.
  if (m_lctm != 0 && ((kind == VLX_RTP && static_cast<unsigned long>(length) > kMaxRtpItem) ||
                      (kind == VLX_ENCODED_FRAME && static_cast<unsigned long>(length) > kMaxFrameItem))) {
    VLX_WARNING_TRACE("CVlxVideoListenChannel::InputPacket, item too large,len=" << length << ",dwPacketType="
                                                                                  << kind << ",this=" << Addr(this));
    return VLX_E_INVALIDARG;
  }
  if (kind == VLX_RTP) {
    // The sender's SSRC fills bytes 8 to 11 of the RTP header. A mismatch means the packet belongs
    // to another source.
    const unsigned long ssrc = Load32(data + 8);
    if (ssrc != m_uSourceId) {
      VLX_WARNING_TRACE("CVlxVideoListenChannel::InputPacket error, this channel's ssrcid="
                        << m_uSourceId << ",received data from ssrcid=" << ssrc << ",len=" << length
                        << ",m_lctm=" << m_lctm << ",this=" << Addr(this));
      return VLX_E_FAIL;
    }
    AnalyzeRtpPacket(data, length, receiveTime);
  }
  if (m_pEngine != nullptr) static_cast<CVlxEngineImp*>(m_pEngine)->NoteActivity();
  if (m_lctm == 0) {
    const int r = InputReceivedData(kind, 0, data, static_cast<unsigned long>(length));
    if (r != VLX_S_OK) {
      VLX_WARNING_TRACE("CVlxVideoListenChannel::InputPacket,InputReceivedData fail,ret="
                        << r << ",dwPacketType=" << kind << ",dwRecvTime=" << receiveTime << ",m_lctm=" << m_lctm
                        << ",this=" << Addr(this));
    }
    return VLX_S_OK;
  }
  const int r = DeliverToBuffer(data, length, receiveTime, kind);
  if (r != VLX_S_OK) {
    VLX_WARNING_TRACE("CVlxVideoListenChannel::InputPacket,DeliverToBuffer fail,ret="
                      << r << ",dwPacketType=" << kind << ",dwRecvTime=" << receiveTime << ",m_lctm=" << m_lctm
                      << ",this=" << Addr(this));
  }
  return VLX_S_OK;
}

int CVlxVideoListenChannel::AnalyzeRtpPacket(unsigned char* data, int length, unsigned long receiveTime) {
  if (m_pRtpMonitor == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtpMonitor)");
    return VLX_E_POINTER;
  }
  const int r = m_pRtpMonitor->InputReceivedRtpData(data, length, receiveTime);
  int jitter = m_pRtpMonitor->GetSmoothedJitter();
  if (jitter > 200) jitter = 200;
  (void)jitter;
  // Counts toward the slot ReportTraffic has open now; the modulo keeps the index within the five
  // slots. Encoded frames do not come this way and are not in the rate.
  m_ulTrafficBytes[m_ulCurTrafficIndex.load() % 5] += static_cast<uint32_t>(length);
  return r;
}

int CVlxVideoListenChannel::InputReceivedData(unsigned long kind, unsigned long, unsigned char* data,
                                              unsigned long length) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pData)");
    return VLX_E_POINTER;
  }
  if (length == 0) {
    VLX_ASSERT_TRACE(kModule, "(dwSize>0)");
    return VLX_E_INVALIDARG;
  }
  if (kind == VLX_RTP) {
    // DeliverToBuffer sets this when Add returns 1. Packets read meanwhile are dropped without
    // parsing, so the backlog drains quickly; an Add with another result clears it.
    if (m_bFastReading) {
      VLX_WARNING_TRACE("DataPump_Thread_Func, fast reading");
      return VLX_S_OK;
    }
    if (m_pRtpStack == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(m_pRtpStack)");
      return VLX_E_POINTER;
    }
    return m_pRtpStack->InputReceivedData(data, static_cast<int>(length), Now());
  }
  if (kind == VLX_ENCODED_FRAME) {
    // Whole frames are not paced: in mode 2 this makes OnDecoded put their pictures into the
    // immediate list. They bring no time stamp along, so 0 is passed.
    m_bPacedDecode = false;
    if (m_pDecoder == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(m_pDecoder)");
      return VLX_E_POINTER;
    }
    return m_pDecoder->DecodeFrame(0, data, static_cast<int>(length));
  }
  VLX_ASSERT_TRACE(kModule, "(dwType == VLX_RTP || dwType == VLX_ENCODED_FRAME)");
  return VLX_E_INVALIDARG;
}

int CVlxVideoListenChannel::DeliverToBuffer(unsigned char* data, int length, unsigned long receiveTime,
                                            unsigned long kind) {
  if (m_pReceivingRTPBuffer == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pReceivingRTPBuffer)");
    return VLX_E_POINTER;
  }
  if (m_pPausedFrameBuffer == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pPausedFrameBuffer)");
    return VLX_E_POINTER;
  }
  if (m_pDataPumpThread == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pDataPumpThread)");
    return VLX_E_POINTER;
  }
  // Runs again just when a block was too small. Each pass doubles that block, and the size limits
  // in InputPacket keep the number of passes bounded.
  for (;;) {
    tagPacketElemNode element;
    element.dwType = kind;
    element.pData = data;
    element.dwLen = static_cast<unsigned long>(length);
    element.dwRecvTime = receiveTime;
    CDirectArrayBase* buffer = kind == VLX_ENCODED_FRAME ? m_pPausedFrameBuffer : m_pReceivingRTPBuffer;
    const unsigned long added = buffer->Add(element);
    if (kind == VLX_RTP && added == 0) CheckOverTimeData(&element);
    switch (added) {
      case 0:
        m_bFastReading = false;
        PostReadSingal();
        return VLX_S_OK;
      case 1:
        PostReadSingal();
        m_bFastReading = true;
        return VLX_S_OK;
      case 3:
        VLX_WARNING_TRACE("DeliverToBuffer " << m_uSourceId << ", increasing buffer fail,dwType=" << kind);
        m_bFastReading = false;
        return VLX_S_OK;
      default:
        break;
    }
    m_bFastReading = false;
    VLX_WARNING_TRACE("DeliverToBuffer " << m_uSourceId
                                         << ", the size of input data is larger than buffer block, dwType=" << kind);
    if (m_ReadingBlock.pData == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(m_ReadingBlock.pData)");
      return VLX_E_POINTER;
    }
    // The pump thread holds this lock for a whole round, so ring and reading block are swapped
    // between rounds.
    CVlxMutexGuardT<CVlxMutex> guard(m_BufferLock);
    tagPacketElemNode& reading = kind == VLX_ENCODED_FRAME ? m_ReadingPauseBlock : m_ReadingBlock;
    CDirectArrayBase*& installed = kind == VLX_ENCODED_FRAME ? m_pPausedFrameBuffer : m_pReceivingRTPBuffer;
    // The reading block has to be as large as a ring block, because a stored item is read into it
    // whole. Both get the same new size, 3200 after 1600 and so on.
    const unsigned long newSize = reading.dwLen * 2;
    CDirectArrayBase* bigger = nullptr;
    CreateCircleBuffer(bigger, newSize, kind);
    if (bigger == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(pTempBuffer)");
      return VLX_E_POINTER;
    }
    delete[] reading.pData;
    reading.pData = new unsigned char[newSize];
    reading.dwLen = newSize;
    for (;;) {
      // Starts from reading each time, since dwLen was set to the item's size in the last pass and
      // must state the full capacity again for Read.
      tagPacketElemNode moved = reading;
      const unsigned long n = installed->Read(moved);
      if (n == 0) break;
      moved.dwLen = n;
      bigger->Add(moved);
    }
    installed->RemoveAll();
    delete installed;
    installed = bigger;
  }
}

void CVlxVideoListenChannel::PostReadSingal() {
  VLX_::IEventQueue* queue = m_pDataPumpThread != nullptr ? m_pDataPumpThread->GetEventQueue() : nullptr;
  auto* event = new DataPump_ThreadEvent(this);
  if (queue == nullptr) {
    VLX_ASSERT_TRACE(kModule, "pEventQueue");
    delete event;
    return;
  }
  if (queue->PostEvent(event) != VLX_S_OK) {
    VLX_WARNING_TRACE("CVlxVideoListenChannel::PleaseRead, Post data arriving Event Failed");
  }
}

int CVlxVideoListenChannel::DataPump_Thread_Func() {
  // Done in the first round, on the pump thread, and once per Initialize. From then on OnTimeout
  // is called from this thread's timer queue with a 15 ms interval, so those ticks begin with the
  // first data, not with Initialize.
  if (!m_bPumpTickScheduled && m_pDataPumpThread != nullptr && m_pDataPumpThread->GetTimerQueue() != nullptr) {
    m_pDataPumpThread->GetTimerQueue()->ScheduleTimer(this, nullptr, VLX_::CCmTimeValue(0, 15000), 0);
    m_bPumpTickScheduled = true;
  }
  // Held through decoding as well, so DeliverToBuffer cannot replace the reading block while its
  // bytes are in use.
  CVlxMutexGuardT<CVlxMutex> guard(m_BufferLock);
  if (m_pReceivingRTPBuffer == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pReceivingRTPBuffer)");
    return VLX_E_POINTER;
  }
  if (m_ReadingBlock.pData == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_ReadingBlock.pData)");
    return VLX_E_POINTER;
  }
  if (m_pPausedFrameBuffer == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pPausedFrameBuffer)");
    return VLX_E_POINTER;
  }
  if (m_ReadingPauseBlock.pData == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_ReadingPauseBlock.pData)");
    return VLX_E_POINTER;
  }
  // The copy shares the block's memory. Read puts the bytes there, while type, time and length go
  // into the copy, and m_ReadingBlock.dwLen keeps the capacity that DeliverToBuffer doubles.
  tagPacketElemNode element = m_ReadingBlock;
  const unsigned long n = m_pReceivingRTPBuffer->Read(element);
  // In this mode an empty read is passed on too, because the sorter's timer has to advance without
  // new packets.
  if (m_lctm == 1) {
    m_ReadingBlock.dwType = element.dwType;
    m_ReadingBlock.dwRecvTime = element.dwRecvTime;
    InputJitterBuffer(n);
  } else if (n > 0) {
    InputReceivedData(element.dwType, 0, m_ReadingBlock.pData, n);
  }
  tagPacketElemNode frame = m_ReadingPauseBlock;
  const unsigned long m = m_pPausedFrameBuffer->Read(frame);
  // One round handles at most one packet and one frame; an item stored in a ring posts its own
  // event.
  if (m > 0) InputReceivedData(frame.dwType, 0, m_ReadingPauseBlock.pData, m);
  return VLX_S_OK;
}

void CVlxVideoListenChannel::InputJitterBuffer(unsigned long length) {
  unsigned char* data = m_ReadingBlock.pData;
  unsigned long timestamp = 0;
  unsigned short sequence = 0;
  // The sequence number is in bytes 2 and 3, the time stamp in 4 to 7. A shorter item, such as an
  // empty read, goes in with zeros.
  if (length >= 12) {
    timestamp = Load32(data + 4);
    sequence = Load16(data + 2);
  }
  const int r = m_RtpRecover.SortRTPPacket(timestamp, sequence, data, length, m_ReadingBlock.dwType,
                                           m_ReadingBlock.dwRecvTime, m_CodecType);
  // A result of 0 sends the packet on at once. Packets the sorter gives out by itself arrive
  // through OnOutput.
  if (length > 0 && r == 0) InputReceivedData(m_ReadingBlock.dwType, 0, data, length);
  m_RtpRecover.OnTimer();
}

void CVlxVideoListenChannel::OnOutput(unsigned long kind, unsigned long, unsigned char* data, unsigned long length) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(data)");
    return;
  }
  if (length == 0) {
    VLX_ASSERT_TRACE(kModule, "(len > 0)");
    return;
  }
  InputReceivedData(kind, 0, data, length);
}

bool CVlxVideoListenChannel::IsDataEncrypted(unsigned char* data, unsigned long length) const {
  // The first 16 bytes stay in clear: a 4-byte start code, then the unit header, which is why the
  // type can be read before decryption. Units of type 6 (SEI) are taken as not encrypted, and a
  // unit of 16 bytes or fewer has nothing to decrypt.
  return m_bEncrypt && m_pCipher != nullptr && data != nullptr && length > 16 && CSvcNAL::GetNALType(data + 4) != 6;
}

void CVlxVideoListenChannel::OnRTPReceivedIndication(CVlxRtpPacket& packet) {
  unsigned char* payload = packet.get_payload_ptr();
  if (payload == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(data)");
    return;
  }
  const int size = packet.get_payload_size();
  if (size <= 0) {
    VLX_ASSERT_TRACE(kModule, "(len>0)");
    return;
  }
  if (packet.get_packet_type() == 1) {
    VLX_WARNING_TRACE("CVlxVideoListenChannel::OnRTPReceivedIndication,packet is not complete,seqence="
                      << packet.get_sequence_number() << ",payload_size=" << packet.get_packet_size()
                      << ", time_stamp=" << packet.get_timestamp() / 90);
    return;
  }
  // A start code alone carries no unit; its header is not there to read.
  if (size < 5) return;
  // Sheds the upper temporal layers while CheckOverTimeData finds a backlog; layer 0 passes in
  // either state.
  if (m_bDropT2 || m_bDropT1) {
    const unsigned char h = payload[4];
    int temporalId = 0;
    switch (h & 0x1F) {
      case 1:
      case 5:
        // For plain slices the layer is derived from the two nal_ref_idc bits: 0x61 and 0x41 are
        // above 63 and count as layer 0, 0x21 gives 1, 0x01 gives 2.
        if (h <= 63) temporalId = (h >> 5) == 1 ? 1 : 2;
        break;
      case 14:
      case 20:
        // These types have a 3-byte extension header behind the first byte, so 4 + 4 bytes are
        // needed to read the layer; a shorter unit counts as layer 0.
        temporalId = size >= 8 ? CSvcNAL::GetTemporalId(payload + 4) : 0;
        break;
      default:
        break;
    }
    if ((m_bDropT1 && temporalId != 0) || (m_bDropT2 && temporalId >= 2)) {
      VLX_WARNING_TRACE(
          "Circle buffer management: CVlxVideoListenChannel::OnRTPReceivedIndication,packet dropped!! Temporal_id = "
          << temporalId);
      return;
    }
  }
  if (CSvcNAL::GetNALType(payload + 4) == 6) {
    VLX_INFO_TRACE("received a SSEI layer, time_stamp=" << packet.get_timestamp());
  }
  unsigned char* unit = payload;
  int unitLength = size;
  if (IsDataEncrypted(payload, static_cast<unsigned long>(size))) {
    unsigned char* out = nullptr;
    int outLength = 0;
    const int lret = m_pCipher->Decrypt(payload + 16, size - 16, &out, outLength);
    if (lret != VLX_S_OK || out == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(((VLX_S_OK == lret)) && (__null != pTemp))");
      return;
    }
    if (outLength < 1) {
      VLX_ASSERT_TRACE(kModule, "(((VLX_S_OK == lret) && pTemp && TempOutLen > 0))");
      // The cipher's block goes back to it even when it holds nothing.
      m_pCipher->FreeBlock(out);
      return;
    }
    // 1000 decrypted bytes need 1016 with the clear head. The buffer is replaced when too small;
    // its old content is not needed.
    const auto needed = static_cast<uint32_t>(outLength) + 16;
    if (m_dwDecryptCapacity < needed) {
      delete[] m_pDecryptBuffer;
      m_pDecryptBuffer = new unsigned char[needed];
      m_dwDecryptCapacity = needed;
    }
    std::memcpy(m_pDecryptBuffer, payload, 16);
    // Copied before FreeBlock, after which the cipher's block may no longer be read.
    std::memcpy(m_pDecryptBuffer + 16, out, static_cast<size_t>(outLength));
    const int r = m_pCipher->FreeBlock(out);
    if (r != VLX_S_OK) {
      VLX_ERROR_TRACE("CVlxVideoListenChannel::OnRTPReceivedIndication,FreeBlock failed,ret=" << r << ",this="
                                                                                             << Addr(this));
    }
    unit = m_pDecryptBuffer;
    unitLength = static_cast<int>(needed);
  }
  // The RTP video clock runs at 90 kHz, so 9000 ticks are 100 ms. Frames are matched by this
  // millisecond value.
  const unsigned long timestamp = packet.get_timestamp() / 90;
  const unsigned short sequence = packet.get_sequence_number();
  if (unit == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pDecrypted)");
    return;
  }
  if (unitLength <= 0) {
    VLX_ASSERT_TRACE(kModule, "(iOutLen>0)");
    return;
  }
  CEncodedFrame* frame = GetFrameInList(timestamp);
  if (frame == nullptr) {
    frame = new CEncodedFrame(this, timestamp, sequence);
    auto at = m_FrameList.begin();
    for (; at != m_FrameList.end(); ++at) {
      // Keeps the list newest first, so back() is the oldest. The signed 16-bit difference orders
      // across the wrap: new 2 against stored 65534 gives -4, and the new frame goes in front.
      if (*at != nullptr && static_cast<int16_t>((*at)->Sequence() - sequence) < 0) break;
    }
    m_FrameList.insert(at, frame);
    // Something to decode: the decode tick runs again (mode 0, this thread),
    // also when it was skipping the wait of a lone frame.
    if (m_pDecodeTimer != nullptr) m_pDecodeTimer->Resume();
  }
  frame->Cache(unit, static_cast<unsigned long>(unitLength), sequence);
  DecodeAndRender(0);
}

CEncodedFrame* CVlxVideoListenChannel::GetFrameInList(unsigned long timestamp) {
  for (CEncodedFrame* frame : m_FrameList) {
    if (frame != nullptr && frame->Timestamp() == static_cast<uint32_t>(timestamp)) return frame;
  }
  return nullptr;
}

long CVlxVideoListenChannel::GetNodeDeltaTime(tagPacketElemNode* a, tagPacketElemNode* b) {
  // An item too short for its time stamp yields 0, which CheckOverTimeData takes as no backlog.
  if (a == nullptr || b == nullptr || a->pData == nullptr || b->pData == nullptr || a->dwLen < 9 || b->dwLen < 9) {
    return 0;
  }
  const uint32_t ta = Load32(a->pData + 4);
  const uint32_t tb = Load32(b->pData + 4);
  // The signed 32-bit difference survives a wrap of the time stamp; 45000 ticks give 500 ms.
  return static_cast<int32_t>(ta - tb) / 90;
}

// Watches how much play time lies between the newest and the oldest stored packet. More than 500
// ms for over 1000 ms drops one more layer, first T2, then T1; 500 ms or less for over 3000 ms
// takes one back, T1 first. The two start times exclude each other, and 0 means not running.
void CVlxVideoListenChannel::CheckOverTimeData(tagPacketElemNode* element) {
  if (element == nullptr || m_pReceivingRTPBuffer == nullptr) return;
  const unsigned long stored = m_pReceivingRTPBuffer->GetCount();
  if (stored < 2) return;
  tagPacketElemNode oldest;
  if (!m_pReceivingRTPBuffer->PeekOldest(oldest) || oldest.pData == nullptr) return;
  const long d = GetNodeDeltaTime(element, &oldest);
  const auto now = static_cast<uint32_t>(Now());
  if (d > 500) {
    m_dwUnderTimeStart = 0;
    if (m_dwOverTimeStart == 0) {
      m_dwOverTimeStart = now;
      m_dwContinueTime = 0;
      return;
    }
    m_dwContinueTime = now - m_dwOverTimeStart;
    if (m_dwContinueTime <= 1000) return;
    if (m_bDropT1 && m_bDropT2) return;
    VLX_WARNING_TRACE("Circle buffer down-grade!! old T1&T2=" << m_bDropT1 << "&" << m_bDropT2
                                                            << " Circle buffer number = " << stored
                                                            << "  continueTime = " << m_dwContinueTime
                                                            << "  delta time = " << d
                                                            << "  frame list buffer size = " << m_FrameList.size());
    m_dwContinueTime = 0;
    // Cleared so that the next layer is dropped after another full second of backlog, not with the
    // next packet.
    m_dwOverTimeStart = 0;
    if (!m_bDropT2) {
      m_bDropT2 = true;
    } else {
      m_bDropT1 = true;
    }
    return;
  }
  // One reading at or below 500 ms is enough to stop the backlog clock, so the overload has to be
  // continuous.
  m_dwOverTimeStart = 0;
  if (!m_bDropT1 && !m_bDropT2) return;
  if (m_dwUnderTimeStart == 0) {
    m_dwUnderTimeStart = now;
    m_dwContinueTime = 0;
    return;
  }
  m_dwContinueTime = now - m_dwUnderTimeStart;
  if (m_dwContinueTime <= 3000) return;
  VLX_WARNING_TRACE("Circle buffer up-grade!! T1&T2=" << m_bDropT1 << "&" << m_bDropT2
                                                     << " Circle buffer number = " << stored
                                                     << "  continueTime = " << m_dwContinueTime
                                                     << "  delta time = " << d
                                                     << "  frame list buffer size = " << m_FrameList.size());
  m_dwContinueTime = 0;
  m_dwUnderTimeStart = 0;
  if (m_bDropT1) {
    m_bDropT1 = false;
  } else {
    m_bDropT2 = false;
  }
}

// The first request goes out at once, later ones at least 500 ms after the last: with the last at
// 1000, one at 1400 is ignored and one at 1500 passes. An ignored request still returns VLX_S_OK.
int32_t CVlxVideoListenChannel::OnKeyFrameLost() {
  if (m_pEngine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEngine)");
    return VLX_E_POINTER;
  }
  const auto now = static_cast<uint32_t>(Now());
  const uint32_t last = m_dwLastKeyFrameRequest;
  if (last == 0) {
    if (HandleKeyFrameLost(now) != VLX_S_OK) {
      VLX_ASSERT_TRACE(kModule, "(lret == VLX_S_OK)");
      return VLX_E_FAIL;
    }
    return VLX_S_OK;
  }
  if (now - last > 499) {
    if (HandleKeyFrameLost(now) != VLX_S_OK) {
      VLX_ASSERT_TRACE(kModule, "(lret == VLX_S_OK)");
      return VLX_E_FAIL;
    }
    m_dwLastKeyFrameRequest = now;
    VLX_WARNING_TRACE("CVlxVideoListenChannel::KeyFrameLost(),m_uSourceId=" << m_uSourceId << ",diff="
                                                                            << (now - last) << "this=" << Addr(this));
    return VLX_S_OK;
  }
  VLX_INFO_TRACE("CVlxVideoListenChannel::KeyFrameLost(),diff(" << (now - last) << "<" << 500 << "),ignored,this="
                                                                << Addr(this) << ",src_id=" << m_uSourceId);
  return VLX_S_OK;
}

int CVlxVideoListenChannel::HandleKeyFrameLost(unsigned long now) {
  if (m_pEngine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEngine)");
    return VLX_E_POINTER;
  }
  static_cast<CVlxEngineImp*>(m_pEngine)->OnKeyFrameLost(static_cast<int>(m_uSourceId));
  // Picked up by OnTimer, so the sink hears of it on the statistics tick and not from inside this
  // call.
  m_bKeyFrameNotify = true;
  m_dwLastKeyFrameRequest = static_cast<uint32_t>(now);
  VLX_WARNING_TRACE("CVlxVideoListenChannel::HandleKeyFrameLost(),m_uSourceId=" << m_uSourceId
                                                                                << ",timestamp=" << now);
  return VLX_S_OK;
}

int32_t CVlxVideoListenChannel::OnLTRrecoveryRequest(void* request) {
  if (request == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(sLTR_Recover_Request)");
    return VLX_E_POINTER;
  }
  const auto now = static_cast<uint32_t>(Now());
  const uint32_t last = m_dwLastLTRRequest;
  // Same spacing as for key frames, with its own clock. The time is stored after success, so a
  // failed request can be repeated at once.
  if (last == 0 || now - last > 499) {
    if (HandleLTRrecoveryRequest(0, request) != VLX_S_OK) {
      VLX_ASSERT_TRACE(kModule, "(lret == VLX_S_OK)");
      return VLX_E_FAIL;
    }
    m_dwLastLTRRequest = now;
    return VLX_S_OK;
  }
  VLX_INFO_TRACE("CVlxVideoListenChannel::LTRrecoveryRequest(),diff(" << (now - last) << "<" << 500
                                                                      << "),ignored,this=" << Addr(this)
                                                                      << ",src_id=" << m_uSourceId);
  return VLX_S_OK;
}

int CVlxVideoListenChannel::HandleLTRrecoveryRequest(unsigned long, void* request) {
  if (m_pEngine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEngine)");
    return VLX_E_POINTER;
  }
  static_cast<CVlxEngineImp*>(m_pEngine)->OnLTRrecoveryRequest(static_cast<int>(m_uSourceId), request);
  return VLX_S_OK;
}

int32_t CVlxVideoListenChannel::OnLTRMarking(void* feedback) {
  if (feedback == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(sLTR_Marking_Feedback)");
    return VLX_E_POINTER;
  }
  // Markings are passed on each time, without the spacing applied to recovery requests.
  if (HandleLTRMarking(feedback) != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "(lret == VLX_S_OK)");
    return VLX_E_FAIL;
  }
  return VLX_S_OK;
}

int CVlxVideoListenChannel::HandleLTRMarking(void* feedback) {
  if (m_pEngine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEngine)");
    return VLX_E_POINTER;
  }
  if (feedback == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(sLTR_Marking_Feedback)");
    return VLX_E_POINTER;
  }
  static_cast<CVlxEngineImp*>(m_pEngine)->OnLTRMarking(static_cast<int>(m_uSourceId), feedback);
  return VLX_S_OK;
}

// ---- Decoding and delivery ----

CEncodedFrame* CVlxVideoListenChannel::GetFirstReadyFrame(signed char force) {
  if (m_FrameList.empty()) return nullptr;
  CEncodedFrame* frame = m_FrameList.back();
  if (frame == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pFrame)");
    return nullptr;
  }
  const auto now = static_cast<uint32_t>(Now());
  if (!force) {
    // 0xFFFFFFFF stands for no frame taken yet; the waiting time of the first lone frame then
    // starts now.
    if (m_dwLastFrameTakeTime == 0xFFFFFFFFu) m_dwLastFrameTakeTime = now;
    // A lone frame may still be receiving packets.
    if (m_FrameList.size() == 1 && now - m_dwLastFrameTakeTime < kLoneFrameWaitMs) return nullptr;
  }
  // Also set when DecodeAndRender then holds the frame back, so a held lone frame is offered again
  // after another kLoneFrameWaitMs.
  m_dwLastFrameTakeTime = now;
  return frame;
}

int CVlxVideoListenChannel::DecideHold(unsigned long timestamp, uint32_t& playTime, bool& known) {
  CVlxMutexGuardT<CVlxMutex> guard(m_AVSyncLock);
  // The result is 1 to hold and 0 to go. A sync controller decides alone: 0 and 1 let the picture
  // go, 2 holds it, and other results are traced and hold. Smooth play is asked just when there is
  // no controller.
  if (m_pAVSync != nullptr) {
    const int r = m_pAVSync->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SOURCE, m_uSourceId, timestamp);
    if (r == 2) return 1;
    if (r > 2 || r < 0) {
      VLX_ASSERT_TRACE(kModule, "(0)");
      return 1;
    }
    return 0;
  }
  if (m_pPlayControl != nullptr && m_bSmoothPlay) {
    // Process is called once per picture. The caller keeps the play time, so holding for several
    // ticks does not feed the same time stamp to the control again.
    if (!known) {
      unsigned long t = 0;
      m_pPlayControl->Process(timestamp, t);
      playTime = static_cast<uint32_t>(t);
      known = true;
    }
    const auto d = static_cast<int32_t>(playTime - static_cast<uint32_t>(Now()));
    // Up to 14 ms ahead, less than one 15 ms tick, counts as due: 20 ms ahead holds, 14 ms or a
    // time already past goes.
    if (d >= 0 && d > 14) return 1;
  }
  return 0;
}

void CVlxVideoListenChannel::DecodeAndRender(signed char force) {
  CEncodedFrame* frame = GetFirstReadyFrame(force);
  if (frame == nullptr) return;
  const unsigned long ts = frame->Timestamp();
  // Modes 0 and 1 wait before decoding, leaving the frame in the list for the next try. Mode 2
  // decodes right away and waits in Render instead.
  if (m_lctm == 0 || m_lctm == 1) {
    if (DecideHold(ts, frame->m_dwPlayTime, frame->m_bPlayTimeKnown) != 0) return;
  }
  if (m_FrameBlockSize == 0) {
    VLX_ASSERT_TRACE(kModule, "(m_FrameBlockSize > 0)");
    return;
  }
  unsigned long length = m_FrameBlockSize;
  const int r = frame->PopFrame(m_pFrameBlock, length);
  // Taken off the list whatever PopFrame said, so that a bad frame cannot block the ones behind
  // it.
  m_FrameList.remove(frame);
  if (r != 0) {
    delete frame;
    VLX_ERROR_TRACE(
        "CVlxVideoListenChannel::HandleLayerData, PopFrame fail,abnormal frame size or pointer error,dwOutLen="
        << length << ",this=" << Addr(this));
    return;
  }
  if (length > 0) {
    if (m_bDecode && m_pDecoder != nullptr) {
      // Set before the decoder runs, because OnDecoded chooses its list by it.
      m_bPacedDecode = true;
      m_pDecoder->DecodeFrame(ts, m_pFrameBlock, static_cast<int>(length));
    }
    delete frame;
    return;
  }
  delete frame;
  VLX_WARNING_TRACE("CVlxVideoListenChannel::HandleLayerData, PopFrame fail,no frame available.");
}

int32_t CVlxVideoListenChannel::OnDecoded(int colourSpace, unsigned long timestamp, int width, int height,
                                          void* sample) {
  if (sample == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(sample)");
    return VLX_S_OK;
  }
  auto* picture = static_cast<IVlxVideoSample*>(sample);
  // This reference is given back by Deliver, or by Uninitialize for a picture still queued.
  picture->AddRef();
  unsigned char* data = nullptr;
  size_t dataLength = 0;
  picture->GetDataPointer(&data);
  picture->GetDataLength(&dataLength);
  // The new size is stored here and serves as the format of the following pictures; the sink is
  // told later by OnTimer, through the flag.
  if (static_cast<uint32_t>(width) != m_VideoFormat.width || static_cast<uint32_t>(height) != m_VideoFormat.height) {
    m_VideoFormat.width = static_cast<uint32_t>(width);
    m_VideoFormat.height = static_cast<uint32_t>(height);
    VLX_INFO_TRACE("CVlxVideoListenChannel::OnDecoded, src_id=" << m_uSourceId << ",width=" << width
                                                                << ", height=" << height << ",len=" << dataLength
                                                                << ",iColorSpace=" << colourSpace
                                                                << ",this=" << Addr(this));
    m_bSizeChanged = true;
  }
  // The picture carries its frame's RTP time stamp: the deliverer tells
  // pictures apart by it.
  video_frame_struct_ format = m_VideoFormat;
  format.time_stamp = static_cast<uint32_t>(timestamp);
  picture->SetVideoFormat(&format);
  if (m_lctm == 2) {
    PictureEntry entry;
    entry.format = m_VideoFormat;
    entry.format.time_stamp = 0;
    entry.timestamp = timestamp;
    entry.sample = picture;
    (m_bPacedDecode ? m_PacedList : m_ImmediateList).push_back(entry);
    return VLX_S_OK;
  }
  Deliver(timestamp, picture);
  return VLX_S_OK;
}

void CVlxVideoListenChannel::Deliver(unsigned long timestamp, IVlxVideoSample* sample) {
  {
    // The lock ends before DoDeliverImage, so a slow deliverer does not hold up the statistics
    // tick, which needs the same lock.
    CVlxMutexGuardT<CVlxMutex> guard(m_RenderLock);
    const auto now = static_cast<uint32_t>(Now());
    m_dwLastRenderTime = now;
    // Covers both the end of a stall (1) and the first picture after a reset (-1).
    if (m_iBlockStatus != 0) {
      m_iBlockStatus = 0;
      m_bBlockStatusChanged = true;
    }
    if (m_pFrameRateMonitor != nullptr) {
      bool updated = m_bFrameRateUpdated;
      m_fRenderFrameRate = m_pFrameRateMonitor->CalcFps(now, updated);
      m_bFrameRateUpdated = updated;
      if (updated) {
        VLX_INFO_TRACE("CVlxVideoListenChannel::OnDecoded,Render Fps:" << m_fRenderFrameRate.load()
                                                                       << ",src_id=" << m_uSourceId
                                                                       << ",this=" << Addr(this));
      }
    }
  }
  ++m_dwRenderFrameCount;
  DoDeliverImage(sample);
  m_dwCurRenderTimeStamp = static_cast<uint32_t>(timestamp);
  sample->Release();
}

void CVlxVideoListenChannel::Render() {
  // One picture per call, and an unpaced one goes first. In modes 0 and 1 both lists stay empty,
  // as OnDecoded delivers directly.
  if (!m_ImmediateList.empty()) {
    PictureEntry entry = m_ImmediateList.front();
    m_ImmediateList.pop_front();
    Deliver(entry.timestamp, entry.sample);
    return;
  }
  if (m_PacedList.empty()) return;
  // A reference, so that the play time DecideHold works out stays with the queued entry. The copy
  // below has to be made before pop_front destroys it.
  PictureEntry& first = m_PacedList.front();
  if (DecideHold(first.timestamp, first.playTime, first.playTimeKnown) != 0) return;
  PictureEntry entry = first;
  m_PacedList.pop_front();
  Deliver(entry.timestamp, entry.sample);
}

void CVlxVideoListenChannel::ClearTooOldFrame() {
  const auto now = static_cast<uint32_t>(Now());
  for (auto it = m_FrameList.begin(); it != m_FrameList.end();) {
    CEncodedFrame* frame = *it;
    if (frame == nullptr) {
      VLX_ASSERT_TRACE(kModule, "pTempFrame");
      ++it;
      continue;
    }
    const uint32_t diff = now - frame->ArrivalTime();
    // Removes frames that arrived more than 10000 ms ago, wherever they stand in the list. The
    // unsigned difference keeps the age right across a clock wrap.
    if (diff >= 10001) {
      VLX_WARNING_TRACE("CVlxVideoListenChannel::GetFirstReadyFrame,del this frame,dwNow="
                        << now << ",arrive time=" << frame->ArrivalTime() << ",diff=" << diff
                        << ",dwTimestamp=" << frame->Timestamp() << ",this=" << Addr(this));
      delete frame;
      it = m_FrameList.erase(it);
    } else {
      ++it;
    }
  }
}

int32_t CVlxVideoListenChannel::OnTimeout(const VLX_::CCmTimeValue&, void*) {
  // Decoding comes before Render so that in mode 2 a picture decoded in this tick can also go out
  // in it. DecodeAndRender and Render each take at most one item per tick.
  if (m_lctm == 1) m_RtpRecover.OnTimer();
  DecodeAndRender(0);
  Render();
  ClearTooOldFrame();
  return VLX_S_OK;
}

void CVlxVideoListenChannel::OnTimer(CVlxTimer* timer) {
  if (timer != nullptr && timer == m_pDecodeTimer) {
    if (m_lctm == 0) DecodeAndRender(0);
    // Nothing left to decode: no tick until a frame comes.
    if (m_FrameList.empty()) {
      m_pDecodeTimer->Suspend();
    } else if (m_lctm == 0 && m_FrameList.size() == 1 && m_dwLastFrameTakeTime != 0xFFFFFFFFu) {
      // A lone frame is taken only kLoneFrameWaitMs after the last take (or with a
      // packet, which decodes on its own road and, with a new frame,
      // brings the ticks back): the ticks before then would find nothing
      // (most of the loop's wakes while a camera plays).
      const auto waited = static_cast<uint32_t>(Now()) - m_dwLastFrameTakeTime;
      if (waited < kLoneFrameWaitMs) m_pDecodeTimer->SkipFor(std::chrono::milliseconds(kLoneFrameWaitMs - waited));
    }
    return;
  }
  if (m_pNotifySink == nullptr) {
    // No one to tell: no tick until a sink is set (on the same 30 ms grid).
    if (timer != nullptr && timer == m_pStatTimer) {
      m_pStatTimer->Suspend();
      // A sink may have been set between the test above and the Suspend, and its Resume would then
      // be undone; the second look catches that.
      if (m_pNotifySink != nullptr) m_pStatTimer->Resume();
    }
    return;
  }
  // exchange reads and clears in one step, so a request is told once and one raised meanwhile is
  // left for the next tick.
  if (m_bKeyFrameNotify.exchange(false)) m_pNotifySink->OnKeyFrameRequested(m_uSourceId);
  if (m_bSizeChanged.exchange(false)) {
    // Height goes into the upper 16 bits, width into the lower: 1280 x 720 gives 720 * 65536 +
    // 1280 = 47187200.
    m_pNotifySink->OnListenStatistic(m_uSourceId, 4, m_VideoFormat.height * 65536 + (m_VideoFormat.width & 0xFFFF));
  }
  if (m_bFrameRateUpdated.exchange(false)) {
    m_pNotifySink->OnListenStatistic(m_uSourceId, 5, static_cast<unsigned long>(m_fRenderFrameRate.load()));
  }
  if (m_pDecoder != nullptr && m_bDecode) {
    uint32_t now = 0;
    int32_t diff = 0;
    bool changed = false;
    int status = 0;
    uint32_t last = 0;
    {
      CVlxMutexGuardT<CVlxMutex> guard(m_RenderLock);
      now = static_cast<uint32_t>(Now());
      last = m_dwLastRenderTime;
      diff = static_cast<int32_t>(now - last);
      // Negated in 64 bits, since the most negative 32-bit value has no positive counterpart.
      const uint32_t magnitude = diff < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(diff)) : diff;
      // Raised once per stall; Deliver sets the status back to 0 with the next picture.
      if (m_iBlockStatus != 1 && magnitude > m_dwBlockThreshold) {
        m_iBlockStatus = 1;
        m_bBlockStatusChanged = true;
      }
      if (m_bBlockStatusChanged) {
        m_bBlockStatusChanged = false;
        changed = true;
      }
      status = m_iBlockStatus;
    }
    if (changed) {
      m_pNotifySink->OnRenderBlocked(m_uSourceId, status == 1);
      VLX_INFO_TRACE("CVlxVideoListenChannel::OnTimer,now=" << now << ",m_dwLastRenderTime=" << last << ",dwDiff="
                                                            << diff << ",m_iBlockStatus=" << status
                                                            << ",this=" << Addr(this));
    }
  }
  ReportTraffic();
}

void CVlxVideoListenChannel::ReportTraffic() {
  const auto now = static_cast<uint32_t>(Now());
  const uint32_t index = m_ulCurTrafficIndex;
  const uint32_t* start = m_ulTrafficStartingStatTime;
  const uint32_t elapsed = now - start[index];
  if (elapsed < 1000) return;
  if (static_cast<int32_t>(elapsed) < 0) {
    VLX_WARNING_TRACE("CVlxVideoListenChannel::OnTimer timer backward!!! ulNow = "
                      << now << ",m_ulCurTrafficIndex = " << index << ",m_ulTrafficStartingStatTime[0] = " << start[0]
                      << ",m_ulTrafficStartingStatTime[1] = " << start[1] << ",m_ulTrafficStartingStatTime[2] = "
                      << start[2] << ",m_ulTrafficStartingStatTime[3] = " << start[3]
                      << ",m_ulTrafficStartingStatTime[4] = " << start[4] << ",this=" << Addr(this));
  }
  const uint32_t next = index >= 4 ? 0 : index + 1;
  // The slot after the current one is the oldest, so this span covers all five, about 5 seconds
  // once running. The test below keeps the divisor of the rate at 1 or more.
  const uint32_t span = now - start[next];
  if (span < 1000) {
    VLX_ERROR_TRACE(
        "CVlxVideoListenChannel::OnTimer timer protection(ulNow - m_ulTrafficStartingStatTime[ulNextTrafficIndex] < "
        "1000)!!! ulNow = "
        << now << ",m_ulCurTrafficIndex = " << index << ",ulNextTrafficIndex = " << next
        << ",m_ulTrafficStartingStatTime[0] = " << start[0] << ",m_ulTrafficStartingStatTime[1] = " << start[1]
        << ",m_ulTrafficStartingStatTime[2] = " << start[2] << ",m_ulTrafficStartingStatTime[3] = " << start[3]
        << ",m_ulTrafficStartingStatTime[4] = " << start[4] << ",this=" << Addr(this));
    return;
  }
  uint32_t total = 0;
  for (auto& bytes : m_ulTrafficBytes) total += bytes.load();
  // The oldest slot is cleared and restarted before it becomes current, so new bytes land in an
  // empty one.
  m_ulTrafficBytes[next] = 0;
  m_ulTrafficStartingStatTime[next] = now;
  m_ulCurTrafficIndex = next;
  // Bytes per second, with the span cut to whole seconds: 625000 bytes in 5030 ms are divided by
  // 5, giving 125000.
  const uint32_t rate = total / (span / 1000);
  if (rate != m_ulLastReportedRate) {
    m_pNotifySink->OnListenStatistic(m_uSourceId, 0, rate);
    m_ulLastReportedRate = rate;
  }
  for (int parameter : {1, 3, 2}) {
    // With traffic, a parameter is told when it has changed. Without traffic its value is zeroed
    // and 0 is told on every round, whether or not that was told before.
    if (rate != 0) {
      const int32_t value = m_iParam[parameter];
      if (value != m_iReported[parameter]) {
        m_pNotifySink->OnListenStatistic(m_uSourceId, static_cast<unsigned long>(parameter),
                                         static_cast<unsigned long>(static_cast<uint32_t>(value)));
        m_iReported[parameter] = value;
      }
    } else {
      m_iParam[parameter] = 0;
      m_iReported[parameter] = 0;
      m_pNotifySink->OnListenStatistic(m_uSourceId, static_cast<unsigned long>(parameter), 0);
    }
  }
}

int CVlxVideoListenChannel::SetRenderFormat(VlxVideoType type) {
  if (m_pDecoder == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pDecoder)");
    return VLX_E_POINTER;
  }
  m_VideoFormat.type = type;
  int cs = GetColorSpace(type);
  // Option 0 is the decoder's colour space, the same one ClearOldData reads back.
  const int r = m_pDecoder->SetOption(0, &cs);
  VLX_INFO_TRACE("CVlxVideoListenChannel::SetRenderFormat,type=" << type << ",lret=" << r << ",this="
                                                                 << Addr(this));
  return r;
}

int CVlxVideoListenChannel::ClearOldData() {
  if (!m_bInitialized || m_pDecoder == nullptr) return VLX_S_OK;
  VLX_INFO_TRACE("CVlxVideoListenChannel::ClearOldData() begin,this=" << Addr(this) << ",ssrc_id=" << m_uSourceId
                                                                      << ",m_pDecoder=" << Addr(m_pDecoder));
  int cs = GetColorSpace(VlxI420);
  // Read before the decoder is shut down, so that Init can restore the same format; I420 is the
  // preset in case the decoder writes nothing. Frames waiting in the list are kept.
  m_pDecoder->GetOption(0, &cs);
  const int type = GetVideoType(cs);
  if (m_pDecoder->Unint() != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "((VLX_S_OK == lret))");
    return VLX_E_FAIL;
  }
  if (m_pDecoder->Init(type, m_CodecType) != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "((VLX_S_OK == lret))");
    return VLX_E_FAIL;
  }
  VLX_INFO_TRACE("CVlxVideoListenChannel::ClearOldData() end,this=" << Addr(this) << ",ssrc_id=" << m_uSourceId
                                                                    << ",m_pDecoder=" << Addr(m_pDecoder)
                                                                    << ",lret=" << 0 << ",iVideoTYpe=" << type);
  return VLX_S_OK;
}

int CVlxVideoListenChannel::ForceProcessPendingData() {
  // In the other modes frames are decoded on the pump thread, so a caller's thread must not reach
  // into the frame list.
  if (m_lctm != 0) return VLX_E_FAIL;
  // Skips the wait for a lone frame. One frame is tried per call, and DecideHold can still keep it
  // back.
  DecodeAndRender(1);
  return VLX_S_OK;
}
