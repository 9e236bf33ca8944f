/*
 * Runs both ends of a probe as two state machines, one for sending and one for receiving, in a
 * single object. OnReceivePacket handles requests, data, end notices and round-trip replies on the
 * caller's thread, and queues request acknowledgements and results for MainThread, because
 * handling those can send whole trains or call the sink. A sending run goes from request to
 * acknowledgement to trains to end notice to result, once for the capability and then again for
 * each rate tried. m_Mutex guards both sides and the shared packet buffer; it is released during
 * the pauses inside and between trains so that replies can still be handled.
 */
#include "video/SvcClientEngine/vlx_network_prober.h"

#include <sys/random.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/base/process_clock.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr int kRtpHeader = 12;
constexpr int kPayloadType = 35;
// Counts the first send as well: with 21, a request goes out once and is repeated at most 20
// times.
constexpr int kMaxRetransmits = 21;
constexpr int kDefaultCheckPoints[4] = {400, 700, 1800, 2500};

// Microseconds on the process clock. Arrival times come in as milliseconds on the same clock,
// which is why they are multiplied by 1000 before being compared with this.
double NowUs() {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::microseconds>(platform::ProcessClock().Now()).count());
}

}  // namespace

// The block.

int32_t ProbeBlock::Int(int o) const {
  // Built octet by octet, so neither the host's byte order nor the alignment of the offset
  // matters. The offset is not checked: it must leave four octets inside the 44.
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[o + i];
  return static_cast<int32_t>(v);
}
void ProbeBlock::SetInt(int o, int32_t value) {
  // The unsigned copy makes the shifts well defined for negative values; -1 is written as four
  // 0xFF octets and Int reads it back as -1.
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[o + i] = static_cast<unsigned char>(v >> (8 * i));
}
uint16_t ProbeBlock::Short(int o) const { return static_cast<uint16_t>(bytes[o] | (bytes[o + 1] << 8)); }
void ProbeBlock::SetShort(int o, uint16_t v) {
  bytes[o] = static_cast<unsigned char>(v);
  bytes[o + 1] = static_cast<unsigned char>(v >> 8);
}
double ProbeBlock::Double(int o) const {
  // The eight octets are put together as an integer and its bits copied into the double, so both
  // ends must use the same floating-point format but not the same byte order.
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[o + i];
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}
void ProbeBlock::SetDouble(int o, double d) {
  uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  for (int i = 0; i < 8; ++i) bytes[o + i] = static_cast<unsigned char>(v >> (8 * i));
}
// The authentication takes octets 36 to 43, the last eight of the block, so a double written at 28
// ends just before it.
void ProbeBlock::SetAuth(const unsigned char* auth) { std::memcpy(bytes + 36, auth, 8); }

// Creation.

int32_t CreateNetworkProber(IVlxNetworkProber** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  auto* p = new (std::nothrow) CNetworkProber();
  if (p == nullptr) return VLX_E_FAIL;
  // This reference belongs to the caller, who gives it back with Release. It is taken before Init
  // starts a thread that uses the object.
  p->AddRef();
  p->Init();
  *out = p;
  return VLX_S_OK;
}

extern "C" int32_t VlxCreateNetworkProber(IVlxNetworkProber** out) { return CreateNetworkProber(out); }

CNetworkProber::CNetworkProber() = default;

CNetworkProber::~CNetworkProber() {
  {
    // m_bStop is set under the mutex WaitUntilUs holds while it tests the flag, so the broadcast
    // cannot fall between that test and the start of the wait and be missed.
    std::lock_guard<std::mutex> lock(m_WaitMutex);
    m_bStop = true;
  }
  m_Wake.Broadcast();
  // The thread uses the train list and the mutexes, so it must have ended before anything is
  // freed. A thread that could not be started is not joinable and is skipped.
  if (m_Thread.joinable()) m_Thread.join();
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  delete m_pTrainList;
  m_pTrainList = nullptr;
}

int32_t CNetworkProber::QueryInterface(const _YWUUID& iid, void** out) {
  if (iid == VLXIID_IVlxNetworkProber) return GetInterface(static_cast<IVlxNetworkProber*>(this), out);
  return CYwUnknown::QueryInterface(iid, out);
}

void CNetworkProber::Init() {
  // Guessable values would let anyone on the path speak for a peer.
  if (getrandom(m_Auth, sizeof m_Auth, 0) != static_cast<ssize_t>(sizeof m_Auth)) {
    VLX_ERROR_TRACE("CNetworkProber::Init, getrandom failed");
  }
  // The cast is harmless because the setter only reads the array and copies it into m_CheckPoints.
  SetAvailableBandwidthCheckPoint(const_cast<int*>(kDefaultCheckPoints), 4);
  m_bThreadExited = false;
  try {
    m_Thread = std::thread([this] { MainThread(); });
  } catch (const std::system_error& e) {
    // std::thread reports failure by throwing; catching it here keeps the exception inside Init
    // and leaves m_Thread not joinable.
    VLX_ERROR_TRACE("StartNetworkProbingThread, pthread_create failed! err=" << e.code().value());
    m_bThreadExited = true;
  }
}

void CNetworkProber::GetCurProcTime(double& us) const { us = NowUs(); }

// Returns 1 when the octets match and 0 when they differ, the reverse of memcmp's own convention.
int CNetworkProber::CheckAuthentication(const unsigned char* a, const unsigned char* b, int len) {
  return std::memcmp(a, b, static_cast<size_t>(len)) == 0 ? 1 : 0;
}

