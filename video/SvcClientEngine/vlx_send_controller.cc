/*
 * Admits packet sets through the adaptor, queues copies of the accepted ones and paces them out
 * from timer ticks. QueueData reports the verdict to the sink and hands accepted sets to
 * AddDataToDataBuffer; DeliveryData later turns elapsed time into a byte budget and drains the
 * queues. Controllers share one send thread, which AddSendTimer starts and KillSendTimer ends with
 * the last timer. Where m_Mutex and m_AdaptorLock are held together, m_Mutex is taken first.
 * Initalize must succeed before QueueData accepts anything, and UnInitalize forgets the sink.
 */
#include "video/SvcClientEngine/vlx_send_controller.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <new>
#include <thread>

#include "video/common/rtp_extend.h"
#include "video/common/vlx_clock.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxSendController";
constexpr unsigned long kOverhead = CMmVlxDataBuff::kPacketOverhead;

// The 32-bit value wraps after about 49.7 days, so times are compared by unsigned difference,
// which stays right across the wrap.
uint32_t NowMs() { return static_cast<uint32_t>(vlx_tick_policy::now() / 1000); }

// The process-wide send thread: a thread running its own loop, started by
// the first timer and ended with the last.
struct SendThread {
  // Guards the other members, and stays held while AddSendTimer and KillSendTimer wait for their
  // tasks on the loop.
  std::mutex mutex;
  std::condition_variable published;
  std::thread thread;
  platform::RunLoop* loop = nullptr;  // set while the loop runs
  int timers = 0;
  bool manualTick = false;
};

SendThread& Thread() {
  // Never deleted, so code running at process exit can still reach it, and no destructor meets a
  // thread that is still joinable.
  static SendThread* s = new SendThread();
  return *s;
}

void VlxSendThreadMain() {
  VLX_INFO_TRACE("[Send Control] VlxSendThreadMain begin, data = " << static_cast<const void*>(&Thread()));
  platform::RunLoop& loop = platform::RunLoop::Current();
  // Published from inside the run, so a Stop seen by anyone who found the
  // loop published always ends it.
  loop.PostTask([&loop] {
    // AddSendTimer may already be waiting on published; that wait releases the mutex, which lets
    // this task take it.
    std::lock_guard<std::mutex> lock(Thread().mutex);
    Thread().loop = &loop;
    Thread().published.notify_all();
  });
  loop.Run(platform::RunLoopMode::kCommon);
  {
    std::lock_guard<std::mutex> lock(Thread().mutex);
    // KillSendTimer unlocks before it joins, so a newer thread may have published its own loop by
    // now; only this thread's loop may be cleared.
    if (Thread().loop == &loop) Thread().loop = nullptr;
  }
  platform::RunLoop::ResetForTesting();
  VLX_INFO_TRACE("[Send Control] VlxSendThreadMain end");
}

// Runs fn on the send loop and waits for it; on the loop's own thread at once.
template <class Fn>
auto OnLoop(platform::RunLoop* loop, Fn fn) -> decltype(fn()) {
  // Waiting on the loop's own thread would block the very thread that has to run the task.
  if (&platform::RunLoop::Current() == loop) return fn();
  std::packaged_task<decltype(fn())()> task(fn);
  auto done = task.get_future();
  // Capturing the local task by reference works because done.get() holds this frame until the
  // result is set. The loop must therefore still be running, or the wait never ends.
  loop->PostTask([&task] { task(); });
  return done.get();
}

}  // namespace

// The caller owns the result, which is null when memory runs out.
IVlxSendingControl* IVlxSendingControl::CreateSendingController() {
  return new (std::nothrow) CMmVlxSendController();
}

// Both buffers are given this controller; their memory pools are created only in Initalize.
CMmVlxSendController::CMmVlxSendController()
    : m_DataBuff(EMM_MEMSIZE, kBlocks, this), m_PaddingDataBuff(EMM_MEMSIZE, kBlocks, this) {
  VLX_INFO_TRACE("CMmVlxSendController::CMmVlxSendController");
}

CMmVlxSendController::~CMmVlxSendController() {
  VLX_INFO_TRACE("CMmVlxSendController::~CMmVlxSendController");
  // Both signs are tested because a controller started in manual tick mode is running without a
  // timer.
  if (m_bStarted || m_Timer != 0) UnInitalize();
}

