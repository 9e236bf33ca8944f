// Measures a network path between two endpoints that both run a prober:
// the sender asks the receiver to take part, sends it trains of probe
// packets (RTP payload type 35 with a 44-octet little-endian block) and an
// end notice; the receiver times the packets and answers with the path's
// capability, the borders of its available bandwidth and its loss; the
// sender measures the round-trip time from per-packet replies, and steps
// the train rate down the check points until the available bandwidth is
// found. Packets go over the user's transport. One object plays both
// roles. Its thread runs a 10 ms pass (retransmissions, time-outs, queued
// acknowledgements and results) and sends the trains; every wait is a wait
// until a time on the process clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "outside/util/cm_clock_condition.h"
#include "video/common/vlx_unknown.h"

class IVlxNetworkProberTransport {
 public:
  virtual int SendProbePacket(int reserved, unsigned char* packet, int length) = 0;

 protected:
  ~IVlxNetworkProberTransport() = default;
};

class IVlxNetworkProberSink {
 public:
  virtual void OnNetworkProbeResult(int bandwidthKbps, int lowBorderKbps, int rttMs, int lossPercent) = 0;

 protected:
  ~IVlxNetworkProberSink() = default;
};

class IVlxNetworkProber : public IYwUnknown {
 public:
  virtual int StartNetworkProbe(unsigned int flags, int trains, int packetsPerTrain, int packetSize) = 0;
  virtual int StartNetworkProbe() = 0;
  // 1 for a probe packet, 0 otherwise; receiveMs on the process clock.
  virtual int OnReceivePacket(unsigned char* packet, int length, double receiveMs) = 0;
  virtual int SetNetworkProbeTransport(IVlxNetworkProberTransport* transport) = 0;
  virtual int SetNetworkProberSink(IVlxNetworkProberSink* sink) = 0;
  virtual int SetAvailableBandwidthCheckPoint(int* ratesKbps, int count) = 0;

 protected:
  ~IVlxNetworkProber() = default;
};

int32_t CreateNetworkProber(IVlxNetworkProber** out);

// The 44-octet probe block, little-endian.
struct ProbeBlock {
  static constexpr int kSize = 44;
  enum Type : int32_t {
    PROBE_REQUEST = 0,
    PROBE_REQUEST_ACK = 1,
    PROBE_END = 2,
    PROBE_RESULT = 3,
    PROBE_DATA = 4,
    PROBE_RTT_ACK = 5,
    PROBE_NONE = 6,
  };
  unsigned char bytes[kSize] = {};

  int32_t Int(int offset) const;
  void SetInt(int offset, int32_t v);
  uint16_t Short(int offset) const;
  void SetShort(int offset, uint16_t v);
  double Double(int offset) const;
  void SetDouble(int offset, double v);
  int32_t MsgType() const { return Int(8); }
  const unsigned char* Auth() const { return bytes + 36; }
  void SetAuth(const unsigned char* auth);
};

enum : unsigned int {
  PROBE_BANDWIDTH_CAPABILITY = 1,
  PROBE_AVAILABLE_BANDWIDTH = 2,
  PROBE_RTT = 4,
  PROBE_LOSS_RATE = 8,
};

class CNetworkProber : public CYwUnknown, public IVlxNetworkProber {
 public:
  enum SenderState { WAITING_PROBE_REQUEST_ACK = 0, SENDING_PROBE_TRAIN = 1, WAITING_PROBE_RESULT = 2, SENDER_IDLE = 6 };
  enum ReceiverState { WAITING_PROBE_TRAIN = 3, RECEIVING_PROBE_TRAIN = 4, PROBE_RESULT_SENT = 5, WAITING_NEW_PROBE = 6 };
  static constexpr int kMaxPayload = 2036;

  CNetworkProber();
  ~CNetworkProber() override;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int StartNetworkProbe(unsigned int flags, int trains, int packetsPerTrain, int packetSize) override;
  int StartNetworkProbe() override { return StartNetworkProbe(15, 8, 16, 1000); }
  int OnReceivePacket(unsigned char* packet, int length, double receiveMs) override;
  int SetNetworkProberSink(IVlxNetworkProberSink* sink) override;
  int SetNetworkProbeTransport(IVlxNetworkProberTransport* transport) override;
  int SetAvailableBandwidthCheckPoint(int* ratesKbps, int count) override;

  // Own authentication, the check points and the prober thread.
  void Init();
  void GetCurProcTime(double& us) const;
  static int CheckAuthentication(const unsigned char* a, const unsigned char* b, int len);