int CNetworkProber::SetNetworkProberSink(IVlxNetworkProberSink* sink) {
  // Null is refused, so a sink can be replaced but not removed. The prober does not own it, and it
  // must stay valid for as long as a result can be reported; the transport below follows the same
  // rule.
  if (sink == nullptr) return -1;
  m_pSink = sink;
  return 0;
}

int CNetworkProber::SetNetworkProbeTransport(IVlxNetworkProberTransport* transport) {
  if (transport == nullptr) return -1;
  m_pTransport = transport;
  return 0;
}

int CNetworkProber::SetAvailableBandwidthCheckPoint(int* rates, int count) {
  if (rates == nullptr || count <= 0) return -1;
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  m_CheckPoints.assign(rates, rates + count);
  // The limits start at opposite extremes so that the first rate replaces both. The defaults give
  // 400 and 2500. The rates need no particular order, since OnRecvProbeResult scans all of them
  // for each step.
  m_nMinCheckPoint = 102400;
  m_nMaxCheckPoint = 0;
  for (int r : m_CheckPoints) {
    m_nMinCheckPoint = std::min(m_nMinCheckPoint, r);
    m_nMaxCheckPoint = std::max(m_nMaxCheckPoint, r);
  }
  return 0;
}

// Waiting and the thread.

bool CNetworkProber::WaitUntilUs(double dueUs) {
  // Rounding up keeps the wait from ending a fraction of a microsecond early. The result is false
  // only when the prober is stopping, and callers then give up what they were doing.
  const platform::Duration due = std::chrono::microseconds(static_cast<int64_t>(std::ceil(dueUs)));
  std::unique_lock<std::mutex> lock(m_WaitMutex);
  while (!m_bStop && platform::ProcessClock().Now() < due) m_Wake.WaitUntil(lock, due);
  return !m_bStop;
}

void CNetworkProber::MainThread() {
  double next = NowUs();
  while (!m_bStop) {
    CheckProbeStat();
    DrainQueue();
    // The next pass is set from the previous due time, not from the end of the work, so short
    // passes do not make the 10 ms period drift.
    next += 10000;
    const double now = NowUs();
    // Sending trains can take far longer than 10 ms. The missed passes are dropped here instead of
    // being run one after another to catch up.
    if (next < now) next = now;
    if (!WaitUntilUs(next)) break;
  }
  m_bThreadExited = true;
}

void CNetworkProber::DrainQueue() {
  for (;;) {
    Queued q;
    {
      std::lock_guard<std::recursive_mutex> lock(m_Mutex);
      // Both counters only go up, and the slot is the counter modulo 10. With 3 read and 15
      // written, twelve are waiting, so reading goes on at 5 and entries 3 and 4 are lost.
      if (m_nRead >= m_nWrite) return;
      // More than ten waiting: the oldest were overwritten.
      if (m_nWrite - m_nRead > 10) m_nRead = m_nWrite - 10;
      q = m_Queue[m_nRead % 10];
      ++m_nRead;
    }
    // The entry was copied so that this runs without the lock: an acknowledgement sends its trains
    // from here, and holding m_Mutex all that time would block OnReceivePacket.
    Dispatch(q.block, q.receiveMs);
  }
}

void CNetworkProber::Dispatch(const ProbeBlock& b, double receiveMs) {
  switch (b.MsgType()) {
    case ProbeBlock::PROBE_REQUEST:
      OnRecvProbeRequest(b);
      break;
    case ProbeBlock::PROBE_REQUEST_ACK:
      OnRecvProbeRequestAck(b);
      break;
    case ProbeBlock::PROBE_END:
      OnRecvProbeEnd(b);
      break;
    case ProbeBlock::PROBE_RESULT:
      OnRecvProbeResult(b);
      break;
    case ProbeBlock::PROBE_DATA:
      OnRecvProbeData(b, receiveMs);
      break;
    case ProbeBlock::PROBE_RTT_ACK:
      OnRecvRttAck(b, receiveMs);
      break;
    default:
      break;
  }
}

void CNetworkProber::CheckProbeStat() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  const double now = NowUs();
  // Times are in microseconds, so a request or end notice is repeated after one second without an
  // answer. Each repeat sets the time again, and the send methods themselves stop the run once the
  // limit is reached.
  if (m_nSenderState == WAITING_PROBE_RESULT && now - m_dEndTime > 1e6) {
    VLX_INFO_TRACE("CNetworkProber::CheckProbeStat, previous probe end notice timeout, retransmit it, currtime = "
                   << now);
    SendProbeEndNotice();
  } else if (m_nSenderState == WAITING_PROBE_REQUEST_ACK && now - m_dRequestTime > 1e6) {
    VLX_INFO_TRACE("CNetworkProber::CheckProbeStat, previous probe request timeout, retransmit it, currtime = " << now);
    SendProbeRequest();
  }
  if ((m_nReceiverState == WAITING_PROBE_TRAIN || m_nReceiverState == RECEIVING_PROBE_TRAIN) &&
      now - m_dLastActivity > 30e6) {
    VLX_INFO_TRACE("CNetworkProber::CheckProbeStat, did not receive data for 30S, change receiver state to "
                   "WAITING_NEW_PROBE");
    // Gives the receiver back to other senders when the current one has gone quiet; until then its
    // requests are tied to that sender.
    ResetReceiver();
  } else if (m_nReceiverState == PROBE_RESULT_SENT && now - m_dResultTime > 30e6) {
    // The finished result is kept for 30 seconds so that a repeated end notice can be answered
    // with the same numbers.
    VLX_INFO_TRACE("CNetworkProber::CheckProbeStat, change receiver state to WAITING_NEW_PROBE");
    ResetReceiver();
  }
}

