// Orders one stream's packets by an extended (32-bit) sequence number, gives
// each a play time from a playout-delay policy and hands them out one per
// pull. The delay adapts at talk-spurt starts and when playout (re)starts.
// Times come from GetCurrentMs(): wall-clock milliseconds in 32 bits that
// wrap. Packets with an RTP header are read only after the checked header
// size says the header is there.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/AudioEngine/playback/i_tnd_adaptive_jitter_buffer.h"
#include "outside/util/cm_timer_wrapper_id.h"

struct CAudioJitterBufferPeer;

class QVX_EXPORT CAudioJitterBuffer : public ITndAdaptiveJitterBuffer, public CCmTimerWrapperIDSink {
 public:
  // Schedules the 1 s report tick on the calling thread's run loop.
  CAudioJitterBuffer();
  CAudioJitterBuffer(const CAudioJitterBuffer&) = delete;
  CAudioJitterBuffer& operator=(const CAudioJitterBuffer&) = delete;
  ~CAudioJitterBuffer() override;

  int InitialJitterBuffer(tagTndAEPlayloadInfoPara* table, unsigned long count) override;
  int SetExternalJitterPolicy(ITndJitterPolicy* policy, bool enable) override;
  int InputPacket(unsigned char* data, unsigned long length, bool hasRtpHeader, bool primary) override;
  CTndAERTPSample* GetOutputPacket(TNDAE_AJB_GET_FRAME_TYPE& type) override;
  int GetPacketDataCopy(unsigned short firstSeq, tagTndAEFecRecoveStruct* records,
                        unsigned long count) override;
  int RemoveFirstPacket() override;
  int AdjustPlaytime(int ms) override;
  int SetDelay(int minMs, int maxMs) override;
  int Empty() override;
  int Size() override { return static_cast<int>(m_sampleMap.size()); }
  int GetStatus(TNDAE_AJB_BUFFER_STATUS& status) override;
  int GetStatistics(tagTndAEAJBStatistics& statistics) override;
  int GetEstimationDelay() override;
  int Reset() override;

  void OnTimer(CCmTimerWrapperID* timer) override;

  static uint32_t GetCurrentMs();
  unsigned long GetOptBufferSize() const { return m_ulAverageDelay; }
  // How long the packet put in last waits before it is handed out: the
  // sound ahead of it (by the RTP timestamps; without headers a frame
  // interval of the payload type per packet), plus, while
  // playout waits to begin (a start, or a talk-spurt's first packet in
  // front), what is left of the front's wait for its play time; -1 when
  // that packet is not held (dropped, or handed out already). The part that
  // is that wait for the front's play time goes to playTimeWait.
  int GetNewestWaitMs(int* playTimeWait = nullptr);
  // The stream is forgotten with the timing its policies measured: the
  // next packet starts it afresh, as a new source does. For a playout that
  // was stopped, whose packets then come after a gap their timestamps do
  // not show (the stream was held, not late).
  void ForgetStream() { m_bStreamKnown = false; }

 private:
  friend struct CAudioJitterBufferPeer;

  int InputPrimaryPacket(unsigned char* data, unsigned long length, bool hasRtpHeader);
  int InputRedPacket(unsigned char* data, unsigned long length, bool hasRtpHeader);
  bool FindSameTimestamp(uint32_t timestamp, unsigned long& sampleSeq, bool remove);
  // The extension step from the last primary packet's number to seq.
  int32_t SequenceStep(uint16_t seq, uint32_t timestamp) const;
  ITndJitterPolicy* ActivePolicy() const;
  void CountReport();

  std::unique_ptr<ITndJitterPolicy, int (*)(ITndJitterPolicy*)> m_pPolicy;
  bool m_bUseExternalPolicy = false;
  ITndJitterPolicy* m_pExternalPolicy = nullptr;
  std::vector<tagTndAEPlayloadInfoPara> m_payloadTable;
  std::map<uint32_t, std::unique_ptr<CTndAERTPSample>> m_sampleMap;
  uint32_t m_ulInsertMapSeq = 0;
  uint16_t m_usLastPlaySeq = 0;
  bool m_bHasPlayed = false;
  int m_nMinDelay = 60;
  int m_nMaxDelay = 5000;
  int m_nMaxPacketCount = 250;
  int m_nPayloadType = -1;
  uint32_t m_ulLastSSRCid = 0;
  // SSRC 0 is a valid source; this says whether m_ulLastSSRCid holds one.
  bool m_bStreamKnown = false;
  uint32_t m_ulSamplesPer10ms = 0;
  uint32_t m_ulFrameInterVal = 20;
  uint32_t m_ulPreRecvFrameTC = 0;
  uint32_t m_ulPreRecvFrameTimestamp = 0;
  uint16_t m_usPreRecvFrameSeq = 0;
  bool m_bSeqTracking = false;
  int m_nAdjustPlayTime = 0;
  uint32_t m_ulMapLastEstPlayTime = 0;
  uint32_t m_ulLastResetTC = 0;
  uint32_t m_ulConcealCount = 0;
  CCmTimerWrapperID m_reportTimer;
  // Buffer-size report. The tick runs on the thread that made the buffer,
  // packets come on another: the figures, and the stream's as of the last
  // packet, are shared under their own lock.
  std::mutex m_ReportLock;
  int m_nReportMax = 0;
  int m_nReportMin = 5555;  // 5555: no packet since the last report
  int m_nReportCurrent = 0;
  uint32_t m_ulReportTicks = 0;
  uint64_t m_ulReportSum = 0;
  bool m_bReportStreamKnown = false;
  uint32_t m_ulReportSSRC = 0;
  unsigned long m_ulReportAverageDelay = 0;
  unsigned long m_ulAverageDelay = 30;
  bool m_bFirstPlayed = false;
  bool m_bRedOffered = false;
};