// Initalize reads the flag, so a change affects controllers started afterwards, not those already
// running.
void CMmVlxSendController::SetManualTickForTesting(bool manual) {
  std::lock_guard<std::mutex> lock(Thread().mutex);
  Thread().manualTick = manual;
}

bool CMmVlxSendController::SendThreadRunningForTesting() {
  std::lock_guard<std::mutex> lock(Thread().mutex);
  // Turns false as soon as KillSendTimer moves the thread out, which is before the thread has been
  // joined.
  return Thread().thread.joinable();
}

platform::RunLoop::TimerId CMmVlxSendController::AddSendTimer(CMmVlxSendController* controller) {
  SendThread& t = Thread();
  std::unique_lock<std::mutex> lock(t.mutex);
  if (!t.thread.joinable()) {
    t.timers = 0;
    VLX_INFO_TRACE("[Send Control] VlxSetSendTimer create send thread begin");
    t.thread = std::thread(VlxSendThreadMain);
    VLX_INFO_TRACE("[Send Control] VlxSetSendTimer create send thread end, sendThread = "
                   << static_cast<const void*>(&t.thread));
  }
  // A thread being started publishes its loop first.
  t.published.wait(lock, [&t] { return t.loop != nullptr; });
  // Under the lock a published loop runs and nobody stops it, and the loop
  // thread does not take this lock while it runs.
  platform::RunLoop* loop = t.loop;
  // The timer keeps a bare controller pointer, so it must be killed before the controller is
  // destroyed.
  const platform::RunLoop::TimerId id = OnLoop(loop, [loop, controller] {
    return loop->AddTimer(platform::Duration(0), std::chrono::milliseconds(10),
                          [controller] { controller->DeliveryData(); }, platform::RunLoopMode::kCommon);
  });
  // Only timers that exist are counted, matching KillSendTimer, which ignores id 0.
  if (id != 0) ++t.timers;
  return id;
}

// The caller must not hold m_Mutex: this waits for a running tick, and the tick needs that mutex
// to finish.
void CMmVlxSendController::KillSendTimer(platform::RunLoop::TimerId timer) {
  VLX_INFO_TRACE("[Send Control] VlxKillSendTimer begin, sendTimer = " << static_cast<unsigned long>(timer));
  if (timer != 0) {
    SendThread& t = Thread();
    std::unique_lock<std::mutex> lock(t.mutex);
    platform::RunLoop* loop = t.loop;
    // Cancelled on the loop: a tick in progress has finished when this
    // returns, and no other follows.
    if (loop != nullptr) OnLoop(loop, [loop, timer] { loop->CancelTimer(timer); });
    // With two timers the first kill sees 2 and leaves the thread alone; the second sees 1 and
    // ends it.
    const int before = t.timers--;
    if (before <= 1 && t.thread.joinable()) {
      // Moved out under the lock, so an AddSendTimer that comes in during the join finds no
      // joinable thread and starts a fresh one.
      std::thread ending = std::move(t.thread);
      t.loop = nullptr;
      t.timers = 0;
      // The ending thread takes this mutex on its way out, so joining with it held would deadlock.
      lock.unlock();
      VLX_INFO_TRACE("[Send Control] VlxKillSendTimer free send thread begin, sendThread = "
                     << static_cast<const void*>(&ending));
      if (loop != nullptr) loop->Stop();
      // A thread cannot join itself, so a kill made from the send thread lets it run out on its
      // own.
      if (ending.get_id() == std::this_thread::get_id())
        ending.detach();
      else
        ending.join();
      VLX_INFO_TRACE("[Send Control] VlxKillSendTimer free send thread end");
    }
  }
  VLX_INFO_TRACE("[Send Control] VlxKillSendTimer end");
}

void CMmVlxSendController::SetSink(IVlxSendingControlSink* sink) {
  VLX_INFO_TRACE("CMmVlxSendController::SetSink: " << static_cast<const void*>(sink));
  // The tick sends under the same mutex, so a change made from another thread waits until that
  // tick is done with the old sink.
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  m_pSink = sink;
}