// Sending.

ProbeBlock CNetworkProber::Block(int32_t type, bool reply) const {
  ProbeBlock b;
  if (reply) {
    b.SetInt(0, -1);
    b.SetInt(4, -1);
  }
  // Type at octet 8 and own authentication at 36 are common to every message. The octets between
  // them are laid out per type, so an offset means different things in different messages.
  b.SetInt(8, type);
  b.SetAuth(m_Auth);
  return b;
}

void CNetworkProber::SendData(const ProbeBlock& block, int payloadLength) {
  // Callers hold m_Mutex, since the buffer and the sequence number serve both roles. Clearing the
  // buffer also makes the padding after the block zero.
  std::memset(m_Packet, 0, sizeof m_Packet);
  // RTP version 2 with no padding, extension or CSRCs; the next octet has the marker bit set above
  // the payload type. The sequence number is big-endian as RTP requires, unlike the block that
  // follows.
  m_Packet[0] = 0x80;
  m_Packet[1] = 0x80 | kPayloadType;
  const uint16_t seq = static_cast<uint16_t>(m_wSeq + 1);
  m_wSeq = static_cast<uint16_t>(m_wSeq + 2);
  m_Packet[2] = static_cast<unsigned char>(seq >> 8);
  m_Packet[3] = static_cast<unsigned char>(seq);
  // The length must be 44 to 2036: less cannot hold the block, and 2036 plus the 12-octet header
  // exactly fills the 2048-octet buffer.
  if (payloadLength > kMaxPayload || payloadLength < ProbeBlock::kSize) {
    VLX_ERROR_TRACE("CNetworkProber::SetPacketPayload, data is too big!" << ", datalen = " << payloadLength);
    // Nothing is sent rather than an empty packet.
    m_nPacketLen = 0;
    return;
  }
  std::memcpy(m_Packet + kRtpHeader, block.bytes, ProbeBlock::kSize);
  m_nPacketLen = kRtpHeader + payloadLength;
  IVlxNetworkProberTransport* t = m_pTransport;
  if (t != nullptr) t->SendProbePacket(0, m_Packet, m_nPacketLen);
}

void CNetworkProber::Request(unsigned int flags) {
  // The block is kept in m_Control because CheckProbeStat sends the same one again on a time-out.
  // SendProbeTrains later replaces it with the end notice.
  m_Control = Block(ProbeBlock::PROBE_REQUEST, false);
  // Two trains, matching the number OnRecvProbeRequestAck passes to SendProbeTrains. The receiver
  // sizes its list from this value and drops data for a higher train index.
  m_Control.SetInt(12, 2);
  m_Control.SetInt(16, m_nPacketsPerTrain);
  m_Control.SetInt(20, m_nPacketSize);
  // The receiver copies these flags into its acknowledgement, and it is that copy which decides
  // which trains are sent.
  m_Control.SetInt(32, static_cast<int32_t>(flags));
  m_nRequests = 0;
  m_dRequestTime = NowUs();
}

void CNetworkProber::ProbeBandwidthCapability() {
  // Taking the bit out leaves only the work for later stages, so OnRecvProbeResult can tell from a
  // nonzero value that more remains.
  m_nProbeFlags &= ~PROBE_BANDWIDTH_CAPABILITY;
  Request(PROBE_BANDWIDTH_CAPABILITY);
  VLX_INFO_TRACE("CNetworkProber::ProbeBandwidthCapability, start Probe BandwidthCapability");
  SendProbeRequest();
}

void CNetworkProber::ProbeOtherMetrics() {
  Request(m_nProbeFlags);
  VLX_INFO_TRACE("CNetworkProber::ProbeOtherMetrics, Probe other metrics, sendrate = " << m_nSendRate << "kbps");
  SendProbeRequest();
}

int CNetworkProber::SendProbeRequest() {
  // Reached when the last allowed send has also gone a second without an answer. The run then ends
  // without a call to the sink.
  if (m_nRequests >= kMaxRetransmits) {
    ResetProberForSender();
    VLX_INFO_TRACE("CNetworkProber::SendProbeRequest, achieve max retransmit times, stop probe");
    return -1;
  }
  m_dRequestTime = NowUs();
  ++m_nRequests;
  m_nSenderState = WAITING_PROBE_REQUEST_ACK;
  VLX_INFO_TRACE("CNetworkProber::SendProbeRequest, Send " << m_nRequests << "# probe request");
  SendBlock(m_Control);
  return 0;
}

int CNetworkProber::SendProbeEndNotice() {
  if (m_nEnds >= kMaxRetransmits) {
    ResetProberForSender();
    VLX_INFO_TRACE("CNetworkProber::SendProbeEndNotice, achieve max retransmit times, stop probe");
    return -1;
  }
  m_dEndTime = NowUs();
  ++m_nEnds;
  VLX_INFO_TRACE("CNetworkProber::SendProbeEndNotice, Send " << m_nEnds << "# probe end notice");
  SendBlock(m_Control);
  return 0;
}

void CNetworkProber::ResetProberForSender() {
  m_nSenderState = SENDER_IDLE;
  m_dRequestTime = m_dEndTime = m_dLastActivity = -1;
  m_nRequests = m_nEnds = 0;
  std::memset(m_RemoteAuth, 0, sizeof m_RemoteAuth);
}