  // For the tests.
  int SenderStateForTesting() const { return m_nSenderState; }
  int ReceiverStateForTesting() const { return m_nReceiverState; }
  const unsigned char* AuthenticationForTesting() const { return m_Auth; }

 private:
  struct Train {
    int index = 0, packets = 0, received = 0, otherPackets = 0, otherBytes = 0;
    int flags = 0, packetSize = 0, nominalRate = 0;
    double firstSend = -1, firstRecv = -1, lastSend = -1, lastRecv = -1;
    struct Packet {
      int size = 0;
      double send = 0, recv = 0;
    };
    std::vector<Packet> records;
  };
  struct TrainList {
    int trains = 0, flags = 0, packetsPerTrain = 0, reserved = 0;
    int received = 0, lossReceived = 0, lossAnnounced = 0;
    std::vector<Train> list;
  };
  struct Queued {
    ProbeBlock block;
    double receiveMs = 0;
  };

  void MainThread();
  bool WaitUntilUs(double dueUs);
  void CheckProbeStat();
  void DrainQueue();
  void Dispatch(const ProbeBlock& b, double receiveMs);

  void ProbeBandwidthCapability();
  void ProbeOtherMetrics();
  void Request(unsigned int flags);
  int SendProbeRequest();
  int SendProbeEndNotice();
  void SendProbeTrains(unsigned int flags, int rate, int trains, int count, int size);
  // One data packet of a train (under m_Mutex); the time it was sent.
  double SendDataPacket(unsigned int flags, int rate, int train, int seq, int size);
  void SendOneTrain(unsigned int flags, int rate, int train, int count, int size);
  // Not used by the probe stages: count / 5 groups of 5 back-to-back data
  // packets at rate 0, 10 ms between groups (the rate is not read).
  void SendOneTrainForProbingLoss(unsigned int flags, int rate, int train, int count, int size);
  void ResetProberForSender();
  void ResetReceiver();
  void OnRecvProbeRequestAck(const ProbeBlock& b);
  void OnRecvProbeResult(const ProbeBlock& b);
  void OnRecvProbeRequest(const ProbeBlock& b);
  void OnRecvProbeData(const ProbeBlock& b, double receiveMs);
  void OnRecvProbeEnd(const ProbeBlock& b);
  void OnRecvRttAck(const ProbeBlock& b, double receiveMs);
  void CalculateBandwidth(double& bandwidth, int& low, int& high, double& loss);
  void SendData(const ProbeBlock& block, int payloadLength);
  void SendBlock(const ProbeBlock& block) { SendData(block, ProbeBlock::kSize); }
  ProbeBlock Block(int32_t type, bool reply) const;

  std::atomic<IVlxNetworkProberSink*> m_pSink{nullptr};
  std::atomic<IVlxNetworkProberTransport*> m_pTransport{nullptr};

  // Sending side (the prober thread and StartNetworkProbe).
  double m_dRequestTime = -1;
  int m_nRequests = 0;
  double m_dEndTime = -1;
  int m_nEnds = 0;
  ProbeBlock m_Control;
  std::atomic<int> m_nSenderState{SENDER_IDLE};
  unsigned char m_RemoteAuth[8] = {};
  uint16_t m_wSeq = 0;
  int m_nBandwidth = -1, m_nLow = -1, m_nHigh = -1, m_nLoss = -1, m_nRtt = -1;
  int m_nSendRate = 0;
  unsigned char m_Packet[2048] = {};
  int m_nPacketLen = 0;

  // Receiving side.
  TrainList* m_pTrainList = nullptr;
  double m_dLastActivity = -1;
  double m_dResultTime = -1;
  int32_t m_Result[6] = {};
  unsigned char m_SenderAuth[8] = {};
  std::atomic<int> m_nReceiverState{WAITING_NEW_PROBE};
  int m_nOtherBytes = 0, m_nOtherPackets = 0;

  unsigned char m_Auth[8] = {};
  unsigned int m_nProbeFlags = 0;
  int m_nTrains = 0, m_nPacketsPerTrain = 0, m_nPacketSize = 0;
  double m_dRttSum = 0;
  int m_nRttCount = 0;
  std::vector<int> m_CheckPoints;
  int m_nMinCheckPoint = 102400, m_nMaxCheckPoint = 0;
  std::atomic<bool> m_bThreadExited{true};
  std::atomic<bool> m_bStop{false};
  Queued m_Queue[10];
  int m_nRead = 0, m_nWrite = 0;
  std::recursive_mutex m_Mutex;  // train list, check points, queue, and each side's handlers

  std::thread m_Thread;
  std::mutex m_WaitMutex;
  CCmClockCondition m_Wake;
};