// Calling it on a started controller returns 0 and ignores the new bandwidth; RateUpdate or
// SetOption changes it later. The second argument is unused.
int CMmVlxSendController::Initalize(unsigned long bandwidth, unsigned long) {
  if (m_bStarted) {
    VLX_INFO_TRACE("StartSending, has started");
    return 0;
  }
  if (m_Timer != 0) {
    VLX_ERROR_TRACE("StartSending: TimerId: " << static_cast<unsigned long>(m_Timer));
    KillSendTimer(m_Timer);
    m_Timer = 0;
  }
  {
    // The scope ends before RateUpdate, which locks m_Mutex itself.
    CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
    m_DataBuff.CreateMemPool();
    m_PaddingDataBuff.CreateMemPool();
  }
  VLX_INFO_TRACE("CMmVlxSendController::Initalize(), m_PaddingDataBuff.BuildBuff()!");
  RateUpdate(bandwidth);
  {
    CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
    m_SendAdaptor.SetBandwidth(static_cast<int>(m_dwBandWidth));
  }
  VLX_INFO_TRACE("[Send Control] VlxSetSendTimer begin, interval = " << 10 << ", info = "
                                                                      << static_cast<const void*>(this));
  bool manual = false;
  {
    // The flag is copied out and the lock dropped, because AddSendTimer locks the same
    // non-recursive mutex.
    std::lock_guard<std::mutex> lock(Thread().mutex);
    manual = Thread().manualTick;
  }
  if (!manual) {
    m_Timer = AddSendTimer(this);
    VLX_INFO_TRACE("[Send Control] VlxSetSendTimer end, sendTimer = " << static_cast<unsigned long>(m_Timer));
    if (m_Timer == 0) {
      VLX_ERROR_TRACE("StartSending, setup timer error");
      return -1;
    }
  }
  // Set last, so QueueData refuses sets until the pools, the rate and the timer are in place.
  m_bStarted = true;
  return 0;
}

void CMmVlxSendController::UnInitalize() {
  VLX_INFO_TRACE("CMmVlxSendController::UnInitalize,StopSend: bStarted: " << (m_bStarted ? 1 : 0) << ", TimerId: "
                                                                          << static_cast<unsigned long>(m_Timer));
  // Cleared before the timer goes, so later QueueData calls are refused while the rest is torn
  // down.
  m_bStarted = false;
  // The timer goes first: no tick runs once this returns.
  if (m_Timer != 0) {
    // Done before m_Mutex is taken, since the kill waits for a tick that may itself be waiting for
    // that mutex.
    KillSendTimer(m_Timer);
    m_Timer = 0;
  }
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  m_DataBuff.ClearBuff();
  m_pSink = nullptr;
  m_PaddingDataBuff.ClearBuff();
  VLX_INFO_TRACE("CMmVlxSendController::UnInitalize, m_PaddingDataBuff.ClearBuff()");
  // With both at zero, the first tick after a restart owes no wait and takes the default 10 ms
  // slice.
  m_dwWait = 0;
  m_dwLastDeliveryTime = 0;
}

void CMmVlxSendController::RateUpdate(unsigned long bandwidth) {
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  // A new controller starts at bandwidth 0, so passing 0 to it returns here and leaves the queue
  // limit untouched.
  if (static_cast<uint32_t>(bandwidth) == m_dwBandWidth) return;
  m_dwBandWidth = static_cast<uint32_t>(bandwidth);
  // At 2000000 bit/s, 400 ms is 100000 octets, or 125 packets of 800. From 160000 bit/s downwards
  // the floor of 10 packets applies.
  const auto fit = static_cast<unsigned long>(static_cast<double>(m_dwBandWidth) * 0.4 * 0.125 / 800);
  m_DataBuff.SetLimit(std::max(10ul, fit));
}

// The option decides what value must point to: a uint32_t, an int, a bool or an SVCEncodingParam.
// Null is refused even for option 5, which does not read it.
int CMmVlxSendController::SetOption(unsigned long option, void* value) {
  if (value == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(_val)");
    return -1;
  }
  switch (option) {
    case 1: {
      const uint32_t bw = *static_cast<uint32_t*>(value);
      // Takes and releases m_Mutex before the adaptor lock is taken, so the lock order holds.
      RateUpdate(bw);
      CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
      m_SendAdaptor.SetBandwidth(static_cast<int>(bw));
      return 0;
    }
    case 2: {
      CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
      m_SendAdaptor.SetMaxMode(*static_cast<int*>(value));
      return 0;
    }
    case 3: {
      // Here value is an output: the current mode is written through it.
      CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
      *static_cast<int*>(value) = m_SendAdaptor.m_nMaxMode;
      return 0;
    }
    case 4: {
      CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
      m_SendAdaptor.EnableDropP0(*static_cast<bool*>(value));
      return 0;
    }
    case 5: {
      CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
      m_SendAdaptor.ResetLevelThreshold(0xFFFFFFFFul);
      return 0;
    }
    case 6: {
      CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
      m_SendAdaptor.m_nCongestMode = static_cast<int32_t>(*static_cast<uint32_t*>(value));
      return 0;
    }
    case 7: {
      CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
      m_SendAdaptor.SetCongestStatus(*static_cast<uint32_t*>(value));
      return 0;
    }
    case 8: {
      SVCEncodingParam p;
      // Copying the bytes puts no alignment demand on the caller's pointer.
      std::memcpy(&p, value, sizeof(p));
      CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
      m_SendAdaptor.SetEncoderParameter(p);
      return 0;
    }
    default:
      VLX_ERROR_TRACE("SetOpt, Error, Opt: " << option);
      return -1;
  }
}