int CNetworkProber::StartNetworkProbe(unsigned int flags, int trains, int packetsPerTrain, int packetSize) {
  // Blocks the caller while an earlier run is busy: five pauses of 100 ms, then -1 after about
  // half a second. The lock is not held here, so the earlier run can finish.
  for (int tries = 0; m_nSenderState != SENDER_IDLE; ++tries) {
    if (tries == 5) {
      VLX_INFO_TRACE("CNetworkProber::StartNetworkProbe, prober is still in probing now, exit after retrying 5 "
                     "times in 5 seconds!");
      return -1;
    }
    // Another waiter's clock: its own condition, so the thread's wake-ups do not matter.
    CCmClockCondition pause;
    std::mutex m;
    std::unique_lock<std::mutex> lock(m);
    const platform::Duration due = platform::ProcessClock().Now() + std::chrono::milliseconds(100);
    while (platform::ProcessClock().Now() < due) pause.WaitUntil(lock, due);
  }
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // -1 stands for not measured, and it is what the sink receives for any value no stage has filled
  // in.
  m_nBandwidth = m_nLow = m_nHigh = m_nLoss = m_nRtt = -1;
  // The capability is probed first whether or not the caller asked for it, because the first train
  // rate is chosen from it. Flags 15 leave 14 for the later stages.
  m_nProbeFlags = flags & ~PROBE_BANDWIDTH_CAPABILITY;
  m_nTrains = trains;
  m_nPacketsPerTrain = packetsPerTrain;
  m_nPacketSize = packetSize;
  m_dRttSum = 0;
  m_nRttCount = 0;
  m_nSendRate = 0;
  ProbeBandwidthCapability();
  return 0;
}

double CNetworkProber::SendDataPacket(unsigned int flags, int rate, int train, int seq, int size) {
  ProbeBlock b = Block(ProbeBlock::PROBE_DATA, false);
  b.SetShort(12, static_cast<uint16_t>(train));
  b.SetShort(14, static_cast<uint16_t>(seq));
  b.SetInt(16, size);
  // In data packets the flags sit at 20, not at 32 as in control blocks, because the send time
  // takes octets 28 to 35.
  b.SetInt(20, static_cast<int32_t>(flags));
  b.SetInt(24, rate);
  // Taken as late as possible before sending. It is the base for the round-trip time, for the
  // measured send rate and for the pacing in SendOneTrain.
  const double sendTime = NowUs();
  b.SetDouble(28, sendTime);
  SendData(b, size);
  return sendTime;
}

void CNetworkProber::SendOneTrain(unsigned int flags, int rate, int train, int count, int size) {
  // Microseconds between packets for a rate in kbps, counting 8 octets more than the size for each
  // packet. Size 1000 at 400 kbps gives (8000000 + 64000) / 400 = 20160. Rate 0 means back to
  // back.
  const double interval = rate > 0 ? static_cast<double>((static_cast<int64_t>(size) * 8000 + 64000) / rate) : 0;
  for (int i = 0; i < count; ++i) {
    double due = 0;
    {
      std::lock_guard<std::recursive_mutex> lock(m_Mutex);
      const double sendTime = SendDataPacket(flags, rate, train, i, size);
      VLX_INFO_TRACE("CNetworkProber::SendOneTrain, send a probe data packet, train_sequence = "
                     << train << ", packet_sequence = " << i);
      due = sendTime + interval;
    }
    // The pause is measured from the packet's real send time, so a late packet delays the rest
    // instead of being followed by a burst. It is outside the lock to let replies in.
    if (interval > 0 && !WaitUntilUs(due)) return;
  }
}

void CNetworkProber::SendOneTrainForProbingLoss(unsigned int flags, int, int train, int count, int size) {
  // The division drops a remainder: a count of 16 gives three groups with sequences 0 to 14.
  for (int g = 0; g < count / 5; ++g) {
    {
      std::lock_guard<std::recursive_mutex> lock(m_Mutex);
      for (int k = 0; k < 5; ++k) {
        SendDataPacket(flags, 0, train, g * 5 + k, size);
      }
      VLX_INFO_TRACE("CNetworkProber::SendOneTrain, send a probe data packet, train_sequence = "
                     << train << ", packet_sequence = " << g * 5 + 4);
    }
    if (g + 1 < count / 5 && !WaitUntilUs(NowUs() + 10000)) return;
  }
}

void CNetworkProber::SendProbeTrains(unsigned int flags, int rate, int trains, int count, int size) {
  int packets = 0, packetSize = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    packets = m_nPacketsPerTrain;
    packetSize = m_nPacketSize;
  }
  // The index moves on inside the loop and is shared by both kinds of train, since each one needs
  // its own slot in the receiver's list. With flags 3 and two trains, train 0 probes the
  // capability and train 1 the available bandwidth.
  for (int i = 0; i < trains;) {
    if (flags & PROBE_BANDWIDTH_CAPABILITY) {
      // Only the capability bit is passed on, so the receiver sends no round-trip replies during
      // these back-to-back trains.
      SendOneTrain(PROBE_BANDWIDTH_CAPABILITY, 0, i, count, size);
      // The 50 ms gap separates the trains and also puts the end notice behind the last one,
      // giving its packets time to arrive.
      if (!WaitUntilUs(NowUs() + 50000)) return;
      ++i;
    }
    if (i < trains && (flags & PROBE_AVAILABLE_BANDWIDTH)) {
      SendOneTrain(flags, rate, i, packets, packetSize);
      if (!WaitUntilUs(NowUs() + 50000)) return;
      ++i;
    }
    // With neither kind requested the index would stay at 0, so this is what ends the loop.
    if (!(flags & (PROBE_BANDWIDTH_CAPABILITY | PROBE_AVAILABLE_BANDWIDTH))) break;
  }
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  VLX_INFO_TRACE("CNetworkProber::SendProbeTrains, Finish send probe probe trains");
  // The end notice has its own count of sends, started afresh for each stage.
  m_nEnds = 0;
  m_nSenderState = WAITING_PROBE_RESULT;
  m_Control = Block(ProbeBlock::PROBE_END, false);
  m_Control.SetInt(12, 1);
  m_Control.SetInt(16, static_cast<int32_t>(flags));
  m_Control.SetInt(32, static_cast<int32_t>(flags));
  SendProbeEndNotice();
  m_dEndTime = NowUs();
}

void CNetworkProber::OnRecvProbeRequestAck(const ProbeBlock& b) {
  unsigned int flags = 0;
  int rate = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_nSenderState != WAITING_PROBE_REQUEST_ACK) {
      VLX_INFO_TRACE("CNetworkProber::OnRecvProbeRequestAck, receive ack of probe request, but current receiver "
                     "state is not WAITING_PROBE_REQUEST_ACK, ignore it");
      return;
    }
    if (b.Int(12) != 1) {
      VLX_INFO_TRACE("CNetworkProber::OnRecvProbeRequestAck, receive ack of probe request, but but remote refuse "
                     "our request, stop probe");
      m_nSenderState = SENDER_IDLE;
      m_dRequestTime = 0;
      m_nRequests = 0;
      return;
    }
    // State and remote authentication are set before the first data packet, because round-trip
    // replies are checked against both on another thread. A second acknowledgement now fails the
    // state test above.
    m_nSenderState = SENDING_PROBE_TRAIN;
    std::memcpy(m_RemoteAuth, b.Auth(), 8);
    VLX_INFO_TRACE("CNetworkProber::OnRecvProbeRequestAck, receive a probe request ack, start send probe train");
    flags = static_cast<unsigned int>(b.Int(24));
    rate = m_nSendRate;
  }
  // Called after the lock is released, as it sleeps between packets. The count and size apply to
  // capability trains; the others use the values given to StartNetworkProbe.
  SendProbeTrains(flags, rate, 2, 16, 1000);
}

void CNetworkProber::OnRecvRttAck(const ProbeBlock& b, double receiveMs) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if ((m_nSenderState != SENDING_PROBE_TRAIN && m_nSenderState != WAITING_PROBE_RESULT) ||
      !CheckAuthentication(b.Auth(), m_RemoteAuth, 8))
    return;
  // Arrival minus the original send time minus the time the peer held the packet. Sent at 1000000,
  // held 2000, back at 1050 ms: 48000 microseconds. The hold time is a difference on the peer's
  // clock, so the two clocks need not agree.
  const double sample = 1000 * receiveMs - b.Double(12) - b.Double(28);
  m_dRttSum += sample;
  ++m_nRttCount;
  VLX_INFO_TRACE("CNetworkProber::OnRecvProbeData, receive a rtt ack packet, rtt = " << sample / 1000 << " ms");
}

void CNetworkProber::OnRecvProbeResult(const ProbeBlock& b) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (m_nSenderState != WAITING_PROBE_RESULT || !CheckAuthentication(b.Auth(), m_RemoteAuth, 8)) return;
  // The flags say which fields this stage measured. The others keep their values, so the
  // capability from the first stage survives the later ones.
  const int flags = b.Int(32);
  if (flags & PROBE_BANDWIDTH_CAPABILITY) m_nBandwidth = b.Int(12);
  if (flags & PROBE_AVAILABLE_BANDWIDTH) {
    m_nLow = b.Int(16);
    m_nHigh = b.Int(20);
  }
  if (flags & PROBE_LOSS_RATE) m_nLoss = b.Int(24);
  m_nRtt = m_nRttCount > 0 ? static_cast<int>(m_dRttSum / m_nRttCount / 1000) : -1;
  VLX_INFO_TRACE("CNetworkProber::OnRecvProbeResult, Bandwidth = "
                 << m_nBandwidth << "Kbps, Low border of AB = " << m_nLow << "Kbps, Up border of AB = " << m_nHigh
                 << "Kpbs, Loss Rate = " << m_nLoss << "%, RTT = " << m_nRtt
                 << "ms, total RttAck packets = " << m_nRttCount);
  // A result for the capability alone leads to another stage if other metrics were asked for.
  bool goOn = flags == 1 && m_nProbeFlags != 0;
  if (m_nProbeFlags & PROBE_AVAILABLE_BANDWIDTH) {
    // No low border was found at this rate, so a lower check point is tried as long as one is
    // left.
    if (m_nSendRate > m_nMinCheckPoint && m_nLow <= 0) goOn = true;
    if (m_nSendRate <= 0) goOn = true;
  }
  // A path slower than the lowest check point cannot pass at any of them, so the borders become 0
  // and the search stops. An unknown capability of -1 does not count as slow.
  if (m_nBandwidth > 0 && m_nBandwidth < m_nMinCheckPoint) {
    m_nLow = m_nHigh = 0;
    goOn = false;
  }
  if (goOn) {
    if (m_nProbeFlags & PROBE_AVAILABLE_BANDWIDTH) {
      int from = m_nSendRate;
      // Adding 1 lets a check point equal to the capability be chosen, since the search below
      // takes only rates under this value. A capability of 1900 starts at 1800, then come 700 and
      // 400.
      if (from <= 0) from = m_nBandwidth > 0 ? m_nBandwidth + 1 : 102400;
      int next = 0;
      for (int r : m_CheckPoints)
        if (r < from) next = std::max(next, r);
      m_nSendRate = next;
    } else {
      m_nSendRate = m_nMinCheckPoint;
    }
    ProbeOtherMetrics();
    return;
  }
  VLX_INFO_TRACE("CNetworkProber::OnRecvProbeResult, finish probe!!!!!!!!");
  IVlxNetworkProberSink* sink = m_pSink;
  // Called on the prober thread with m_Mutex held and before the state becomes idle, so
  // StartNetworkProbe called from inside the sink finds the prober busy and returns -1.
  if (sink != nullptr) sink->OnNetworkProbeResult(m_nBandwidth, m_nLow, m_nRtt, m_nLoss);
  m_nSenderState = SENDER_IDLE;
  m_dRttSum = 0;
  m_nRttCount = 0;
  m_dRequestTime = 0;
  m_nRequests = 0;
}