// Gives a verdict on one frame without queueing anything. It works before Initalize too, as
// m_bStarted is not checked.
int CMmVlxSendController::Process(unsigned long time, unsigned char* data, unsigned long length) {
  unsigned char priority = 15;
  VlxFilterType type;
  {
    CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
    type = m_SendAdaptor.adaptFrame(data, static_cast<int>(length), length, time, priority);
  }
  IVlxSendingControlSink* sink = nullptr;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
    // Copied out so that the sink is called with m_Mutex free.
    sink = m_pSink;
  }
  if (sink != nullptr) sink->OnPacketFiltered(time, type, priority, data, static_cast<int>(length));
  return type;
}

int CMmVlxSendController::SetPaddingStat(tagPaddingStat* stat) {
  if (stat == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pPaddingStat)");
    return VLX_E_POINTER;
  }
  if (stat->bPadding) {
    uint32_t bw = 0;
    {
      CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
      m_dwPaddingRate = stat->dwTargetBandwidth;
      m_bPadding = true;
      // The adaptor must admit enough for the larger rate: with 1000000 of bandwidth and a target
      // of 1500000 it is told 1500000.
      bw = std::max(m_dwBandWidth, stat->dwTargetBandwidth);
    }
    CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
    m_SendAdaptor.SetBandwidth(static_cast<int>(bw));
  } else {
    CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
    m_bPadding = false;
    m_dwPaddingRate = 0;
    // Copies still waiting would otherwise be left in the queue after padding has ended.
    m_PaddingDataBuff.DropAllPackets();
    // Nested inside m_Mutex; taking the two in the opposite order elsewhere could deadlock.
    CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
    m_SendAdaptor.SetBandwidth(static_cast<int>(m_dwBandWidth));
  }
  VLX_WARNING_TRACE("CMmVlxSendController::SetPaddingStat()" << ", m_bPadding = " << (m_bPadding ? 1 : 0)
                                                             << ", m_dwBandWidth = " << m_dwBandWidth
                                                             << ", dwTargetBandwidth = " << stat->dwTargetBandwidth);
  return 0;
}

// Takes no lock of its own, so m_pSink is steady only while the caller holds m_Mutex, as the tick
// does.
void CMmVlxSendController::SmoothDelivery(unsigned long time, unsigned char* data, int length) {
  if (m_pSink == nullptr) {
    VLX_ASSERT_TRACE("client/SvcClientEngine/VlxSendController.h", "(m_pSink)");
    return;
  }
  m_pSink->OnPacketSmoothed(time, data, length);
}

// One verdict covers the whole set, so its packets are queued or refused together. The count must
// be at least 1, because packets[0] is read; on an early return type is left as the caller set it.
void CMmVlxSendController::QueueData(unsigned long time, CVlxRtpPacket* packets, int count, VlxFilterType& type) {
  if (packets == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pcPacket)");
    return;
  }
  if (!m_bStarted) {
    VLX_ASSERT_TRACE(kModule, "(m_bStarted)");
    return;
  }
  unsigned long setSize = 0;
  for (int i = 0; i < count; ++i) setSize += static_cast<unsigned long>(packets[i].get_packet_size()) + kOverhead;
  unsigned char priority = 15;
  {
    CVlxMutexGuardT<CVlxMutex> adaptor(m_AdaptorLock);
    // The adaptor sees the first packet's bytes, but the size of the whole set including
    // per-packet overhead.
    type = m_SendAdaptor.adaptFrame(packets[0].get_buffer(), packets[0].get_packet_size(), setSize, time, priority);
  }
  IVlxSendingControlSink* sink = nullptr;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
    sink = m_pSink;
  }
  // The length passed is the set's total, not the size of the buffer that goes with it.
  if (sink != nullptr)
    sink->OnPacketFiltered(time, type, priority, packets[0].get_buffer(), static_cast<int>(setSize));
  if (type != VLX_PACKET_SEND)
    VLX_INFO_TRACE("[Send Control] CMmVlxSendController::QueueData, time_stamp = "
                   << time << ", iPacketNum = " << count << ", type = " << static_cast<int>(type)
                   << ", nPriority = " << static_cast<int>(priority) << ", lPacketLen= " << setSize);
  // A verdict other than send or drop is reported and logged, but changes no state here.
  if (type == VLX_PACKET_SEND) {
    AddDataToDataBuffer(time, packets, count, priority);
  } else if (type == VLX_PACKET_DROP) {
    CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
    m_dwLastDropTime = static_cast<uint32_t>(time);
    m_bBandwidthEnough = false;
  }
}