// Receiving.

void CNetworkProber::ResetReceiver() {
  m_dLastActivity = m_dResultTime = -1;
  m_nReceiverState = WAITING_NEW_PROBE;
  m_nOtherBytes = m_nOtherPackets = 0;
  // Callers hold m_Mutex; the data and end handlers use this list under the same lock.
  delete m_pTrainList;
  m_pTrainList = nullptr;
  std::memset(m_Result, 0, sizeof m_Result);
  std::memset(m_SenderAuth, 0, sizeof m_SenderAuth);
}

void CNetworkProber::OnRecvProbeRequest(const ProbeBlock& b) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // The first accepted request ties the receiver to its sender through m_SenderAuth; later
  // messages of the probe are matched against it.
  const bool bound = CheckAuthentication(b.Auth(), m_SenderAuth, 8) == 1;
  bool accept = false, fresh = false;
  switch (m_nReceiverState) {
    case WAITING_NEW_PROBE:
      accept = fresh = true;
      break;
    case PROBE_RESULT_SENT:
      // The same sender may go straight on to its next stage, which is how the rate steps follow
      // one another. Other senders are refused until the 30-second time-out.
      accept = fresh = bound;
      if (!bound) VLX_INFO_TRACE("CNetworkProber::OnRecvProbeRequest, receive a probe request, ignore it");
      break;
    case WAITING_PROBE_TRAIN:
      // The sender repeats its request when the acknowledgement was lost. It is acknowledged
      // again, but fresh stays false so the list already built is kept.
      accept = bound;
      if (bound)
        VLX_INFO_TRACE("CNetworkProber::OnRecvProbeRequest, receive a duplicate probe request,accept it and send "
                       "probe request ack");
      break;
    default:
      break;
  }
  const int trains = b.Int(12), perTrain = b.Int(16);
  // The train list is sized from the request: refuse sizes it cannot mean.
  if (fresh && (trains < 1 || trains > 8 || perTrain < 1 || perTrain > 1024)) accept = fresh = false;
  if (fresh) {
    VLX_INFO_TRACE("CNetworkProber::OnRecvProbeRequest, receive a probe request, accept it and send probe request "
                   "ack");
    delete m_pTrainList;
    m_pTrainList = new TrainList();
    m_pTrainList->trains = trains;
    m_pTrainList->flags = b.Int(32);
    m_pTrainList->packetsPerTrain = perTrain;
    m_pTrainList->reserved = b.Int(28);
    m_pTrainList->list.resize(static_cast<size_t>(trains));
    for (int i = 0; i < trains; ++i) {
      Train& t = m_pTrainList->list[static_cast<size_t>(i)];
      t.index = i;
      t.packets = perTrain;
      // All records exist before the first packet arrives, so OnRecvProbeData needs only a bounds
      // check to index them by train and sequence.
      t.records.resize(static_cast<size_t>(perTrain));
    }
    std::memcpy(m_SenderAuth, b.Auth(), 8);
    m_dLastActivity = NowUs();
    m_nReceiverState = WAITING_PROBE_TRAIN;
  }
  ProbeBlock ack = Block(ProbeBlock::PROBE_REQUEST_ACK, true);
  // A refusal is also answered, with 0, so the sender stops at once instead of repeating its
  // request.
  ack.SetInt(12, accept ? 1 : 0);
  ack.SetInt(24, b.Int(32));
  SendBlock(ack);
}

void CNetworkProber::OnRecvProbeData(const ProbeBlock& b, double receiveMs) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!CheckAuthentication(b.Auth(), m_SenderAuth, 8)) {
    VLX_INFO_TRACE("CNetworkProber::OnRecvProbeData, Receive a probe data packet, but is not sent by the sender! "
                   "Ignore it");
    return;
  }
  if (m_nReceiverState != WAITING_PROBE_TRAIN && m_nReceiverState != RECEIVING_PROBE_TRAIN) {
    VLX_INFO_TRACE("CNetworkProber::OnRecvProbeData, Receive a probe data packet, but receiver is not in "
                   "RECEIVING_PROBE_TRAIN or WAITING_PROBE_TRAIN! Ignore it");
    return;
  }
  if (m_pTrainList == nullptr) {
    VLX_INFO_TRACE("CNetworkProber::OnRecvProbeData, Receive a probe data packet, but m_pTrainList is Null! Ignore it");
    return;
  }
  const int flags = b.Int(20);
  const int train = b.Short(12), seq = b.Short(14);
  if (flags == PROBE_LOSS_RATE) {
    // In a packet that probes only loss, the train field is taken as the number of packets
    // announced, not as an index into the list.
    m_pTrainList->lossAnnounced = train;
    ++m_pTrainList->lossReceived;
    VLX_INFO_TRACE("CNetworkProber::OnRecvProbeData, receive a probe data packet for probing loss rate, "
                   "total_received = "
                   << m_pTrainList->lossReceived << ", packet sequence = " << seq);
    return;
  }
  VLX_INFO_TRACE("CNetworkProber::OnRecvProbeData, receive a probe data packet, train_sequence = "
                 << train << ", packet_sequence = " << seq);
  if (train >= m_pTrainList->trains || seq >= m_pTrainList->packetsPerTrain) return;
  Train& t = m_pTrainList->list[static_cast<size_t>(train)];
  Train::Packet& rec = t.records[static_cast<size_t>(seq)];
  // A nonzero size marks a packet already recorded, so a duplicate changes neither the counts nor
  // the times.
  if (rec.size != 0) return;
  if (flags & PROBE_RTT) {
    ProbeBlock ack = Block(ProbeBlock::PROBE_RTT_ACK, false);
    const double reply = NowUs();
    // The sender's own time goes back unchanged together with the time spent here, which is all
    // OnRecvRttAck needs.
    ack.SetDouble(12, b.Double(28));
    ack.SetDouble(20, reply);
    ack.SetDouble(28, reply - 1000 * receiveMs);
    SendBlock(ack);
  }
  // Zero flags mean this is the first packet of its train. Other traffic seen before it lies
  // outside the measured span and is dropped; traffic between later packets is added to the train.
  if (t.flags == 0) {
    t.packetSize = b.Int(16);
    t.flags = flags;
    t.nominalRate = b.Int(24);
    t.firstSend = b.Double(28);
    t.firstRecv = receiveMs;
    t.otherBytes = t.otherPackets = 0;
  } else {
    t.otherBytes += m_nOtherBytes;
    t.otherPackets += m_nOtherPackets;
  }
  // At least 1 is stored, whatever the packet claims, because 0 would make the record look empty
  // to the duplicate test above.
  rec.size = b.Int(16) > 0 ? b.Int(16) : 1;
  rec.send = b.Double(28);
  rec.recv = receiveMs;
  t.lastSend = rec.send;
  t.lastRecv = receiveMs;
  ++t.received;
  ++m_pTrainList->received;
  m_nOtherBytes = m_nOtherPackets = 0;
  m_dLastActivity = NowUs();
  m_nReceiverState = RECEIVING_PROBE_TRAIN;
}

void CNetworkProber::OnRecvProbeEnd(const ProbeBlock& b) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (m_nReceiverState != RECEIVING_PROBE_TRAIN && m_nReceiverState != PROBE_RESULT_SENT) {
    VLX_INFO_TRACE("CNetworkProber::OnRecvProbeEnd, receive a probe end notice, but the receiver is not in probing, "
                   "ignore it");
    return;
  }
  if (!CheckAuthentication(b.Auth(), m_SenderAuth, 8)) {
    VLX_INFO_TRACE("CNetworkProber::OnRecvProbeEnd, receive a probe end notice, but it is not sent by the sender of "
                   "current probing");
    return;
  }
  const int flags = b.Int(16);
  // The calculation runs once. After it the state is PROBE_RESULT_SENT, and a repeated end notice
  // only sends the stored result again.
  if (b.Int(12) == 1 && m_nReceiverState == RECEIVING_PROBE_TRAIN && flags != 0) {
    VLX_INFO_TRACE("CNetworkProber::OnRecvProbeEnd, receive a probe end notice, start to caculate probe result");
    double bandwidth = 0, loss = 0;
    int low = -1, high = -1;
    CalculateBandwidth(bandwidth, low, high, loss);
    m_Result[0] = static_cast<int32_t>(bandwidth);
    m_Result[1] = low;
    m_Result[2] = high;
    // The fraction becomes a whole percentage, cut off: 2 packets lost of 32 is 0.0625, sent as 6.
    m_Result[3] = static_cast<int32_t>(loss * 100);
    m_Result[4] = 0;
    m_Result[5] = flags;
    m_nReceiverState = PROBE_RESULT_SENT;
    m_dResultTime = m_dLastActivity = NowUs();
    VLX_INFO_TRACE("CNetworkProber::OnRecvProbeEnd, Bandwidth = " << m_Result[0] << "Kbps, Low border of AB = "
                                                                 << low << "Kbps, Up border of AB = " << high
                                                                 << "Kpbs, Loss Rate = " << m_Result[3]);
  }
  ProbeBlock r = Block(ProbeBlock::PROBE_RESULT, true);
  r.SetInt(12, m_Result[0]);
  r.SetInt(16, m_Result[1]);
  r.SetInt(20, m_Result[2]);
  r.SetInt(24, m_Result[3]);
  r.SetInt(32, m_Result[5]);
  SendBlock(r);
}