// Returns 0 also when a full queue turns the set away; the error codes mean an oversized packet or
// no free block. Packets queued before such an error stay queued.
int CMmVlxSendController::AddDataToDataBuffer(unsigned long time, CVlxRtpPacket* packets, int count,
                                              unsigned char priority) {
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  const auto t = static_cast<uint32_t>(time);
  // Checked once per set, so a set admitted just below the limit may carry the queue past it.
  if (m_DataBuff.GetItemCount() >= m_DataBuff.GetLimit()) {
    int q = 0;
    m_DataBuff.GetDropPriority(q);
    // A larger number is shed first: with q at 3 a new set of priority 7 is refused, while with q
    // at 7 a set of priority 3 makes queued packets go. On a tie the new set wins.
    if (q < priority) {
      VLX_INFO_TRACE("[Send Control] CMmVlxSendController::AddDataToDataBuffer, drop current coded packets, "
                     "bDropCurrentPackets = "
                     << 1 << ", nPriority = " << static_cast<int>(priority) << ", iPriority = " << q);
      m_dwLastDropTime = t;
      m_bBandwidthEnough = false;
      return 0;
    }
    m_DataBuff.DropSomePackets();
    m_dwLastDropTime = t;
    m_bBandwidthEnough = false;
  } else if (t - m_dwLastDropTime > 1000) {
    // Needs room in the queue and over 1000 since the last drop, in the caller's time stamps:
    // after a drop at 5000, a set at 6000 changes nothing and one at 6001 sets it.
    m_bBandwidthEnough = true;
  }
  m_PaddingDataBuff.DropAllPackets();
  for (int i = 0; i < count; ++i) {
    const CVlxRtpPacket& packet = packets[i];
    const auto len = static_cast<unsigned long>(packet.get_packet_size());
    if (len > EMM_MEMSIZE) {
      VLX_ASSERT_TRACE(kModule, "(dwLen<=EMM_MEMSIZE)");
      return VLX_E_FAIL;
    }
    unsigned char* block = m_DataBuff.AllocBlock();
    if (block == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(_p)");
      return VLX_E_CREATE;
    }
    // Counts what enters the queue, not what leaves; DeliveryData derives the pacing rate from it.
    m_dwWindowBits += static_cast<uint32_t>(8 * len);
    std::memcpy(block, packet.get_buffer(), len);
    CMmVlxDataBuff::DataItem item;
    // The check against EMM_MEMSIZE above keeps the length well within 16 bits.
    item.wLength = static_cast<uint16_t>(len);
    item.wPriority = priority;
    item.dwTimeStamp = t;
    item.pBlock = block;
    m_DataBuff.PushItem(item);
    if (!m_bPadding) continue;
    unsigned char* copy = m_PaddingDataBuff.AllocBlock();
    if (copy == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(_pPaddingItem)");
      return VLX_E_CREATE;
    }
    // A separate block, because the header edits below must not reach the media packet.
    std::memcpy(copy, packet.get_buffer(), len);
    unsigned char* element = nullptr;
    int elementLen = 0;
    if (CVlxRtpPacket::get_onebyte_extension_element(copy, static_cast<int>(len), 5, element, elementLen) &&
        element != nullptr && elementLen > 0)
      CRtpOneByteHeaderExtend_Priority_Ext::SetDiscardableFlag(element, true);
    element = nullptr;
    elementLen = 0;
    if (CVlxRtpPacket::get_onebyte_extension_element(copy, static_cast<int>(len), 1, element, elementLen) &&
        element != nullptr && elementLen >= CRtpOneByteHeaderExtend_Priority::kSize) {
      // All four slots get 15, so the copy no longer carries the original's priority in its
      // header.
      for (int slot = 0; slot < 4; ++slot) CRtpOneByteHeaderExtend_Priority::SetPriority(element, slot, 15);
    }
    // The copy keeps the length, priority and time stamp of the media item; only the block
    // differs.
    item.pBlock = copy;
    m_PaddingDataBuff.PushItem(item);
  }
  return 0;
}