void CNetworkProber::CalculateBandwidth(double& bandwidth, int& low, int& high, double& loss) {
  bandwidth = 0;
  low = high = -1;
  loss = 0;
  TrainList* l = m_pTrainList;
  if (l == nullptr) return;
  const int expected = l->trains * l->packetsPerTrain;
  if (expected == 0) {
    if (l->lossAnnounced > 0) loss = static_cast<double>(l->lossAnnounced - l->lossReceived) / l->lossAnnounced;
    return;
  }
  // Missing packets of both kinds over all that were expected. Without loss-only packets, two
  // trains of 16 with 30 received give 2 / 32.
  loss = static_cast<double>(l->lossAnnounced - l->lossReceived + expected - l->received) /
         (expected + l->lossAnnounced);
  if (l->trains < 1) {
    bandwidth = -1;
    return;
  }
  struct Bucket {
    int nominal;
    int send;
    int count;
    double sum;
  };
  std::vector<Bucket> buckets;
  double capSum = 0;
  int capCount = 0;
  for (const Train& t : l->list) {
    if (t.flags == 0) continue;
    const int m = t.received;
    const double d = t.lastRecv - t.firstRecv;
    if (t.flags & PROBE_BANDWIDTH_CAPABILITY) {
      ++capCount;
      // Bits per millisecond, which is kbps, with the same 8 extra octets per packet as the pacing
      // in SendOneTrain. Sixteen packets of 1000 over 60 ms give 129024 / 60, about 2150. At least
      // two arrivals are needed to have a duration.
      if (m >= 2 && d > 0) capSum += (t.otherBytes * 8.0 + m * (t.packetSize + 8) * 8.0) / d;
    } else if ((t.flags & PROBE_AVAILABLE_BANDWIDTH) && m >= 2 && d > 0) {
      int first = 0, last = 0;
      for (size_t i = 0; i < t.records.size(); ++i) {
        if (t.records[i].send <= 0) continue;
        last = static_cast<int>(i);
        if (first == 0) first = static_cast<int>(i);
      }
      const double span = t.lastSend - t.firstSend;
      // The span is in microseconds, hence 8000. When all 16 packets arrive, first ends at 1 and
      // last at 15, so 15 packets stand against 15 gaps: 15 * 1008 * 8000 / 302400 = 400 kbps.
      const double s = span > 0 ? (last - first + 1) * (t.packetSize + 8) * 8000.0 / span : 0;
      const double v = t.otherBytes * 8.0 / d;
      // Other traffic that arrived during the train shared the path, so its rate is part of what
      // the path carried.
      const double r = m * (t.packetSize + 8) * 8.0 / d + v;
      VLX_INFO_TRACE("CNetworkProber::CalculateBandwidth, total recv_rate = "
                     << r << ", VideoTrafficRate = " << v << ", duration = " << d << ", actual_send_rate = " << s);
      const int w = t.nominalRate;
      // A train without a nominal rate has nothing to be compared with.
      if (w <= 0) continue;
      // A train that was both sent and received more than a tenth below its nominal rate says
      // nothing about that rate. At 1800, sent and received at 1500, it is skipped; received at
      // 1700, it counts.
      if ((w - s) / w > 0.1 && (w - r) / w > 0.1) {
        VLX_INFO_TRACE("CNetworkProber::CalculateBandwidth, actual send rate = "
                       << s << ", it is too small, don't count this train ");
        continue;
      }
      // Trains of the same nominal rate are averaged together. The buckets are kept in ascending
      // order, so in the loop below the highest rate that passes, or fails, is the one that
      // remains.
      auto it = std::find_if(buckets.begin(), buckets.end(), [w](const Bucket& b) { return b.nominal == w; });
      if (it == buckets.end()) {
        buckets.push_back({w, static_cast<int>(s), 1, r});
        std::sort(buckets.begin(), buckets.end(), [](const Bucket& a, const Bucket& b) { return a.nominal < b.nominal; });
      } else {
        it->sum += r;
        ++it->count;
      }
    }
  }
  bandwidth = capCount > 0 ? capSum / capCount : -1;
  for (const Bucket& b : buckets) {
    if (b.count <= 0) continue;
    const double a = b.sum / b.count;
    const int w = b.nominal;
    // The first test asks whether the receive rate kept up with the send rate. At 700 sent, 650
    // received is behind by 0.07 and passes, while 600 is behind by 0.14 and makes 700 the upper
    // border.
    if ((b.send - a) / w < 0.1 && (w - b.send) / w < 0.1)
      low = w;
    else
      high = w;
  }
  // Keeps the upper border from lying below the lower one. If 700 passed and no rate failed, both
  // are 700; with no usable train both stay -1.
  high = std::max(high, low);
}

int CNetworkProber::OnReceivePacket(unsigned char* packet, int length, double receiveMs) {
  // The mask removes the marker bit from the payload type. Anything else that arrives while a
  // train is being received is counted, and OnRecvProbeData charges it to that train.
  if (packet == nullptr || length < kRtpHeader || (packet[1] & 0x7F) != kPayloadType) {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_nReceiverState == RECEIVING_PROBE_TRAIN && length > 0) {
      ++m_nOtherPackets;
      m_nOtherBytes += length;
    }
    return 0;
  }
  // The payload starts after the full header, CSRCs and extension included.
  int header = kRtpHeader + 4 * (packet[0] & 0x0F);
  // The extension length is in 32-bit words after its own 4 octets. Two CSRCs and three words give
  // 12 + 8 + 4 + 12 = 36. If the extension header is cut off, the length test below rejects the
  // packet anyway.
  if ((packet[0] & 0x10) && length >= header + 4) header += 4 + 4 * ((packet[header + 2] << 8) | packet[header + 3]);
  // Too short to hold a block, but the payload type was the prober's, so the caller is still told
  // it was a probe packet.
  if (length < header + ProbeBlock::kSize) return 1;
  ProbeBlock b;
  std::memcpy(b.bytes, packet + header, ProbeBlock::kSize);
  switch (b.MsgType()) {
    case ProbeBlock::PROBE_REQUEST:
    case ProbeBlock::PROBE_END:
    case ProbeBlock::PROBE_DATA:
    case ProbeBlock::PROBE_RTT_ACK:
      Dispatch(b, receiveMs);
      break;
    default: {
      std::lock_guard<std::recursive_mutex> lock(m_Mutex);
      // The slot is overwritten without checking whether it was read; DrainQueue works out from
      // the counters what was lost. Unknown types also pass through here and are ignored by
      // Dispatch.
      Queued& q = m_Queue[m_nWrite % 10];
      q.block = b;
      q.receiveMs = receiveMs;
      ++m_nWrite;
      break;
    }
  }
  return 1;
}