void CMmVlxSendController::DeliveryData() {
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  if (m_pSink == nullptr) return;
  const uint32_t now = NowMs();
  if (m_bPadding) {
    // Restarting the window on each tick suspends rate measuring while padding is on.
    m_dwWindowStart = now;
    m_dwPacingRate = std::max(m_dwBandWidth, m_dwPaddingRate);
  } else if (m_dwWindowStart == 0) {
    m_dwWindowStart = now;
    m_dwPacingRate = m_dwBandWidth;
  } else if (now - m_dwWindowStart > 1000) {
    // The inflow of the window plus 10 %, scaled to one second.
    const auto measured = static_cast<uint32_t>(static_cast<float>(m_dwWindowBits) * 1.1f * 1000.0f /
                                                static_cast<float>(now - m_dwWindowStart));
    const auto cap = static_cast<uint32_t>(0.95 * m_dwBandWidth);
    // Keeps the pace between 80 % and 95 % of the bandwidth. At 1000000, a measured 700000 becomes
    // 800000, 850000 stays, and 990000 becomes 950000.
    m_dwPacingRate = measured > cap ? cap : std::max(measured, static_cast<uint32_t>(0.8 * m_dwBandWidth));
    m_dwWindowBits = 0;
    m_dwWindowStart = now;
  }
  uint32_t slice = 10;
  if (m_dwLastDeliveryTime != 0) {
    if (now - m_dwLastDeliveryTime >= m_dwWait && m_dwLastTickTime != 0) {
      // Idle time earns no credit beyond the last tick, and a late tick at most 40 ms. With the
      // last delivery at 1000, a wait of 15, the last tick at 1010 and now 1020, the slice is
      // min(5, 10, 40) = 5.
      slice = std::min({now - m_dwLastDeliveryTime - m_dwWait, now - m_dwLastTickTime, 40u});
      if (slice == 0) {
        m_dwLastTickTime = now;
        return;
      }
    } else {
      // Still paying back an overdraft.
      m_dwLastTickTime = now;
      return;
    }
  }
  unsigned long overdraft1 = 0, overdraft2 = 0;
  // Shifting by 13 divides by 8192, slightly under the exact 8000 for octets per millisecond:
  // 1000000 bit/s gives 122, so 1220 octets in 10 ms. Below 8192 bit/s the budget is 0.
  const unsigned long sent = m_DataBuff.DeliveryPackets(overdraft1, slice * (m_dwPacingRate >> 13), now);
  // The failure value is a marker, not a count, and must not enter the sums below.
  const unsigned long sentBytes = sent == CMmVlxDataBuff::kDeliveryFailed ? 0 : sent;
  // Signed, because media may exceed the padding share. A padding rate of 1500000 allows 1830
  // octets in 10 ms; after 1220 of media, 610 are left for copies.
  const long long room = static_cast<long long>(slice) * (m_dwPaddingRate >> 13) - static_cast<long long>(sentBytes);
  unsigned long padSent = 0;
  if (m_bPadding && room > 0)
    padSent = m_PaddingDataBuff.DeliveryPackets(overdraft2, static_cast<unsigned long>(room), now);
  if (sentBytes != 0 || padSent != 0) m_dwLastDeliveryTime = now;
  const unsigned long overdraft = overdraft1 + overdraft2;
  // Turns the overdraft into the time it takes at the pacing rate: 1500 octets at 1000000 bit/s
  // wait 12 ms. The result is held to 1..80 ms, and a zero rate is kept out of the division.
  if (overdraft == 0)
    m_dwWait = 0;
  else if (m_dwPacingRate == 0)
    m_dwWait = 1;
  else
    m_dwWait = static_cast<uint32_t>(std::clamp<unsigned long>(overdraft * 8000 / m_dwPacingRate, 1, 80));
  m_dwLastTickTime = now;
}
